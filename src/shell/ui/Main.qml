import QtQuick
import QtQuick.Controls.Basic
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
import Zelvane
// The app view: the root navigation stack, laid out in the chosen language's direction. Its first
// page is the splash screen until it reports done, then the main shell for the rest of the run; the
// routes' pages open over it as the Navigator asks.
Item {
    id: root
    objectName: "appView"

    // Right to left mirrors every screen when Persian is chosen.
    LayoutMirroring.enabled: LocaleState.isPersian
    LayoutMirroring.childrenInherit: true

    // Escape that nothing above took (a sheet closes itself first) closes the menu, else the top page.
    focus: true
    Keys.onEscapePressed: {
        if (appMenu.shown)
            appMenu.close()
        else if (Navigator.depth > 0)
            Navigator.back()
    }

    // Quit (Ctrl+Q, or the side menu's entry) closes the window: the app ends as a window close ends it.
    function quit() {
        const window = root.Window.window
        if (window)
            window.close()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: root.quit()
    }

    // A dialog or sheet that closes hands the keys to the window itself, where nothing hears them:
    // they go back to the page on top (or to the menu while it is open).
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(root.keysBackToThePage) }
    }
    function keysBackToThePage() {
        const window = root.Window.window
        if (!window || (window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem))
            return
        if (appMenu.shown)
            appMenu.panel.forceActiveFocus()
        else if (navigation.currentItem)
            navigation.currentItem.forceActiveFocus()
        else
            root.forceActiveFocus()
    }

    // The theme's colours for the controls that take them from the palette.
    palette.window: AppTheme.background
    palette.windowText: AppTheme.text
    palette.base: AppTheme.inputFill
    palette.text: AppTheme.text
    palette.button: AppTheme.filledButton
    palette.buttonText: AppTheme.filledButtonText
    palette.highlight: AppTheme.primary
    palette.highlightedText: AppTheme.onPrimary
    palette.mid: AppTheme.divider
    palette.toolTipBase: AppTheme.surface
    palette.toolTipText: AppTheme.text

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    // The banner drops over every page of the stack once the splash is gone, below the app bars and
    // the player's top row. It waits while a sheet or dialog is up and over a page that keeps it off
    // (the payment page: `holdsBanners`, which pages, plain Items to the stack, declare when they do).
    ZvInAppBannerHost {
        id: bannerHost
        objectName: "bannerHost"
        anchors.fill: parent
        controller: ZelvaneApp.banner
        topInset: 64
        readonly property Item topPage: navigation.currentItem
        shownOverPages: ZelvaneApp.splashDone && !navigation.modalOpen
                        && !(topPage && topPage.holdsBanners === true) // qmllint disable type

        NavigatorView {
            id: navigation
            objectName: "rootNavigation"
            anchors.fill: parent
            menu: appMenu
            initialItem: ZelvaneApp.splashDone ? shellPage : splashPage
        }
    }

    // The side menu, made the first time it opens (many runs never open it).
    Item {
        id: appMenu
        objectName: "glassAppMenu"
        anchors.fill: parent
        readonly property GlassAppMenu panel: menuSlot.item as GlassAppMenu
        readonly property bool shown: panel ? panel.shown : false
        readonly property int section: panel ? panel.section : GlassMenu.None
        function open(section) {
            menuSlot.active = true
            panel.open(section)
        }
        function close() {
            if (panel)
                panel.close()
        }
        Loader {
            id: menuSlot
            anchors.fill: parent
            active: false
            // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
            // qmllint disable unqualified
            sourceComponent: GlassAppMenu {
                objectName: "glassAppMenuPanel"
                backdrop: navigation
                onQuitRequested: root.quit()
            }
            // qmllint enable unqualified
        }
    }

    // The changelog and the update offer, over the shell.
    CareDialogsHost {
        anchors.fill: parent
        backdrop: navigation
    }

    // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
    // qmllint disable unqualified
    Component {
        id: splashPage
        SplashScreen {
            // The shell first: links wait for the splash to be done, and a page opened over the
            // splash would go with it.
            onDone: {
                navigation.showRoot(shellPage)
                ZelvaneApp.markSplashDone()
            }
        }
    }
    // qmllint enable unqualified

    Component {
        id: shellPage
        MainShell {}
    }
}
