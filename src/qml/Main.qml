import QtQuick
import QtQuick.Controls.Basic
import Zelvane

// The app view: the root navigation stack, laid out in the chosen language's direction. Its first
// page is the splash screen until it reports done, then the main shell for the rest of the run.
Item {
    id: root
    objectName: "appView"

    // Right to left mirrors every screen when Persian is chosen.
    LayoutMirroring.enabled: LocaleState.isPersian
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: ThemeState.isDark ? "#0E0E10" : "#F7F7FA"
    }

    StackView {
        id: navigation
        objectName: "rootNavigation"
        anchors.fill: parent
        initialItem: ZelvaneApp.splashDone ? shellPage : splashPage
    }

    Component {
        id: splashPage
        SplashScreen {
            onDone: {
                ZelvaneApp.markSplashDone()
                navigation.replace(null, shellPage, {}, StackView.Immediate)
            }
        }
    }

    Component {
        id: shellPage
        MainShell {}
    }
}
