import QtQuick
import QtQuick.Controls.Basic as Controls
import QtWebEngine
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// A payment in the app's own browser: the address the service handed out, opened with the session's
// cookies in a profile that keeps nothing once the page closes. The page closes itself when the
// browser is back on the site from the gateway, answering its opener with what the return address
// said, once that page has loaded; Cancel answers "canceled", Done "unknown", and after a gateway
// anything else that closes it "unknown" as well. Only the web loads here, and no link goes to the
// desktop from the pages.
Item {
    id: page
    objectName: "paymentPage"

    // The page's arguments.
    property string url: ""
    property string title: ""

    readonly property alias model: vm
    // No live toast over the payment: it waits until the page is left.
    readonly property bool holdsBanners: true
    readonly property int stackIndex: Controls.StackView.index

    PaymentPageModel {
        id: vm
        url: page.url
        profile: privateProfile
        onAnswered: (outcome) => Navigator.answer(page, outcome)
        onLeft: Navigator.close(page)
        // After a gateway, whatever takes the page away (a tab, a link to the shell, sign-out) says
        // the payment may have gone through.
        onGatewayReached: Navigator.answerOnClose(page, "unknown")
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: vm.leave()
    Keys.onBackPressed: vm.leave()

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: AppTheme.background
        }

        // Start-up failed (an address that is no web address): the reason, Retry and the website.
        Column {
            objectName: "paymentError"
            visible: vm.error !== "" && !vm.webShown
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 14
            Text {
                objectName: "paymentErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }
            ZvFilledButton {
                objectName: "paymentRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.retry
                onClicked: vm.retry()
            }
            ZvTextButton {
                objectName: "paymentOpenWebsite"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.openWebsite
                onClicked: vm.openExternally()
            }
        }
    }

    // Made once start-up is done, so its first load already carries the session's cookies.
    Loader {
        id: web
        objectName: "paymentWebLoader"
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: vm.webShown
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: WebEngineView {
            objectName: "paymentWeb"
            profile: privateProfile
            backgroundColor: AppTheme.background
            settings.javascriptEnabled: true
            // A link of another scheme never goes to the desktop's opener from here.
            settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
            Component.onCompleted: url = vm.startUrl
            onUrlChanged: vm.pageAt(url)
            // Every navigation, of the page or a frame in it, redirects included: only the web loads,
            // and the return to the site is caught.
            onNavigationRequested: function(request) {
                if (!vm.allowNavigation(request.url, request.isMainFrame))
                    request.reject()
            }
            onLoadingChanged: function(info) {
                if (info.status === WebEngineView.LoadStartedStatus)
                    vm.pageStarted(info.url)
                else if (info.status === WebEngineView.LoadSucceededStatus)
                    vm.pageFinished(info.url)
                else
                    vm.pageFailed(info.status === WebEngineView.LoadFailedStatus ? info.errorString : "")
            }
        }
        // qmllint enable unqualified
    }

    ZvSpinner {
        objectName: "paymentBusy"
        anchors.centerIn: web
        running: vm.loading
        visible: vm.loading
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        stackIndex: page.stackIndex
        automaticallyImplyLeading: false
        title: Row {
            id: titleRow
            width: parent ? parent.width : implicitWidth
            spacing: 6
            ZvIconButton {
                id: back
                objectName: "paymentBack"
                anchors.verticalCenter: parent.verticalCenter
                glyph: String.fromCodePoint(S.isPersian ? 0xF061 : 0xF060) // arrow-right / arrow-left
                onClicked: vm.leave()
            }
            Column {
                id: titleColumn
                readonly property real room: Math.max(0, titleRow.width - back.width - titleRow.spacing)
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "paymentTitle"
                    width: Math.min(implicitWidth, titleColumn.room)
                    text: page.title
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // The place the page is on, as an address bar shows it.
                ZvPagePlace {
                    objectName: "paymentPlace"
                    visible: text !== ""
                    width: Math.min(implicitWidth, titleColumn.room)
                    address: vm.place
                    room: titleColumn.room
                    horizontalAlignment: Text.AlignLeft
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        actions: [
            ZvIconButton {
                objectName: "paymentBrowser"
                glyph: String.fromCodePoint(0xF35D) // up-right-from-square
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: S.openInBrowserShort
                Controls.ToolTip.delay: 600
                onClicked: vm.openExternally()
            },
            ZvTextButton {
                objectName: "paymentCancel"
                text: S.cancel
                onClicked: vm.cancel()
            },
            ZvTextButton {
                objectName: "paymentDone"
                text: S.done
                onClicked: vm.done()
            }
        ]
    }
}
