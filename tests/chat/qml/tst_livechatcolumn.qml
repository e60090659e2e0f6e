import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The chat column over a real chat service: where it opens, where it stays, the viewer's own line
// after a send, and the pinned bar, in both languages and themes.
Item {
    id: top
    width: 480
    height: 800

    Component {
        id: columnComponent
        Item {
            property alias column: column
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            LiveChatColumn {
                id: column
                anchors.fill: parent
                chat: fixture.chat
            }
        }
    }

    TestCase {
        id: test
        name: "LiveChatColumn"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        // `beforeRows`: the column is built while the history is still on its way, else after it came.
        function open(rows, beforeRows, width, height) {
            var scene
            if (beforeRows) {
                fixture.start(rows)
                scene = createTemporaryObject(columnComponent, top, { width: width || 420, height: height || 700 })
                tryVerify(function() { return fixture.loaded() }, 5000, "the history came")
            } else {
                fixture.start(rows)
                tryVerify(function() { return fixture.loaded() }, 5000, "the history came")
                scene = createTemporaryObject(columnComponent, top, { width: width || 420, height: height || 700 })
            }
            var list = findChild(scene, "liveChatList")
            tryCompare(list, "count", rows)
            waitForRendering(scene)
            return { scene: scene, list: list, jump: findChild(scene, "liveChatJump") }
        }

        // At the end: the newest row shows whole at the bottom of the list (its bottom margin aside).
        function atEnd(list) {
            var last = list.itemAtIndex(list.count - 1)
            if (!last)
                return false
            var bottom = last.mapToItem(list, 0, 0).y + last.height
            return bottom <= list.height + 1 && bottom >= list.height - list.bottomMargin - 16
        }

        function test_opensAtTheNewest_data() {
            return [
                { tag: "built before the history", before: true },
                { tag: "built after the history", before: false }
            ]
        }

        // The newest line shows at the bottom and no jump button: the viewer is at the end.
        function test_opensAtTheNewest(data) {
            var c = open(60, data.before)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            verify(c.list.contentHeight > c.list.height) // a history taller than the column
            verify(fixture.chat.atBottom)
            verify(!c.jump.visible)
            // New lines keep it at the end, with no count.
            for (var i = 0; i < 3; ++i)
                fixture.push("one more line " + i)
            tryCompare(c.list, "count", 63)
            tryVerify(function() { return atEnd(c.list) }, 3000, "still at the end")
            compare(fixture.chat.unread, 0)
            verify(!c.jump.visible)
        }

        // Reading older lines: the list stays where it is and counts; the jump takes it to the end.
        function test_readingOlderLinesCounts() {
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) })
            c.list.contentY = c.list.originY
            verify(!fixture.chat.atBottom)
            var y = c.list.contentY
            fixture.push("while reading")
            tryCompare(c.list, "count", 61)
            compare(c.list.contentY, y)
            compare(fixture.chat.unread, 1)
            verify(c.jump.visible)
            compare(c.jump.text, S.jumpToLatestCount(1))
            mouseClick(c.jump)
            tryVerify(function() { return atEnd(c.list) }, 3000, "jumped to the end")
            verify(fixture.chat.atBottom)
            tryCompare(c.jump, "visible", false)
        }

        // After a send, the viewer's own line shows at the end, even when they were reading older lines.
        function test_ownLineShowsAfterASend() {
            fixture.signIn()
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) })
            c.list.contentY = c.list.originY
            verify(!fixture.chat.atBottom)
            var field = findChild(c.scene, "liveChatField")
            field.text = "my own line"
            mouseClick(findChild(c.scene, "liveChatSend"))
            compare(field.text, "")
            tryVerify(function() { return fixture.sends() === 1 }, 5000, "one send went out")
            tryVerify(function() { return !fixture.chat.sendingChat }, 5000, "the send ended")
            tryCompare(c.list, "count", 61)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            // The stored line takes the optimistic one's place once the service's answer is read.
            tryVerify(function() {
                var row = c.list.itemAtIndex(60)
                return row !== null && row.message.id > 0
            }, 3000, "the stored line took the optimistic one's place")
            var last = c.list.itemAtIndex(60)
            compare(last.message.message, "my own line")
            var lastInView = last.mapToItem(c.list, 0, 0).y
            verify(lastInView >= 0 && lastInView + last.height <= c.list.height + 1)
            verify(!c.jump.visible)
        }

        function test_looks_data() {
            return [
                { tag: "dark-en-480", persian: false, mode: ThemeState.Dark, width: 480, height: 800 },
                { tag: "light-en-480", persian: false, mode: ThemeState.Light, width: 480, height: 800 },
                { tag: "dark-fa-480", persian: true, mode: ThemeState.Dark, width: 480, height: 800 },
                { tag: "light-fa-420", persian: true, mode: ThemeState.Light, width: 420, height: 800 }
            ]
        }

        // A Persian pinned line by a Latin name, and the list at its end, in both languages.
        function test_looks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            fixture.start(40, "سلام به همه، قوانین چت را بخوانید 2024", "sara_k")
            var scene = createTemporaryObject(columnComponent, top, { width: data.width, height: data.height })
            var list = findChild(scene, "liveChatList")
            tryCompare(list, "count", 40)
            var pinned = findChild(scene, "livePinnedText")
            tryVerify(function() { return pinned.visible })
            compare(findChild(scene, "livePinnedLabel").text, S.pinnedMessage)
            // The name sits apart from the message, which keeps its own direction.
            verify(fixture.chat.pinnedRich.markup.indexOf("<b>\u2068sara_k\u2069</b>: ") >= 0)
            verify(fixture.chat.pinnedRich.rtl)
            compare(pinned.horizontalAlignment, Text.AlignRight)
            tryVerify(function() { return atEnd(list) })
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/chat_column_" + data.tag + ".png")
        }
    }
}
