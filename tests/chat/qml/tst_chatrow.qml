import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// A chat row over the real model: a line answering the viewer, with a custom emoji and a link, drawn
// right to left in both languages; its link opens through the checked opener; replying from the
// row's button fills the reply banner.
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
                list: fixture.list
                composer: fixture.composer
                emojis: fixture.emojis
            }
        }
    }

    TestCase {
        name: "ChatRow"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        // The relative luminance of a colour laid over `under` (both Qt colours).
        function luminance(c, under) {
            function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            var r = c.r * c.a + under.r * (1 - c.a)
            var g = c.g * c.a + under.g * (1 - c.a)
            var b = c.b * c.a + under.b * (1 - c.a)
            return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)
        }
        function contrast(a, b) {
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }

        // A line answering someone else: its quote reads in both themes.
        function test_quoteReadsInBothThemes_data() {
            return [
                { tag: "dark", dark: true },
                { tag: "light", dark: false }
            ]
        }

        function test_quoteReadsInBothThemes(data) {
            ThemeState.mode = data.dark ? ThemeState.Dark : ThemeState.Light
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the history came")
            var scene = createTemporaryObject(columnComponent, top, { width: 420, height: 700 })
            var list = findChild(scene, "liveChatList")
            tryCompare(list, "count", 3)
            fixture.pushLine("agreed", { reply_to_id: 2, reply_message: "line 2 of the history", reply_username: "arash" })
            tryCompare(list, "count", 4)
            var row = null
            tryVerify(function() { row = list.itemAtIndex(3); return row !== null }, 3000, "the new row")
            var body = findChild(row, "chatRowBody")
            var quote = findChild(row, "chatRowQuote")
            var text = findChild(row, "chatRowQuoteText")
            verify(quote.visible)
            var page = Qt.color(scene.column.color)
            var under = luminance(body.color, page)
            var bodyColour = Qt.rgba(body.color.r * body.color.a + page.r * (1 - body.color.a),
                                     body.color.g * body.color.a + page.g * (1 - body.color.a),
                                     body.color.b * body.color.a + page.b * (1 - body.color.a), 1)
            var quoteColour = Qt.color(quote.color)
            var background = luminance(quoteColour, bodyColour)
            var ratio = contrast(luminance(Qt.color(text.color), Qt.rgba(1, 1, 1, 1)), background)
            verify(ratio >= 4.5, "quote contrast " + ratio.toFixed(2))
            verify(Math.abs(background - under) < 0.5, "the quote stands on the row's own ground")
        }

        function test_replyEmojiLink_data() {
            return [
                { tag: "english dark", persian: false, dark: true },
                { tag: "persian light", persian: true, dark: false }
            ]
        }

        function test_replyEmojiLink(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.dark ? ThemeState.Dark : ThemeState.Light
            fixture.signIn()
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the history came")
            var scene = createTemporaryObject(columnComponent, top, { width: 420, height: 700 })
            var list = findChild(scene, "liveChatList")
            tryCompare(list, "count", 3)
            fixture.pushLine("hi :wave: see https://zv.example/x). <b>bold?</b>",
                             { reply_to_id: 3, reply_message: "line 3 of the history", reply_username: "MINA",
                               is_mod: 1 })
            tryCompare(list, "count", 4)
            var row = null
            tryVerify(function() { row = list.itemAtIndex(3); return row !== null }, 3000, "the new row")
            waitForRendering(scene)

            // Answering the viewer: the blue tint and the quote.
            var body = findChild(row, "chatRowBody")
            verify(Qt.colorEqual(body.color, Qt.rgba(0x1E / 255, 0x56 / 255, 0xF5 / 255, data.dark ? 0.28 : 0.18)))
            var quote = findChild(row, "chatRowQuote")
            verify(quote.visible)
            compare(findChild(row, "chatRowQuoteText").text, "\u2068MINA\u2069: \u2068line 3 of the history\u2069")
            // A moderator's name in green; the row reads from the right in both languages.
            verify(Qt.colorEqual(findChild(row, "chatRowName").color, "#34D399"))
            var name = findChild(row, "chatRowName")
            verify(name.mapToItem(body, 0, 0).x > body.width / 2)

            // The text: our picture and link, the outside markup as text.
            var text = findChild(row, "chatRowText")
            verify(text.text.indexOf("<img") >= 0)
            verify(text.text.indexOf("&lt;b&gt;bold?&lt;/b&gt;") >= 0)
            var link = ""
            for (var i = 0; i < 12 && link === ""; ++i)
                if (row.rich.tapKindName("zv:" + i) === "link")
                    link = "zv:" + i
            verify(link !== "")
            var before = fixture.opened().length
            text.linkActivated(link)
            compare(fixture.opened().length, before + 1)
            compare(fixture.opened()[before], "https://zv.example/x")
            text.linkActivated("zv:0") // plain text: nothing
            text.linkActivated("https://evil.example")
            compare(fixture.opened().length, before + 1)

            // Reply from the row: the banner names the author.
            row.replyRequested(row.message)
            var banner = findChild(scene, "liveReplyBanner")
            tryVerify(function() { return banner.visible })
            verify(fixture.composer.hasReplyTarget)
            compare(fixture.composer.replyTarget.id, row.message.id)

            grabImage(scene).save(screenshotDir + "/chat_row_" + data.tag.replace(" ", "_") + ".png")
        }
    }
}
