import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
import Zelvane
// The live screen as a page of a navigation stack: its two arrangements, the overlay and its
// buttons, the quality sheet and the error view, in both languages and themes.
Item {
    id: top
    // Room for the largest scene a test opens (1280 x 800).
    width: 1280
    height: 900

    Component {
        id: sceneComponent
        Item {
            id: scene
            width: 1200
            height: 700
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            property alias stack: stack
            NavigatorView {
                id: stack
                anchors.fill: parent
                initialItem: Rectangle { color: "#223" }
            }
        }
    }

    // The mini player bar over a list row that counts its taps.
    Component {
        id: barOverRowComponent
        Item {
            width: 600
            height: 200
            property int rowClicks: 0
            property int opened: 0
            // A row that takes its taps as the lists' rows and tiles do.
            Item {
                anchors.fill: parent
                TapHandler { onTapped: parent.parent.rowClicks++ }
            }
            MiniPlayerBar {
                objectName: "barOverRow"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                onOpenLive: parent.opened++
            }
        }
    }

    TestCase {
        id: test
        name: "LiveScreen"
        when: windowShown

        // Opens the live route on a stack of its own, as the cards do, once the page has slid in.
        function open(username, width, height) {
            const scene = createTemporaryObject(sceneComponent, top, { width: width || 1200, height: height || 700 })
            verify(Navigator.open(Routes.Live, { preview: fixture.placeholder(username) }))
            const page = scene.stack.currentItem
            compare(page.objectName, "liveScreen")
            tryCompare(scene.stack, "busy", false)
            return { scene: scene, page: page, model: page.model }
        }

        // Runs the page's start step and waits for its boot to settle, and for the page to be drawn
        // as it settled: the controls the details bring move the ones beside them, and a click aimed
        // before the next frame lands where another control now is.
        function boot(live) {
            fixture.advance(0)
            tryVerify(function() { return !live.model.loading }, 5000, "the boot settles")
            waitForRendering(live.page)
        }

        // A control of the overlay once its row has laid it out. The quality button shows with the
        // stream's details; until the row's next polish it stands where nothing put it, at the row's
        // start, and in Persian the clip button lies over it there and takes the click.
        function control(live, name) {
            const item = findChild(live.page, name)
            verify(waitForItemPolished(item.parent), "the row of " + name + " is laid out")
            return item
        }

        // The last test's pages go first (they park their players as they go); then the mini player
        // is emptied, so each test starts with nothing parked.
        function init() {
            wait(0)
            MiniPlayerState.clear()
        }

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        function test_arrangement_data() {
            return [
                { tag: "900x700 wide", width: 900, height: 700, wide: true, chat: 360 },
                { tag: "1200x700 wide", width: 1200, height: 700, wide: true, chat: 420 },
                { tag: "1200x580 narrow", width: 1200, height: 580, wide: false, chat: 1200 },
                { tag: "600x900 narrow", width: 600, height: 900, wide: false, chat: 600 }
            ]
        }

        function test_arrangement(data) {
            var live = open("sara", data.width, data.height)
            boot(live)
            compare(live.page.wide, data.wide)
            var chat = findChild(live.page, "liveChatColumn")
            var block = findChild(live.page, "livePlayerBlock")
            compare(chat.width, data.chat)
            compare(block.height, block.width / (16 / 9))
            if (data.wide) {
                compare(chat.x, data.width - data.chat)
                compare(block.width, data.width - data.chat - 1)
            } else {
                compare(chat.x, 0)
                verify(chat.y >= block.height)
                compare(chat.y + chat.height, data.height)
            }
        }

        function test_persianKeepsThePlayerLeft() {
            LocaleState.isPersian = true
            var live = open("sara")
            boot(live)
            var block = findChild(live.page, "livePlayerBlock")
            var chat = findChild(live.page, "liveChatColumn")
            compare(block.mapToItem(live.page, 0, 0).x, 0)
            compare(chat.mapToItem(live.page, 0, 0).x, 1200 - 420)
        }

        function test_viewerPillZeroUntilTheDetails() {
            var live = open("sara")
            var count = findChild(live.page, "viewerCount")
            compare(count.text, "0")
            boot(live)
            compare(count.text, "12")
            compare(findChild(live.page, "liveTitle").text, "Late night chat and lo-fi")
        }

        function test_overlayHidesAndATapPausesAndShowsIt() {
            var live = open("sara")
            boot(live)
            verify(live.model.playerReady)
            var overlay = findChild(live.page, "livePlayerOverlay")
            verify(live.model.controlsVisible)
            fixture.advance(3000)
            verify(!live.model.controlsVisible)
            tryCompare(overlay, "visible", false)

            var block = findChild(live.page, "livePlayerBlock")
            mouseClick(block, block.width / 2, block.height / 2)
            verify(live.model.userPaused)
            verify(findChild(live.page, "livePausedMark").visible)
            verify(live.model.controlsVisible)
            tryCompare(overlay, "opacity", 1)
            // A button takes its own tap: muting doesn't resume.
            mouseClick(findChild(live.page, "liveMute"))
            verify(live.model.muted)
            verify(live.model.userPaused)
        }

        function test_qualityButtonAndSheet() {
            var single = open("solo")
            boot(single)
            compare(single.model.qualityLabels.length, 1)
            verify(!findChild(single.page, "liveQuality").visible)

            var live = open("sara")
            boot(live)
            var button = control(live, "liveQuality")
            verify(button.visible)
            mouseClick(button)
            var sheet = findChild(live.page, "qualitySheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.labels, ["480p", "720p", "Auto"]) // the reply's order
            compare(sheet.current, "Auto")
            var made = fixture.playersMade()
            var row = findChild(sheet.contentItem, "qualityRow_480p")
            verify(row)
            mouseClick(row)
            tryCompare(sheet, "opened", false)
            compare(live.model.quality, "480p")
            tryVerify(function() { return fixture.playersMade() === made + 1 })
        }

        // Fullscreen on a narrow window gives the picture the whole width; the chat, when opened, lies
        // over it. On a wide one the chat stands beside the picture.
        function test_fullscreenGivesANarrowPictureTheScreen_data() {
            return [
                { tag: "480", width: 480, beside: false },
                { tag: "1280", width: 1280, beside: true }
            ]
        }

        function test_fullscreenGivesANarrowPictureTheScreen(data) {
            var window = top.Window.window
            var was = window.width
            window.width = data.width
            tryCompare(window, "width", data.width)
            var live = open("sara", data.width, 700)
            boot(live)
            var view = findChild(live.page, "liveFullscreen")
            live.page.model.bumpControls()
            mouseClick(findChild(live.page, "liveFullscreenButton"))
            tryCompare(view, "opened", true)
            var area = null
            tryVerify(function() { area = findChild(view.contentItem, "fullscreenVideoArea"); return area !== null && area.width > 0 })
            compare(view.width, data.width)
            compare(view.model.chatOpen, data.beside)
            compare(area.width, data.beside ? data.width - 320 : data.width)
            if (!data.beside) {
                view.model.toggleChat()
                var panel = findChild(view.contentItem, "fullscreenChatPanel")
                tryCompare(panel, "visible", true)
                compare(area.width, data.width)
                compare(panel.x + panel.width, data.width)
            }
            waitForRendering(live.scene)
            view.closeView()
            tryCompare(view, "visible", false)
            window.width = was
            tryCompare(window, "width", was)
        }

        // Its rows read from the language's side, the check at their end.
        function test_qualityRowsFollowTheLanguage_data() {
            return [
                { tag: "en", persian: false },
                { tag: "fa", persian: true }
            ]
        }

        function test_qualityRowsFollowTheLanguage(data) {
            LocaleState.isPersian = data.persian
            var live = open("sara")
            boot(live)
            mouseClick(control(live, "liveQuality"))
            var sheet = findChild(live.page, "qualitySheet")
            tryCompare(sheet, "opened", true)
            var row = findChild(sheet.contentItem, "qualityRow_Auto")
            var label = findChild(row, "qualityLabel").mapToItem(row, 0, 0).x
            var check = findChild(row, "qualityCheck").mapToItem(row, 0, 0).x
            verify(findChild(row, "qualityCheck").visible, "the quality playing is checked")
            verify(data.persian ? label > check : label < check, "label at " + label + ", check at " + check)
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        // The sheet opens whole inside the window at both sizes, and scrolls when it is taller.
        function test_qualitySheetGeometry_data() {
            return [
                { tag: "480x800", width: 480, height: 800 },
                { tag: "1280x800", width: 1280, height: 800 }
            ]
        }

        function test_qualitySheetGeometry(data) {
            var live = open("sara", data.width, data.height)
            boot(live)
            mouseClick(control(live, "liveQuality"))
            var sheet = findChild(live.page, "qualitySheet")
            tryCompare(sheet, "opened", true)
            var scroller = sheet.contentItem
            compare(scroller.objectName, "qualityScroller")
            function onScreen(item) {
                var at = item.mapToItem(live.scene, 0, 0)
                return at.x >= 0 && at.y >= 0 && at.x + item.width <= data.width + 0.5
                    && at.y + item.height <= data.height + 0.5
            }
            verify(sheet.height > 150)
            verify(onScreen(scroller), "the sheet is inside the window")
            for (var label of ["480p", "720p", "Auto"])
                verify(onScreen(findChild(sheet.contentItem, "qualityRow_" + label)), label)
            verify(!scroller.interactive)
            waitForRendering(live.scene)
            grabImage(live.scene).save(screenshotDir + "/live_quality_" + data.tag + ".png")

            // Taller than the window: as tall as the window, and it scrolls to the last row.
            var many = []
            for (var i = 0; i < 24; ++i)
                many.push((1000 - i * 20) + "p")
            sheet.labels = many
            tryVerify(function() { return scroller.contentHeight > data.height })
            verify(onScreen(scroller))
            compare(sheet.height, data.height)
            verify(scroller.interactive)
            scroller.contentY = scroller.contentHeight - scroller.height
            var last = findChild(sheet.contentItem, "qualityRow_" + many[many.length - 1])
            var lastAt = last.mapToItem(live.scene, 0, 0)
            verify(lastAt.y + last.height <= data.height + 0.5)
            verify(lastAt.y >= 0)
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        // The pointer over the video shows the controls; 3 s without a move hides them. Moving
        // never pauses.
        function test_overlayFollowsThePointer() {
            var live = open("sara")
            boot(live)
            var block = findChild(live.page, "livePlayerBlock")
            fixture.advance(3000)
            verify(!live.model.controlsVisible)
            mouseMove(block, block.width / 2, block.height / 2)
            verify(live.model.controlsVisible)
            fixture.advance(2000)
            mouseMove(block, block.width / 2 + 10, block.height / 2 + 5)
            fixture.advance(2000)
            verify(live.model.controlsVisible, "3 s count from the last move")
            fixture.advance(1000)
            verify(!live.model.controlsVisible)
            verify(!live.model.userPaused)
        }

        // A click on a control does what the control does and never also plays or pauses.
        function test_controlClicksNeverTogglePlayback_data() {
            return [
                { tag: "mute", control: "liveMute" },
                { tag: "quality", control: "liveQuality" },
            ]
        }

        function test_controlClicksNeverTogglePlayback(data) {
            var live = open("sara")
            boot(live)
            var button = control(live, data.control)
            for (var round = 0; round < 2; ++round) {
                mouseMove(button, button.width / 2, button.height / 2)
                mouseClick(button)
                verify(!live.model.userPaused, "round " + round)
                verify(live.model.player.playing)
                var sheet = findChild(live.page, "qualitySheet")
                if (sheet.opened) {
                    sheet.close()
                    tryCompare(sheet, "visible", false)
                }
            }
            if (data.control === "liveMute")
                verify(!live.model.muted, "muted and unmuted")
        }

        function test_keys() {
            var live = open("sara")
            boot(live)
            var stack = live.scene.stack
            keyClick(Qt.Key_Space)
            verify(live.model.userPaused)
            keyClick(Qt.Key_Space)
            verify(!live.model.userPaused)
            keyClick(Qt.Key_M)
            verify(live.model.muted)
            keyClick(Qt.Key_M)
            verify(!live.model.muted)

            // Escape closes the sheet first, the screen only once no sheet is open.
            mouseClick(control(live, "liveQuality"))
            var sheet = findChild(live.page, "qualitySheet")
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(stack.depth, 2)
            compare(stack.currentItem, live.page)
            keyClick(Qt.Key_Space)
            verify(live.model.userPaused, "the keys are the screen's again")
            // The share dialog too: Escape closes it and leaves the screen alone.
            var share = findChild(live.page, "shareDialog")
            share.open()
            tryCompare(share, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(share, "visible", false)
            compare(stack.depth, 2)
            compare(stack.currentItem, live.page)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
        }

        // The back arrow stands at the reading direction's start and points back; the close button at
        // its end; the bottom rows turn the same way: sound at the start, fullscreen at the end.
        function test_backArrowAtTheStart_data() {
            return [
                { tag: "en", persian: false, glyph: 0xF060 },
                { tag: "fa", persian: true, glyph: 0xF061 }
            ]
        }

        function test_backArrowAtTheStart(data) {
            LocaleState.isPersian = data.persian
            var live = open("sara")
            boot(live)
            var block = findChild(live.page, "livePlayerBlock")
            function xOf(name) { return findChild(live.page, name).mapToItem(block, 0, 0).x }
            var back = findChild(live.page, "liveBack")
            compare(findChild(back, "glassIconGlyph").text.codePointAt(0), data.glyph)
            var atStart = data.persian ? xOf("liveBack") + back.width > block.width - 20 : xOf("liveBack") < 20
            verify(atStart, "back at x " + xOf("liveBack"))
            verify(data.persian ? xOf("liveClose") < 20 : xOf("liveClose") > block.width / 2)
            const mute = findChild(live.page, "liveMute")
            verify(data.persian ? xOf("liveMute") + mute.width > block.width - 20 : xOf("liveMute") < 20)
            verify(data.persian ? xOf("liveFullscreenButton") < 20 : xOf("liveFullscreenButton") > block.width / 2)
        }

        // Controls hidden: a pointer that comes onto a control and clicks at once (before the fade-in
        // has drawn a frame) runs the control and leaves the playback as it was.
        function test_oneClickOnAControlRunsIt_data() {
            return [
                { tag: "back", control: "liveBack" },
                { tag: "quality", control: "liveQuality" },
                { tag: "fullscreen", control: "liveFullscreenButton" }
            ]
        }

        function test_oneClickOnAControlRunsIt(data) {
            var live = open("sara")
            boot(live)
            var overlay = findChild(live.page, "livePlayerOverlay")
            fixture.advance(3000)
            tryCompare(overlay, "visible", false)
            var control = findChild(live.page, data.control)
            mouseMove(control, control.width / 2, control.height / 2)
            mouseClick(control)
            verify(!live.model.userPaused, "the click did not pause")
            if (data.control === "liveBack") {
                tryCompare(live.scene.stack, "depth", 1)
            } else if (data.control === "liveQuality") {
                var sheet = findChild(live.page, "qualitySheet")
                tryCompare(sheet, "opened", true)
                sheet.close()
                tryCompare(sheet, "visible", false)
            } else {
                verify(live.model.fullscreen)
                var view = findChild(live.page, "liveFullscreen")
                view.closeView()
                tryCompare(view, "visible", false)
                verify(!live.model.fullscreen)
            }
        }

        function test_backAndCloseLeaveThePage() {
            var live = open("sara")
            boot(live)
            var stack = live.scene.stack
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)

            live = open("sara")
            boot(live)
            stack = live.scene.stack
            mouseClick(findChild(live.page, "liveClose"))
            tryCompare(stack, "depth", 1)
        }

        // One live plays at a time: a live opened over another (from its category, or the channel's
        // profile again) holds the one below still; back from the upper one, the one below plays again
        // and nothing plays on in the mini player. All closed at once, the one watched last is parked.
        function test_oneLivePlaysAtATime_data() {
            return [
                { tag: "another channel", second: "solo" },
                { tag: "the same channel", second: "sara" }
            ]
        }

        function test_oneLivePlaysAtATime(data) {
            var below = open("sara")
            boot(below)
            var stack = below.scene.stack
            tryVerify(function() { return below.model.player !== null && below.model.player.playing })
            function openOver() {
                verify(Navigator.open(Routes.Live, { preview: fixture.placeholder(data.second) }))
                tryCompare(stack, "busy", false)
                var over = stack.currentItem
                verify(over !== below.page)
                compare(over.objectName, "liveScreen")
                fixture.advance(0)
                tryVerify(function() { return !over.model.loading && over.model.player !== null && over.model.player.playing })
                verify(!below.model.player.playing, "the covered live holds still")
                verify(!below.model.userPaused, "held, not paused by the viewer")
                return over
            }

            var over = openOver()
            over.model.goBack()
            tryCompare(stack, "depth", 2)
            tryVerify(function() { return below.model.player.playing }, 5000, "the live below plays again")
            tryCompare(MiniPlayerState, "hasPreview", false)

            over = openOver()
            var watched = over.model.player
            Navigator.popToShell()
            tryCompare(stack, "depth", 1)
            tryCompare(MiniPlayerState, "hasPreview", true)
            compare(MiniPlayerState.preview.username, data.second)
            compare(MiniPlayerState.safeController, watched)
            verify(watched.playing)
        }

        // The parked live's bar takes its clicks: the list row under it never gets one.
        function test_miniPlayerBarTakesItsClicks() {
            var live = open("sara")
            boot(live)
            live.model.goBack()
            tryCompare(live.scene.stack, "depth", 1)
            tryCompare(MiniPlayerState, "hasPreview", true)
            var scene = createTemporaryObject(barOverRowComponent, top)
            var bar = findChild(scene, "barOverRow")
            tryVerify(function() { return bar.height > 0 })
            waitForRendering(scene)
            mouseClick(findChild(bar, "miniPlayerName"))
            compare(scene.opened, 1)
            compare(scene.rowClicks, 0)
            mouseClick(bar, 4, bar.height / 2)
            compare(scene.rowClicks, 1, "beside the glass, the row takes it")
        }

        // The header's category opens that category's page; its chat settings button opens the chat
        // settings dialog whole inside the window, header included.
        function test_headerOpensCategoryAndChatSettings() {
            var live = open("sara")
            boot(live)
            var stack = live.scene.stack
            live.model.channel.openChatPrefs()
            var dialog = findChild(live.page, "chatPrefsDialog")
            tryCompare(dialog, "opened", true)
            var scroller = findChild(dialog.contentItem, "chatPrefsScroller")
            var title = findChild(dialog.contentItem, "chatPrefsTitle")
            var window = dialog.parent
            var titleAt = title.mapToItem(window, 0, 0)
            verify(titleAt.y >= 0)
            var dialogAt = dialog.contentItem.mapToItem(window, 0, 0)
            verify(dialogAt.y + dialog.height <= window.height + 0.5, "the dialog is inside the window")
            verify(scroller.contentHeight <= scroller.height + 0.5, "nothing is cut off under the header")
            dialog.close()
            tryCompare(dialog, "visible", false)

            live.model.channel.openCategoryLives()
            tryCompare(stack, "busy", false)
            compare(stack.depth, 3)
            compare(stack.currentItem.objectName, "exploreScreen")
            compare(stack.currentItem.category, "Just Chatting")
            verify(Navigator.back())
            tryCompare(stack, "depth", 2)
        }

        // What the owner changes in the mod tools shows in the header at once: the new title, and the
        // new category's name in place of the old one.
        function test_modToolsChangesShowInTheHeader() {
            var live = open("sara")
            boot(live)
            live.model.channel.modToolsRequested(true)
            var sheet = findChild(live.page, "modToolsSheet")
            verify(sheet)
            tryCompare(sheet, "opened", true)
            sheet.titleChanged("New night")
            compare(findChild(live.page, "liveTitle").text, "New night")
            compare(live.model.shownPreview.title, "New night")
            sheet.categoryChanged("Chess")
            compare(live.model.channel.categoryChip, "Chess")
            compare(live.model.shownPreview.category, "Chess")
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        // The cheer card rises in the chat column on a wide screen, clear of the player, and across
        // the screen on a narrow one.
        function test_cheerSheetKeepsToItsColumn_data() {
            return [
                { tag: "1200-wide-en", width: 1200, height: 700, left: 780, right: 1200, persian: false },
                { tag: "900-wide-fa", width: 900, height: 700, left: 540, right: 900, persian: true },
                { tag: "600-narrow-fa", width: 600, height: 900, left: 0, right: 600, persian: true }
            ]
        }

        function test_cheerSheetKeepsToItsColumn(data) {
            LocaleState.isPersian = data.persian
            var live = open("sara", data.width, data.height)
            boot(live)
            live.model.channel.zeloCheerRequested(1, 7, "Sara Soltani")
            var sheet = findChild(live.page, "zeloCheerSheet")
            verify(sheet)
            tryCompare(sheet, "opened", true)
            var card = findChild(sheet.contentItem, "zeloCheerCard")
            var at = card.mapToItem(live.page, 0, 0)
            verify(at.x >= data.left, "the card starts at " + at.x)
            verify(at.x + card.width <= data.right, "the card ends at " + (at.x + card.width))
            // Centred in its column.
            fuzzyCompare(at.x - data.left, data.right - at.x - card.width, 1)
            wait(250)
            grabImage(live.scene).save(screenshotDir + "/live_cheer_" + data.tag + ".png")
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        // Signed out, a send opens the sign-in page over the live screen, which keeps the typed text.
        function test_signedOutSendOpensSignIn() {
            verify(!AuthState.signedIn)
            var live = open("sara")
            boot(live)
            var field = findChild(live.page, "liveChatField")
            field.text = "salam"
            mouseClick(findChild(live.page, "liveChatSend"))
            var stack = live.scene.stack
            compare(stack.depth, 3)
            compare(stack.currentItem.objectName, "loginScreen")
            compare(stack.currentItem.from, "chat")
            compare(Navigator.depth, 2)
            tryCompare(stack, "busy", false)
            // Back from sign-in finds the live screen as it was.
            verify(Navigator.back())
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem, live.page)
            compare(field.text, "salam")
        }

        function test_looks_data() {
            return [
                { tag: "dark-en", persian: false, mode: ThemeState.Dark },
                { tag: "light-en", persian: false, mode: ThemeState.Light },
                { tag: "dark-fa", persian: true, mode: ThemeState.Dark },
                { tag: "light-fa", persian: true, mode: ThemeState.Light }
            ]
        }

        // The offline stream's error view, wide and narrow.
        function test_looks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var live = open("gone")
            boot(live)
            compare(findChild(live.page, "liveErrorText").text, S.streamOffline)
            verify(findChild(live.page, "liveRetry").visible)
            waitForRendering(live.scene)
            grabImage(live.scene).save(screenshotDir + "/live_offline_" + data.tag + ".png")

            var narrow = open("sara", 420, 700)
            boot(narrow)
            waitForRendering(narrow.scene)
            grabImage(narrow.scene).save(screenshotDir + "/live_narrow_" + data.tag + ".png")
        }
    }
}
