import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane

// The Zelo shop and the activity page as the app view opens them: the grid of cards and their
// labels by width, the keyboard's way to a card, and the activity page before and after signing in.
Item {
    id: top
    width: 1000
    height: 760

    Component {
        id: appViewComponent
        Loader {
            height: 760
            source: "qrc:/qt/qml/Zelvane/Main.qml"
        }
    }

    TestCase {
        name: "WalletScreens"
        when: windowShown

        function init() {
            wait(0)
        }

        function cleanup() {
            LocaleState.isPersian = false
            Navigator.popToShell()
            if (AuthState.signedIn) {
                AuthState.startLogout()
                tryCompare(AuthState, "signedIn", false)
            }
        }

        // The app view past its splash, `width` wide, with `route` open on top.
        function openPage(route, name, width) {
            ZelvaneApp.markSplashDone()
            var view = createTemporaryObject(appViewComponent, top, { width: width })
            tryCompare(view, "status", Loader.Ready)
            var stack = findChild(view.item, "rootNavigation")
            verify(Navigator.open(route, {}))
            tryCompare(stack, "busy", false)
            compare(stack.currentItem.objectName, name)
            return { view: view, stack: stack, page: stack.currentItem }
        }

        function test_shopCards_data() {
            return [
                { tag: "wide", width: 1000, persian: false },
                { tag: "narrow", width: 340, persian: false },
                { tag: "persian", width: 1000, persian: true }
            ]
        }

        // Signed out the shop shows its cards two to a row (from the right in Persian), with no
        // balance read; a card narrower than 160 says just "Buy".
        function test_shopCards(data) {
            LocaleState.isPersian = data.persian
            var balanceReads = fixture.zeloCalls("balance")
            var app = openPage(Routes.BuyZelo, "buyZeloScreen", data.width)
            tryCompare(app.page.model, "loading", false)
            var cards = []
            for (var i = 0; i < 3; ++i) {
                cards.push(findChild(app.page, "zeloPackage" + i))
                verify(cards[i], "card " + i)
            }
            compare(fixture.zeloCalls("balance"), balanceReads)
            var balance = findChild(app.page, "zeloBalanceText")
            compare(balance.text, S.zeloCount(0))
            // Beside the bolt's tile, on the reading side.
            verify(balance.width > 60)
            var tile = balance.parent.mapToItem(app.page, 0, 0).x
            var bolt = findChild(app.page, "zeloBalanceTile").mapToItem(app.page, 0, 0).x
            verify(data.persian ? tile < bolt : tile > bolt)
            compare(cards[0].y, cards[1].y)
            if (data.persian)
                verify(cards[1].x + cards[1].width < cards[0].x)
            else
                verify(cards[1].x > cards[0].x + cards[0].width)
            verify(cards[2].y > cards[0].y + cards[0].height)
            compare(cards[0].height, cards[1].height)

            verify(!findChild(cards[0], "zeloDiscount").visible)
            verify(findChild(cards[1], "zeloDiscount").visible)
            verify(!findChild(cards[0], "zeloDetail").visible)
            compare(findChild(cards[1], "zeloDetail").text, S.includesVat(S.tomanAmount(49050)))
            compare(findChild(cards[2], "zeloPrice").text, S.tomanAmount(82000))
            var narrow = data.width < 400
            compare(cards[0].width < 160, narrow)
            compare(findChild(cards[0], "zeloBuy").text, narrow ? S.buy : S.buyZelo)
            grabImage(app.view).save(screenshotDir + "/wallet_shop_" + data.tag + ".png")
        }

        // Tab reaches the cards, each with its focus ring; signed in, the balance is the viewer's.
        function test_keyboardReachesTheCards() {
            fixture.signIn(1001)
            var app = openPage(Routes.BuyZelo, "buyZeloScreen", 1000)
            tryCompare(app.page.model, "loading", false)
            compare(findChild(app.page, "zeloBalanceText").text, S.zeloCount(1200))
            var card = null
            for (var i = 0; i < 40 && !card; ++i) {
                keyClick(Qt.Key_Tab)
                var item = app.view.Window.activeFocusItem
                if (item && item.objectName.indexOf("zeloPackage") === 0)
                    card = item
            }
            verify(card, "a card took the focus")
            verify(findChild(card, "focusRing").visible)
        }

        // A notice over the shop (a purchase's outcome) leaves the balance it tells of in view.
        function test_noticeLeavesTheBalanceInView() {
            fixture.signIn(1001)
            var app = openPage(Routes.BuyZelo, "buyZeloScreen", 1000)
            tryCompare(app.page.model, "loading", false)
            Navigator.showNotice(S.paymentSuccessMsg)
            var bar = findChild(findChild(app.view.item, "navigatorNotice"), "snackBar")
            tryCompare(bar, "visible", true)
            var panel = findChild(app.page, "zeloBalancePanel")
            var below = panel.mapToItem(app.view.item, 0, panel.height).y
            verify(bar.mapToItem(app.view.item, 0, 0).y >= below, "the notice under the balance")
            Navigator.dismissNotice()
        }

        function test_activity_data() {
            return [
                { tag: "en", persian: false },
                { tag: "fa", persian: true }
            ]
        }

        // Signed out only the sign-in button shows and nothing is read; once signed in the wallet
        // shows, with its signed amounts, and a subscription row opens its channel.
        function test_activity(data) {
            LocaleState.isPersian = data.persian
            var reads = fixture.zeloCalls("transactions")
            var app = openPage(Routes.Activity, "activityScreen", 1000)
            var signIn = findChild(app.page, "activitySignIn")
            tryCompare(signIn, "visible", true)
            compare(fixture.zeloCalls("transactions"), reads)
            fixture.signIn(1001)
            tryCompare(app.page.model, "hasPayload", true)
            compare(signIn.visible, false)
            compare(findChild(app.page, "activityBalance").text, S.zeloBolt(1200))
            compare(findChild(app.page, "activityLifetime").text, "3400")
            var gain = findChild(findChild(app.page, "activityTransaction0"), "rowAmount")
            var loss = findChild(findChild(app.page, "activityTransaction1"), "rowAmount")
            compare(gain.text, "+500")
            compare(String(gain.color), "#34d399")
            compare(loss.text, "-250")
            compare(String(loss.color), "#e91916")
            // The badge at the reading side's start, the amount at its end.
            var row = findChild(app.page, "activityTransaction0")
            var badge = findChild(row, "rowBadge").mapToItem(row, 0, 0).x
            var title = findChild(row, "rowTitle").mapToItem(row, 0, 0).x
            var amount = gain.mapToItem(row, 0, 0).x
            verify(data.persian ? amount < title && title < badge : badge < title && title < amount)
            grabImage(app.view).save(screenshotDir + "/wallet_activity_" + data.tag + ".png")

            verify(!findChild(app.page, "activitySubscription1").leads)
            mouseClick(findChild(app.page, "activitySubscription0"))
            tryCompare(app.stack, "busy", false)
            compare(app.stack.currentItem.objectName, "userProfileScreen")
            compare(app.stack.currentItem.username, "sara")
        }
    }
}
