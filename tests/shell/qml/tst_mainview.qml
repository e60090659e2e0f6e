import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane

// The app view carrying out the Navigator's requests: the routes' pages on its stack over the shell,
// back and back to the shell, and the side menu.
Item {
    id: top
    width: 1000
    height: 700

    Component {
        id: appViewComponent
        Loader {
            width: 1000
            height: 700
            source: "qrc:/qt/qml/Zelvane/Main.qml"
        }
    }

    // A dialog that takes the keys while it is open, as the app's dialogs and sheets do.
    Component {
        id: dialogComponent
        Popup {
            modal: true
            focus: true
            width: 200
            height: 100
            closePolicy: Popup.CloseOnEscape
            Button { objectName: "dialogButton"; text: "OK"; focus: true }
        }
    }

    TestCase {
        name: "MainView"
        when: windowShown

        // The last test's view goes first, so only one stack answers the Navigator.
        function init() {
            wait(0)
        }

        // The app view past its splash, with the shell alone on its stack.
        function appView() {
            ZelvaneApp.markSplashDone()
            var view = createTemporaryObject(appViewComponent, top)
            tryCompare(view, "status", Loader.Ready)
            var stack = findChild(view.item, "rootNavigation")
            verify(stack)
            compare(stack.depth, 1)
            compare(stack.currentItem.objectName, "mainShell")
            compare(Navigator.depth, 0)
            return { view: view, stack: stack, menu: findChild(view.item, "glassAppMenu") }
        }

        function test_liveRoutePushesTheLivePageAndBackPopsIt() {
            var app = appView()
            verify(Navigator.open(Routes.Live, { preview: fixture.placeholder("sara") }))
            compare(app.stack.depth, 2)
            var page = app.stack.currentItem
            compare(page.objectName, "liveScreen")
            compare(page.preview.username, "sara")
            compare(Navigator.depth, 1)
            verify(Navigator.pageOverShell)
            tryCompare(app.stack, "busy", false)

            verify(Navigator.back())
            tryCompare(app.stack, "depth", 1)
            compare(app.stack.currentItem.objectName, "mainShell")
            compare(Navigator.depth, 0)
            verify(!Navigator.pageOverShell)
            // The shell itself never goes.
            verify(!Navigator.back())
            compare(app.stack.depth, 1)
        }

        function test_popToShellClosesEveryPage() {
            var app = appView()
            Navigator.open(Routes.Live, { preview: fixture.placeholder("sara") })
            Navigator.open(Routes.SignIn, { from: "chat" })
            compare(app.stack.depth, 3)
            compare(app.stack.currentItem.objectName, "loginScreen")
            compare(app.stack.currentItem.from, "chat")
            Navigator.popToShell()
            tryCompare(app.stack, "depth", 1)
            compare(app.stack.currentItem.objectName, "mainShell")
            compare(Navigator.depth, 0)
        }

        // Sign-in asked from the live screen's chat, over it on the stack.
        function signInOverLive() {
            var app = appView()
            Navigator.open(Routes.Live, { preview: fixture.placeholder("sara") })
            Navigator.open(Routes.SignIn, { from: "chat" })
            tryCompare(app.stack, "busy", false)
            compare(app.stack.currentItem.objectName, "loginScreen")
            app.login = app.stack.currentItem
            return app
        }

        function test_signInIsLeftByEachWayBack_data() {
            return [
                { tag: "back arrow", way: "arrow" },
                { tag: "Escape", way: "escape" },
                { tag: "Escape while a field is being typed in", way: "escapeInField" },
                { tag: "Alt+Left", way: "altLeft" },
            ]
        }

        function test_signInIsLeftByEachWayBack(data) {
            var app = signInOverLive()
            if (data.way === "arrow") {
                mouseClick(findChild(app.login, "loginBack"))
            } else if (data.way === "altLeft") {
                keyClick(Qt.Key_Left, Qt.AltModifier)
            } else {
                if (data.way === "escapeInField") {
                    var field = findChild(app.login, "identifierField")
                    mouseClick(field)
                    verify(field.activeFocus)
                    keyClick(Qt.Key_A)
                }
                keyClick(Qt.Key_Escape)
            }
            tryCompare(app.stack, "depth", 2)
            compare(app.stack.currentItem.objectName, "liveScreen")
            compare(Navigator.depth, 1)
        }

        // The confirmation is the app view's notice over the page below, not a part of either page,
        // and it goes when the navigator ends it.
        function test_signInSuccessReturnsWithTheConfirmation() {
            var app = signInOverLive()
            var live = app.stack.get(1)
            var notice = findChild(app.stack, "navigatorNotice")
            verify(notice)
            app.login.model.done("Signed in as sara_dev")
            tryCompare(app.stack, "depth", 2)
            compare(app.stack.currentItem, live)
            compare(Navigator.notice, "Signed in as sara_dev")
            compare(notice.showing, true)
            compare(notice.text, "Signed in as sara_dev")
            // Below the page's header, so the header takes its clicks.
            verify(findChild(notice, "snackBar").y >= 60)
            Navigator.dismissNotice()
            compare(notice.showing, false)
        }

        // A notice raised while a sheet is open is drawn above the sheet and its dimmer, undimmed;
        // a call to close the sheets (a link, a desktop notice) closes it.
        function test_noticeOverASheetAndTheSheetsClose() {
            var app = appView()
            var sheet = createTemporaryObject(dialogComponent, app.view.item, { dim: true })
            sheet.open()
            tryCompare(sheet, "opened", true)
            tryVerify(function() { return app.stack.modalOpen }, 3000, "the sheet is seen")
            Navigator.showNotice("Saved")
            var notice = findChild(app.stack, "navigatorNotice")
            var bar = findChild(notice, "snackBar")
            tryCompare(bar, "visible", true)
            waitForRendering(app.view.item)
            var shot = grabImage(app.view.item)
            var k = shot.width / app.view.item.width
            var p = bar.mapToItem(app.view.item, 4, bar.height / 2)
            verify(Qt.colorEqual(shot.pixel(Math.round(p.x * k), Math.round(p.y * k)), bar.color),
                   "the notice undimmed: " + shot.pixel(Math.round(p.x * k), Math.round(p.y * k)))
            Navigator.dismissNotice()
            Navigator.closeSheets()
            tryCompare(sheet, "visible", false)
            tryVerify(function() { return !app.stack.modalOpen }, 3000, "the sheet is gone")
        }

        // A page under others closes where it is: the page on top stays as it was, and back then
        // goes past the closed page's place.
        function test_closingAPageUnderOthersLeavesTheTopAlone() {
            var app = signInOverLive()
            var live = app.stack.get(1)
            verify(Navigator.open(Routes.About, {}))
            tryCompare(app.stack, "busy", false)
            var about = app.stack.currentItem
            compare(about.objectName, "aboutScreen")
            compare(Navigator.depth, 3)

            verify(Navigator.close(live))
            verify(!app.stack.busy)
            compare(app.stack.currentItem, about)
            compare(about.visible, true)
            compare(Navigator.depth, 2)
            tryVerify(function() { return findChild(app.stack, "liveScreen") === null })
            // Closed already: a second close, or the page's own leave, does nothing.
            verify(!Navigator.close(live))

            verify(Navigator.back())
            tryCompare(app.stack, "busy", false)
            compare(app.stack.currentItem, app.login)
            compare(Navigator.depth, 1)
            verify(Navigator.back())
            tryCompare(app.stack, "busy", false)
            compare(app.stack.currentItem.objectName, "mainShell")
            compare(Navigator.depth, 0)
        }

        // A page knows from the navigator whether it is the one on top.
        function test_pagesKnowWhetherTheyAreOnTop() {
            var app = signInOverLive()
            var live = app.stack.get(1)
            compare(app.login.NavigatorPage.isTop, true)
            compare(live.NavigatorPage.isTop, false)
            Navigator.close(app.login)
            compare(app.login.NavigatorPage.isTop, false)
            compare(live.NavigatorPage.isTop, true)
        }

        // What a field is for stays on it once something is typed in; the phone's hint shows only in the empty field.
        function test_signInFieldsKeepTheirLabels() {
            var app = signInOverLive()
            var field = findChild(app.login, "identifierField")
            var label = findChild(app.login, "identifierFieldLabel")
            // The first field has the keys at once, its label on its top edge.
            tryVerify(function() { return field.activeFocus }, 3000, "the first field has the keys")
            compare(label.visible, true)
            compare(label.text, S.loginIdentifier)
            var password = findChild(app.login, "loginPassword")
            compare(findChild(app.login, "loginPasswordLabel").visible, false)
            compare(password.placeholderText, S.password)
            mouseClick(field)
            keyClick(Qt.Key_S)
            compare(field.text, "s")
            compare(label.visible, true)
            compare(label.text, S.loginIdentifier)

            mouseClick(findChild(app.login, "segRegister"))
            var phone = findChild(app.login, "phoneField")
            compare(phone.placeholderText, S.phoneRequired)
            mouseClick(phone)
            compare(phone.placeholderText, "09xxxxxxxxx")
            compare(findChild(app.login, "phoneFieldLabel").visible, true)
        }

        function test_signInFormsTakeTheKeysAndEnter_data() {
            return [
                { tag: "en", persian: false },
                { tag: "fa", persian: true }
            ]
        }

        // Each form's first field has the keys when it opens, Enter goes from field to field and the last
        // one sends; a failure is said in the app's language and goes with the tab.
        function test_signInFormsTakeTheKeysAndEnter(data) {
            LocaleState.isPersian = data.persian
            var app = signInOverLive()
            var identifier = findChild(app.login, "identifierField")
            tryVerify(function() { return identifier.activeFocus }, 3000, "the sign-in's first field has the keys")
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_Return)
            var password = findChild(app.login, "loginPassword")
            verify(password.activeFocus, "Enter moves on to the password")
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            // The fake site answers but its pages hold no security token: the service's own reason, in
            // either language (the network's sentence is for a site none of whose pages answered).
            var message = findChild(app.login, "loginMessage")
            tryCompare(message, "text", "Could not obtain security token", 10000)

            mouseClick(findChild(app.login, "segRegister"))
            var username = findChild(app.login, "usernameField")
            tryVerify(function() { return username.activeFocus }, 3000, "the registration's first field has the keys")
            compare(app.login.model.message, "")
            compare(findChild(app.login, "step1Message").text, "")
            for (var name of ["phoneField", "emailField", "registerPassword", "confirmPassword"]) {
                keyClick(Qt.Key_Return)
                verify(findChild(app.login, name).activeFocus, "Enter moves on to " + name)
            }
            // The last field sends: the page's own check answers the empty form.
            keyClick(Qt.Key_Return)
            compare(findChild(app.login, "step1Message").text, S.registerUsernameInvalid)
            // Tab goes from the password to its confirmation, past the eye button, and what is typed
            // there stays there.
            var registerPassword = findChild(app.login, "registerPassword")
            var confirmation = findChild(app.login, "confirmPassword")
            registerPassword.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Tab)
            verify(confirmation.activeFocus, "Tab moves on to the confirmation")
            keyClick(Qt.Key_B)
            compare(registerPassword.text, "a")
            compare(confirmation.text, "b")

            mouseClick(findChild(app.login, "segLogin"))
            tryVerify(function() { return identifier.activeFocus }, 3000, "back on the sign-in, its first field")
            compare(message.text, "")

            // The reset sheet's field has the keys when it opens; closed, the form's first field again.
            mouseClick(findChild(app.login, "forgotPassword"))
            var sheet = null
            for (var i = 0; i < app.login.data.length; ++i) {
                if (app.login.data[i] && app.login.data[i].objectName === "resetSheet")
                    sheet = app.login.data[i]
            }
            tryCompare(sheet, "opened", true)
            var resetPhone = findChild(sheet.contentItem, "resetPhone")
            tryVerify(function() { return resetPhone.activeFocus }, 3000, "the reset's phone has the keys")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return identifier.activeFocus }, 3000, "the keys back on the form")
            compare(app.stack.currentItem, app.login)
            LocaleState.isPersian = false
        }

        function test_signInLooks_data() {
            return [
                { tag: "dark-en", persian: false, mode: ThemeState.Dark },
                { tag: "light-en", persian: false, mode: ThemeState.Light },
                { tag: "dark-fa", persian: true, mode: ThemeState.Dark },
                { tag: "light-fa", persian: true, mode: ThemeState.Light }
            ]
        }

        // The sign-in page in the four looks, for review; the page lays out in the language's direction.
        function test_signInLooks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var app = signInOverLive()
            compare(app.login.LayoutMirroring.enabled, data.persian)
            waitForRendering(app.view.item)
            grabImage(app.view.item).save(screenshotDir + "/signin_" + data.tag + ".png")
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        // The password reset sheet reads in the app's direction too (it stands over the window, outside
        // the page's mirroring): its heading and fields start at the right in Persian.
        function test_resetSheetLooks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var app = signInOverLive()
            mouseClick(findChild(app.login, "forgotPassword"))
            var sheet = null
            for (var i = 0; i < app.login.data.length; ++i) {
                if (app.login.data[i] && app.login.data[i].objectName === "resetSheet")
                    sheet = app.login.data[i]
            }
            tryCompare(sheet, "opened", true)
            var heading = findChild(sheet.contentItem, "resetHeading")
            compare(heading.effectiveHorizontalAlignment, data.persian ? Text.AlignRight : Text.AlignLeft)
            var phone = findChild(sheet.contentItem, "resetPhone")
            compare(phone.LayoutMirroring.enabled, data.persian)
            waitForRendering(app.view.item)
            grabImage(app.view.item).save(screenshotDir + "/reset_sheet_" + data.tag + ".png")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }
        function test_resetSheetLooks_data() { return test_signInLooks_data() }

        function test_unknownRouteLeavesTheStackAlone() {
            var app = appView()
            ignoreWarning(/no page for route None/)
            verify(!Navigator.open(Routes.None, {}))
            compare(app.stack.depth, 1)
        }

        // Escape closes what is on top: the menu first, then the page over the shell; the shell stays.
        function test_escapeClosesTheTopMost() {
            var app = appView()
            app.view.forceActiveFocus()
            Navigator.open(Routes.SignIn, { from: "menu" })
            tryCompare(app.stack, "busy", false)
            Navigator.openMenu(GlassMenu.None)
            compare(app.menu.shown, true)
            keyClick(Qt.Key_Escape)
            compare(app.menu.shown, false)
            compare(app.stack.depth, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(app.stack, "depth", 1)
            keyClick(Qt.Key_Escape)
            compare(app.stack.depth, 1)
            compare(app.stack.currentItem.objectName, "mainShell")
        }

        // A dialog opened from a button and closed again: the keys are the page's at once (Escape
        // leaves it), with no Tab needed first.
        function test_keysComeBackToThePageAfterADialog() {
            var app = appView()
            verify(Navigator.open(Routes.Settings, {}))
            tryCompare(app.stack, "busy", false)
            var page = app.stack.currentItem
            compare(page.objectName, "settingsScreen")
            tryVerify(function() { return page.activeFocus }, 3000, "the page has the keys")
            var dialog = createTemporaryObject(dialogComponent, app.view.item)
            dialog.open()
            tryCompare(dialog, "opened", true)
            tryVerify(function() { return findChild(dialog.contentItem, "dialogButton").activeFocus })
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            tryVerify(function() { return page.activeFocus }, 3000, "the keys came back to the page")
            compare(app.stack.depth, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(app.stack, "depth", 1)
        }

        // Tab walks Settings' switches and rows with the ring on the one that has the keys, and Space
        // toggles the switch it shows.
        function test_settingsRingsWhatTheKeysAreOn() {
            var app = appView()
            verify(Navigator.open(Routes.Settings, {}))
            tryCompare(app.stack, "busy", false)
            var page = app.stack.currentItem
            tryVerify(function() { return page.activeFocus }, 3000, "the page has the keys")
            var theme = findChild(page, "settingsThemeSwitch")
            for (var i = 0; i < 12 && !theme.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(theme.activeFocus, "Tab reaches the first switch")
            verify(findChild(page, "settingsThemeSwitchRing").visible)
            var dark = ThemeState.mode !== ThemeState.Light
            keyClick(Qt.Key_Space)
            tryVerify(function() { return (ThemeState.mode !== ThemeState.Light) !== dark })
            keyClick(Qt.Key_Space)
            tryVerify(function() { return (ThemeState.mode !== ThemeState.Light) === dark })
            // On to a row: its ring shows and the switch's goes.
            var rows = ["settingsUpdates", "settingsWhatsNew", "settingsAbout", "settingsSupport"]
            var row = null
            for (var j = 0; j < 30 && row === null; ++j) {
                keyClick(Qt.Key_Tab)
                for (var name of rows)
                    if (findChild(page, name).activeFocus)
                        row = findChild(page, name)
            }
            verify(row, "Tab reaches the rows")
            verify(findChild(page, row.objectName + "Ring").visible)
            verify(!findChild(page, "settingsThemeSwitchRing").visible)
        }

        function test_searchHintStartsWhereItsLanguageReads_data() {
            return [
                { tag: "en", persian: false, side: Text.AlignLeft },
                { tag: "fa", persian: true, side: Text.AlignRight }
            ]
        }

        // The empty search field's hint starts on the side its language reads from.
        function test_searchHintStartsWhereItsLanguageReads(data) {
            LocaleState.isPersian = data.persian
            var app = appView()
            verify(Navigator.open(Routes.Search, {}))
            tryCompare(app.stack, "busy", false)
            var field = findChild(app.stack.currentItem, "searchField")
            verify(field)
            var hint = null
            for (var i = 0; i < field.children.length; ++i)
                if (field.children[i].text === S.searchHint)
                    hint = field.children[i]
            verify(hint, "the hint")
            compare(hint.effectiveHorizontalAlignment, data.side)
            LocaleState.isPersian = false
        }

        function test_menuOpensWithItsSectionAndCloses() {
            var app = appView()
            verify(app.menu)
            // Made on its first open.
            verify(!findChild(app.menu, "glassAppMenuPanel"))
            Navigator.openMenu(GlassMenu.Search)
            verify(findChild(app.menu, "glassAppMenuPanel"))
            compare(app.menu.shown, true)
            compare(app.menu.section, GlassMenu.Search)
            Navigator.closeMenu()
            compare(app.menu.shown, false)
            verify(Navigator.open(Routes.Menu, { section: GlassMenu.Clips }))
            compare(app.menu.section, GlassMenu.Clips)
            app.menu.close()
        }
    }
}
