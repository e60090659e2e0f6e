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

        // Where `colour` shows in the part of `image` that `item` covers, as runs of the item's
        // columns [from, to).
        function runsOf(image, colour, item, scene) {
            var at = item.mapToItem(scene, 0, 0)
            var runs = []
            var from = -1
            for (var x = 0; x <= item.width; ++x) {
                var hit = false
                for (var y = 0; x < item.width && y < item.height && !hit; y += 2)
                    hit = Qt.colorEqual(image.pixel(Math.round(at.x + x), Math.round(at.y + y)), colour)
                if (hit && from < 0)
                    from = x
                else if (!hit && from >= 0) {
                    runs.push([from, x])
                    from = -1
                }
            }
            return runs
        }

        // Custom emoji of a line that came before their pictures did show once the pictures arrive,
        // each in its own place and in the typed order of the line's direction: in a right-to-left row
        // a left-to-right line has them before its words (Qt's text draws a picture it loads later
        // never, and the first of such a line over its last word); a Persian line from the right.
        function test_picturesShowInTheirPlaces_data() {
            return [
                { tag: "left to right", text: ":sun: :wave: lets go", rtl: false },
                { tag: "right to left", text: ":sun: سلام :wave: خوبی", rtl: true }
            ]
        }

        function test_picturesShowInTheirPlaces(data) {
            fixture.start(3)
            tryVerify(function() { return fixture.loaded() }, 5000, "the history came")
            var scene = createTemporaryObject(columnComponent, top, { width: 420, height: 700 })
            var list = findChild(scene, "liveChatList")
            tryCompare(list, "count", 3)
            fixture.push(data.text)
            tryCompare(list, "count", 4)
            var row = null
            tryVerify(function() { row = list.itemAtIndex(3); return row !== null && row.rich.pictures.length === 2 },
                      5000, "the row with both pictures")
            var text = findChild(row, "chatRowText")
            var sun = [], wave = []
            for (var tries = 0; tries < 40 && !(sun.length === 1 && wave.length === 1); ++tries) {
                wait(50)
                var image = grabImage(scene)
                sun = runsOf(image, "#22d3ee", text, scene)
                wave = runsOf(image, "#fbbf24", text, scene)
            }
            compare(sun.length, 1, "the first picture drawn once")
            compare(wave.length, 1, "the second picture drawn once")
            // Whole, 22 wide (its edges may fall between pixels).
            fuzzyCompare(sun[0][1] - sun[0][0], 22, 1)
            fuzzyCompare(wave[0][1] - wave[0][0], 22, 1)
            var pictures = row.rich.pictures
            if (!data.rtl) {
                // The first word starts after the second picture and its space.
                var word = text.positionToRectangle(pictures[1].position + 2).x
                verify(sun[0][1] <= wave[0][0] + 1, "typed order: " + JSON.stringify([sun, wave]))
                verify(wave[0][1] <= word + 1, "before the words: " + JSON.stringify([wave, word]))
            } else {
                // Each word's right edge (its cursor) is left of the picture before it.
                var first = text.positionToRectangle(pictures[0].position + 2).x
                var second = text.positionToRectangle(pictures[1].position + 2).x
                verify(wave[0][1] <= sun[0][0] + 1, "typed order: " + JSON.stringify([sun, wave]))
                verify(first <= sun[0][0] + 1 && first >= wave[0][1] - 1, "the first word between: " + JSON.stringify([sun, first, wave]))
                verify(second <= wave[0][0] + 1, "the second word after: " + JSON.stringify([wave, second]))
            }
            grabImage(scene).save(screenshotDir + "/chat_row_pictures_" + data.tag.replace(/ /g, "-") + ".png")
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
