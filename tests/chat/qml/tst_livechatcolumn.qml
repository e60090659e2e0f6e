import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The chat column over a real chat service: where it opens, where it stays, the viewer's own line
// after a send, and the pinned bar, in both languages and themes; the chat's popups laid out in the
// app's language.
Item {
    id: top
    // Room for the widest scene a test opens.
    width: 1280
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
                list: fixture.list
                composer: fixture.composer
                emojis: fixture.emojis
            }
        }
    }

    // A window's worth of room for the popups, which stand over the window and not the chat column.
    Component {
        id: windowComponent
        Rectangle {
            color: AppTheme.isDark ? "#101014" : "#F2F2F5"
        }
    }
    Component {
        id: prefsComponent
        ChatPrefsDialog {}
    }
    Component {
        id: pickerComponent
        EmojiPickerSheet {}
    }
    Component {
        id: userCardComponent
        ChatUserSheet {}
    }
    Component {
        id: modToolsComponent
        ModToolsSheet {}
    }
    // The input alone, for a moderator, in a screen that counts the Escapes that reach it.
    Component {
        id: inputComponent
        Item {
            property int escapes: 0
            property int inputEscaped: 0
            focus: true
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            Keys.onEscapePressed: escapes++
            LiveChatInput {
                onEscaped: { parent.inputEscaped++; parent.forceActiveFocus() }
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                composer: fixture.composer
                emojis: fixture.emojis
                moderator: fixture.moderator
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

        // The viewer reads older lines: wheel notches up over the list, then the pointer goes away
        // (over the rows it would hold them).
        function readOlderLines(list) {
            for (var i = 0; i < 4; ++i)
                mouseWheel(list, list.width / 2, list.height / 2, 0, 120)
            mouseMove(top, top.width - 10, top.height - 10)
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
            verify(fixture.list.atBottom)
            verify(!c.jump.visible)
            // New lines keep it at the end, with no count.
            for (var i = 0; i < 3; ++i)
                fixture.push("one more line " + i)
            tryCompare(c.list, "count", 63)
            tryVerify(function() { return atEnd(c.list) }, 3000, "still at the end")
            compare(fixture.list.unread, 0)
            verify(!c.jump.visible)
        }

        // Reading older lines: the list stays where it is and counts; the jump takes it to the end.
        function test_readingOlderLinesCounts() {
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) })
            readOlderLines(c.list)
            verify(!fixture.list.atBottom)
            var y = c.list.contentY
            fixture.push("while reading")
            tryCompare(c.list, "count", 61)
            compare(c.list.contentY, y)
            compare(fixture.list.unread, 1)
            verify(c.jump.visible)
            compare(c.jump.text, S.jumpToLatestCount(1))
            mouseClick(c.jump)
            tryVerify(function() { return atEnd(c.list) }, 3000, "jumped to the end")
            verify(fixture.list.atBottom)
            tryCompare(c.jump, "visible", false)
        }

        // The wheel reads older lines: one notch up leaves the end, and the lines that come meanwhile
        // don't take the list back; notches down return to the end.
        function test_theWheelScrollsTheLines() {
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            var y = c.list.contentY
            mouseWheel(c.list, c.list.width / 2, c.list.height / 2, 0, 120)
            verify(c.list.contentY < y - 80, "one notch moved the lines")
            verify(!fixture.list.atBottom)
            var reading = c.list.contentY
            fixture.push("while reading")
            tryCompare(c.list, "count", 61)
            waitForRendering(c.list)
            compare(c.list.contentY, reading)
            for (var i = 0; i < 4; ++i)
                mouseWheel(c.list, c.list.width / 2, c.list.height / 2, 0, -120)
            tryVerify(function() { return atEnd(c.list) }, 3000, "back at the end")
            verify(fixture.list.atBottom)
        }

        // The pointer over the rows holds them still: the line under it stays under it while new lines
        // come (the oldest trimmed off the top among them), and they are counted on the jump button.
        // Once the pointer leaves, the list goes to the end again.
        function test_pointerHoldsTheRows() {
            var c = open(245, false)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            var x = c.list.width / 2, y = c.list.height / 2
            mouseMove(c.list, x, y)
            tryVerify(function() { return fixture.list.held }, 2000, "the pointer holds the list")
            var aimed = c.list.itemAt(x, y + c.list.contentY).message.id
            for (var i = 0; i < 8; ++i) {
                fixture.push("while pointing " + i)
                waitForRendering(c.list)
                compare(c.list.itemAt(x, y + c.list.contentY).message.id, aimed, "the aimed line stays put")
            }
            verify(fixture.list.atBottom)
            compare(fixture.list.unread, 8)
            verify(c.jump.visible)
            compare(c.jump.text, S.jumpToLatestCount(8))
            mouseMove(top, top.width - 10, top.height - 10)
            tryVerify(function() { return !fixture.list.held }, 2000, "the pointer left")
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end again")
            compare(fixture.list.unread, 0)
            tryCompare(c.jump, "visible", false)
        }

        function test_aRowMenuHoldsAndActsOnItsLine_data() {
            return [
                { tag: "dark-en", persian: false, mode: ThemeState.Dark },
                { tag: "light-fa", persian: true, mode: ThemeState.Light }
            ]
        }

        // A row's menu holds the list while it is open, even with the pointer on the menu, and its
        // pick acts on the line it was opened on.
        function test_aRowMenuHoldsAndActsOnItsLine(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            var x = c.list.width / 2, y = c.list.height - 60
            var row = c.list.itemAt(x, y + c.list.contentY)
            var aimed = row.message.id
            mouseClick(c.list, x, y, Qt.RightButton)
            var menu = null
            tryVerify(function() { menu = findChild(row, "chatRowMenu"); return menu !== null && menu.opened }, 3000, "the menu opened")
            mouseMove(top, top.width - 10, top.height - 10)
            verify(fixture.list.held, "the open menu holds the list")
            for (var i = 0; i < 3; ++i)
                fixture.push("while the menu is open " + i)
            tryCompare(fixture.list, "unread", 3)
            waitForRendering(c.scene)
            grabImage(c.scene).save(screenshotDir + "/chat_row_menu_" + data.tag + ".png")
            mouseClick(menu.itemAt(0)) // Reply
            tryCompare(menu, "visible", false)
            compare(fixture.composer.replyTarget.id, aimed)
            tryVerify(function() { return !fixture.list.held }, 2000, "let go once the menu closed")
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end again")
        }

        // Lines coming steadily, past the point where the oldest are trimmed: the list keeps to the end
        // by itself and never says there are new messages.
        function test_followsTheEndThroughTheTrim() {
            var c = open(230, false)
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            mouseMove(top, top.width - 10, top.height - 10)
            for (var i = 0; i < 40; ++i) {
                fixture.push("a steady line " + i)
                wait(16)
                verify(fixture.list.atBottom, "still following after line " + i)
                verify(!c.jump.visible, "no jump button after line " + i)
            }
            tryVerify(function() { return atEnd(c.list) }, 3000, "at the end")
            verify(c.list.count < 250, "the oldest lines went")
            var last = c.list.itemAtIndex(c.list.count - 1)
            compare(last.message.message, "a steady line 39")
        }

        // After a send, the viewer's own line shows at the end, even when they were reading older lines.
        function test_ownLineShowsAfterASend() {
            fixture.signIn()
            var c = open(60, false)
            tryVerify(function() { return atEnd(c.list) })
            readOlderLines(c.list)
            verify(!fixture.list.atBottom)
            var field = findChild(c.scene, "liveChatField")
            field.text = "my own line"
            mouseClick(findChild(c.scene, "liveChatSend"))
            compare(field.text, "")
            tryVerify(function() { return fixture.sends() === 1 }, 5000, "one send went out")
            tryVerify(function() { return !fixture.composer.sendingChat }, 5000, "the send ended")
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

        // The slash palette from the keyboard: the arrows move its row, Enter completes the command
        // (nothing is posted), then sends the finished line.
        function test_slashPaletteFromTheKeyboard() {
            fixture.signIn()
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the chat started")
            var scene = createTemporaryObject(inputComponent, top, { width: 420, height: 400 })
            var field = findChild(scene, "liveChatField")
            var sent = fixture.sends()
            field.forceActiveFocus()
            keyClick("/")
            keyClick("u")
            keyClick("n")
            tryVerify(function() { var p = findChild(scene, "liveSlashPalette"); return p !== null && p.visible },
                      3000, "the palette shows")
            verify(findChild(scene, "slashRow_/unmod").highlighted)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            verify(findChild(scene, "slashRow_/untime").highlighted)
            keyClick(Qt.Key_Up)
            verify(findChild(scene, "slashRow_/unban").highlighted)
            compare(field.text, "/un") // the arrows moved the row, not the cursor's line
            keyClick(Qt.Key_Return)
            compare(field.text, "/unban ")
            compare(field.cursorPosition, field.length)
            compare(fixture.sends(), sent)
            keyClick("a")
            keyClick("l")
            keyClick("i")
            keyClick(Qt.Key_Return)
            compare(field.text, "")
            tryVerify(function() { return fixture.sends() === sent + 1 }, 5000, "the finished line went out")
            tryVerify(function() { return !fixture.composer.sendingChat }, 5000, "the send ended")
        }

        // Tab completes the palette's command as Enter does; Escape closes the palette and keeps the
        // text, then hands the keys back to the screen with the text still there, and only an empty
        // field lets the screen have the Escape.
        function test_paletteTabAndEscape_data() {
            return [
                { tag: "en", persian: false },
                { tag: "fa", persian: true }
            ]
        }
        function test_paletteTabAndEscape(data) {
            LocaleState.isPersian = data.persian
            fixture.signIn()
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the chat started")
            var scene = createTemporaryObject(inputComponent, top, { width: 420, height: 400 })
            var field = findChild(scene, "liveChatField")
            var palette = function() { var p = findChild(scene, "liveSlashPalette"); return p !== null && p.visible }
            field.forceActiveFocus()
            keyClick("/")
            keyClick("b")
            tryVerify(palette, 3000, "the palette shows")
            // The palette reads from the language's start: its rows at the right in Persian.
            var p = findChild(scene, "liveSlashPalette")
            var command = findChild(findChild(scene, "slashRow_/ban"), "slashCommand")
            var heading = findChild(scene, "slashHeading")
            verify(command.width > p.width / 2, "the command's line spans the row")
            compare(command.effectiveHorizontalAlignment, data.persian ? Text.AlignRight : Text.AlignLeft, "the command's side")
            compare(heading.mapToItem(p, heading.width, 0).x > p.width - 40, data.persian, "the heading's side")
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/slash_palette_" + data.tag + ".png")
            keyClick(Qt.Key_Tab)
            compare(field.text, "/ban ")
            verify(field.activeFocus, "Tab stayed in the field")
            verify(!palette())

            field.text = ""
            keyClick("/")
            keyClick("t")
            tryVerify(palette, 3000, "the palette shows again")
            keyClick(Qt.Key_Escape)
            verify(!palette(), "Escape closed the palette")
            compare(field.text, "/t")
            compare(scene.escapes, 0)
            verify(field.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(field.text, "/t")
            compare(scene.inputEscaped, 1)
            compare(scene.escapes, 0)
            verify(!field.activeFocus, "the screen has the keys")

            field.forceActiveFocus()
            field.text = ""
            keyClick(Qt.Key_Escape)
            compare(scene.escapes, 1)
        }

        // A picked emoji goes into the field and the keys come back to it: Enter sends the line.
        function test_emojiPickGivesTheKeysBack() {
            fixture.signIn()
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the chat started")
            var scene = createTemporaryObject(inputComponent, top, { width: 420, height: 600 })
            var field = findChild(scene, "liveChatField")
            var sent = fixture.sends()
            field.forceActiveFocus()
            keyClick("h")
            keyClick("i")
            mouseClick(findChild(scene, "liveChatEmoji"))
            var picker = null
            tryVerify(function() { picker = findChild(scene, "emojiPicker"); return picker !== null && picker.opened },
                      5000, "the picker opened")
            var grid = findChild(picker.contentItem, "emojiUnicodeGrid")
            tryVerify(function() { return grid.count > 0 && grid.itemAtIndex(0) !== null })
            mouseClick(grid.itemAtIndex(0))
            tryCompare(picker, "visible", false)
            compare(field.text, "hi\u{1F600}")
            tryVerify(function() { return field.activeFocus }, 2000, "the field has the keys again")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return fixture.sends() === sent + 1 }, 5000, "Enter sent the line")
            tryVerify(function() { return !fixture.composer.sendingChat }, 5000, "the send ended")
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
            verify(fixture.list.pinnedRich.markup.indexOf("<b>\u2068sara_k\u2069</b>: ") >= 0)
            verify(fixture.list.pinnedRich.rtl)
            compare(pinned.horizontalAlignment, Text.AlignRight)
            tryVerify(function() { return atEnd(list) })
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/chat_column_" + data.tag + ".png")
        }

        function test_popupsFollowTheLanguage_data() {
            var out = []
            for (var persian of [false, true])
                for (var mode of [ThemeState.Dark, ThemeState.Light])
                    for (var width of [1280, 480])
                        out.push({ tag: (mode === ThemeState.Dark ? "dark" : "light") + "-" + (persian ? "fa" : "en") + "-" + width,
                                   persian: persian, mode: mode, width: width })
            return out
        }

        // Read from the window: a positive number is further right.
        function xIn(item, scene) { return item.mapToItem(scene, 0, 0).x }
        // Shown whole inside `area` (a tab inside its row), with a label that has a width.
        function shownIn(item, area) {
            var at = item.mapToItem(area, 0, 0)
            return item.visible && item.width > 0 && at.x >= -0.5 && at.x + item.width <= area.width + 0.5
        }

        // The ring marks the swatch chosen last, and moves with every choice.
        function test_swatchRingFollowsTheChoice() {
            var scene = createTemporaryObject(windowComponent, top, { width: 1280, height: 800 })
            var dialog = createTemporaryObject(prefsComponent, scene, { parent: scene })
            dialog.open()
            tryCompare(dialog, "opened", true)
            for (var pick of [3, 5, 0]) {
                var swatch = findChild(dialog.contentItem, "chatPrefsSwatch" + pick)
                mouseClick(swatch)
                for (var i = 0; i < 8; ++i)
                    compare(findChild(dialog.contentItem, "chatPrefsSwatch" + i).selected, i === pick, "swatch " + i)
            }
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        // The settings dialog and the emoji picker stand over the window, outside the app's mirrored
        // root: in Persian the title is on the right and the close on the left, the tabs, swatches and
        // the preview's parts run right to left; in English the other way round.
        function test_popupsFollowTheLanguage(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            fixture.start(5)
            tryVerify(function() { return fixture.loaded() }, 5000, "the chat started")
            var scene = createTemporaryObject(windowComponent, top, { width: data.width, height: 800 })
            var rtl = data.persian

            var dialog = createTemporaryObject(prefsComponent, scene, { parent: scene })
            dialog.open()
            tryCompare(dialog, "opened", true)
            var title = findChild(dialog.contentItem, "chatPrefsTitle")
            var close = findChild(dialog.contentItem, "chatPrefsClose")
            compare(xIn(close, scene) < xIn(title, scene), rtl, "close and title")
            var contentRight = xIn(dialog.contentItem, scene) + dialog.width
            if (rtl)
                verify(contentRight - (xIn(title, scene) + title.width) < 60, "the title ends at the right")
            compare(xIn(findChild(dialog.contentItem, "chatPrefsSwatch1"), scene)
                    < xIn(findChild(dialog.contentItem, "chatPrefsSwatch0"), scene), rtl, "the swatches")
            var preview = findChild(dialog.contentItem, "chatPrefsPreview")
            var mod = findChild(dialog.contentItem, "chatPrefsPreviewMod")
            if (mod.visible)
                compare(xIn(mod, scene) < xIn(preview, scene) + preview.width / 2, rtl, "the preview's buttons")
            compare(xIn(findChild(dialog.contentItem, "chatPrefsPreviewName"), scene)
                    > xIn(preview, scene) + preview.width / 2, rtl, "the preview's name")
            var timestamps = findChild(dialog.contentItem, "chatPrefsTimestampsSwitch")
            compare(xIn(timestamps, scene) < xIn(preview, scene) + preview.width / 2, rtl, "the switches")
            // The text size's track is filled from the reading side's start, as the settings' one.
            var size = findChild(dialog.contentItem, "chatPrefsSize")
            var sizeFill = findChild(size, "sliderFill")
            verify(sizeFill, "the size slider fills its track")
            compare(xIn(sizeFill, scene) > xIn(size.background, scene) + 1, rtl, "the size slider's fill")
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/chat_prefs_" + data.tag + ".png")
            dialog.close()
            tryCompare(dialog, "visible", false)

            var picker = createTemporaryObject(pickerComponent, scene, { parent: scene, catalogue: fixture.emojis })
            picker.open()
            tryCompare(picker, "opened", true)
            var emojiTab = findChild(picker.contentItem, "emojiTab_emoji")
            var siteTab = findChild(picker.contentItem, "emojiTab_site")
            compare(xIn(siteTab, scene) < xIn(emojiTab, scene), rtl, "the tabs")
            // Every tab shows within its row and takes a click.
            var tabRow = findChild(picker.contentItem, "emojiTabs")
            verify(shownIn(emojiTab, tabRow) && shownIn(siteTab, tabRow), "the tabs show in their row")
            mouseClick(siteTab)
            compare(tabRow.currentIndex, 1)
            tryVerify(function() { return findChild(picker.contentItem, "emojiPage").tab === "site" })
            mouseClick(emojiTab)
            compare(tabRow.currentIndex, 0)
            var grid = findChild(picker.contentItem, "emojiUnicodeGrid")
            tryVerify(function() { return grid.count > 8 })
            var firstCell = grid.itemAtIndex(0), secondCell = grid.itemAtIndex(1)
            compare(xIn(secondCell, scene) < xIn(firstCell, scene), rtl, "the emoji")
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/emoji_picker_" + data.tag + ".png")
            picker.close()
            tryCompare(picker, "visible", false)
        }

        function test_cardsFollowTheLanguage_data() {
            return [
                { tag: "dark-en-480", persian: false, mode: ThemeState.Dark },
                { tag: "light-fa-480", persian: true, mode: ThemeState.Light },
                { tag: "dark-fa-480", persian: true, mode: ThemeState.Dark }
            ]
        }

        // The author's card and the mod tools stand over the window too: their headers follow the
        // app's language.
        function test_cardsFollowTheLanguage(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var scene = createTemporaryObject(windowComponent, top, { width: 480, height: 800 })
            var card = createTemporaryObject(userCardComponent, scene, { parent: scene })
            card.open()
            tryCompare(card, "opened", true)
            compare(xIn(findChild(card.contentItem, "chatUserClose"), scene)
                    < xIn(findChild(card.contentItem, "chatUserName"), scene), data.persian, "the card's close")
            card.close()
            tryCompare(card, "visible", false)

            var tools = createTemporaryObject(modToolsComponent, scene, { parent: scene })
            tools.openFor(7, "Valorant", "Night talks", true)
            tryCompare(tools, "opened", true)
            // A Latin category stands on the reading side under its label, and its search field
            // keeps its text clear of the magnifier, on whichever side that is.
            var current = findChild(tools.contentItem, "modToolsCurrentCategory")
            var ink = xIn(current, scene) + (current.effectiveHorizontalAlignment === Text.AlignRight ? current.width - current.contentWidth : 0)
            var column = xIn(current.parent, scene)
            if (data.persian)
                fuzzyCompare(ink + current.contentWidth, column + current.parent.width, 1)
            else
                fuzzyCompare(ink, column, 1)
            var field = findChild(tools.contentItem, "modToolsCategoryField")
            var glyph = findChild(tools.contentItem, "modToolsCategoryGlyph")
            if (data.persian)
                verify(xIn(glyph, field) + glyph.width <= field.leftPadding, "the text starts past the magnifier")
            else
                verify(xIn(glyph, field) >= field.width - field.rightPadding, "the text ends before the magnifier")
            // The followers-only setting's name stands clear of its drop-down, on the reading side.
            mouseClick(findChild(tools.contentItem, "modToolsTab2"))
            tryVerify(function() { return findChild(tools.contentItem, "modToolsFollowOnly").width > 0 && shownIn(findChild(tools.contentItem, "modToolsFollowOnly"), tools.contentItem) })
            var followName = findChild(tools.contentItem, "modToolsFollowOnlyName")
            var followBox = findChild(tools.contentItem, "modToolsFollowOnly")
            var nameLeft = xIn(followName, scene), boxLeft = xIn(followBox, scene)
            verify(data.persian ? boxLeft + followBox.width <= nameLeft : nameLeft + followName.width <= boxLeft,
                   "the followers-only name beside its drop-down")
            compare(xIn(findChild(tools.contentItem, "modToolsClose"), scene)
                    < xIn(findChild(tools.contentItem, "modToolsTitle"), scene), data.persian, "the tools' close")
            compare(xIn(findChild(tools.contentItem, "modToolsTab1"), scene)
                    < xIn(findChild(tools.contentItem, "modToolsTab0"), scene), data.persian, "the tools' tabs")
            // Each tab shows in the row and opens its page.
            var tabRow = findChild(tools.contentItem, "modToolsTabs")
            for (var i = 0; i < tabRow.labels.length; ++i) {
                var tab = findChild(tools.contentItem, "modToolsTab" + i)
                verify(shownIn(tab, tabRow), "tab " + i + " shows")
                mouseClick(tab)
                compare(tabRow.currentIndex, i)
            }
            mouseClick(findChild(tools.contentItem, "modToolsTab0"))
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/mod_tools_" + data.tag + ".png")
            tools.close()
            tryCompare(tools, "visible", false)
        }
    }
}
