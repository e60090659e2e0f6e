import QtQuick
import QtWebEngine
import Zelvane.Core
import Zelvane.Design
import Zelvane.Session
// Signing in (or up) through the site's external sign-in flow in an embedded browser. The browser
// keeps nothing (an off-the-record profile: no cookies or storage after the page closes) and starts
// without the app's session. The site's finish page never loads: its token is claimed and the page
// closes with true. `finished(false)` when the user goes back.
Item {
    id: page
    objectName: "externalSignIn"

    property string mode: "login"
    readonly property alias model: vm
    signal finished(bool signedIn)

    ExternalSignInModel {
        id: vm
        mode: page.mode
        onSignedIn: page.finished(true)
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: page.finished(false)

    Rectangle {
        anchors.fill: parent
        color: "#0B1A4A"
    }

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    WebEngineView {
        id: web
        objectName: "externalSignInWeb"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        profile: privateProfile
        backgroundColor: "#0B1A4A"
        settings.javascriptEnabled: true
        // A link of another scheme never goes to the desktop's opener from here.
        settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
        // Loaded once: the browser goes where the pages lead it from there.
        Component.onCompleted: url = vm.startUrl
        onUrlChanged: vm.pageAt(url)
        // Every navigation, of the page or a frame in it, redirects included, passes the rule: only
        // the web loads, and the finish page is caught.
        onNavigationRequested: function(request) {
            if (!vm.allowNavigation(request.url, request.isMainFrame))
                request.reject()
        }
        onLoadingChanged: function(info) {
            if (info.status === WebEngineView.LoadStartedStatus)
                vm.pageStarted()
            else
                vm.pageFinished()
        }
    }

    Rectangle {
        objectName: "externalSignInBusy"
        anchors.fill: web
        visible: vm.loading || vm.claiming
        color: "#66000000"
        ZvSpinner {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    ZvGlassBox {
        objectName: "externalSignInError"
        visible: vm.error !== ""
        x: 16
        width: parent.width - 32
        y: parent.height - height - 16
        height: errorText.implicitHeight + 28
        radius: 22
        backdrop: null
        Text {
            id: errorText
            x: 14
            y: 14
            width: parent.width - 28
            text: vm.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.dangerSoft
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignLeft
        }
    }

    // A transparent bar: the way back and the title.
    Item {
        id: bar
        width: parent.width
        height: 56
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true
        ZvIconButton {
            id: back
            objectName: "externalSignInBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            foreground: "white"
            glyph: String.fromCodePoint(S.isPersian ? 0xF061 : 0xF060)
            onClicked: page.finished(false)
        }
        Text {
            id: title
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: S.isPersian ? "ادامه با گوگل" : "Continue with Google"
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }
        // The place the page is on, as an address bar shows it, beside the title (the bar mirrors
        // in Persian).
        ZvPagePlace {
            objectName: "externalSignInPlace"
            anchors.left: title.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            address: vm.place
            room: width
            horizontalAlignment: Text.AlignLeft
            color: "#B3FFFFFF"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }
}
