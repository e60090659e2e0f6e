pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The side menu over the whole app: a dark frosted panel at the right edge (in both languages)
// leading to the shell's tabs and the app's pages.
Item {
    id: menu
    objectName: "glassAppMenu"

    // What lies behind the panel, for its blur.
    property Item backdrop: null
    // The user when signed in, else null.
    property var user: AuthState.signedIn ? AuthState.user : null
    property int section: GlassMenu.None
    readonly property bool signedIn: user !== null && user !== undefined
    property bool shown: false
    // The Quit entry: the app ends as when its window is closed.
    signal quitRequested()

    anchors.fill: parent
    visible: shown || slide.running
    enabled: shown

    function open(given) {
        section = GlassMenu.sectionFor(given === undefined ? GlassMenu.None : given, ShellTabController.index)
        if (!shown)
            focusBefore = Window.activeFocusItem
        shown = true
        // Open, the keyboard works in the panel: Tab through its rows, Escape closes it.
        closeButton.forceActiveFocus()
    }
    function close() {
        if (!shown)
            return
        shown = false
        // The focus goes back where it was.
        if (focusBefore)
            focusBefore.forceActiveFocus()
        focusBefore = null
    }
    property Item focusBefore: null
    Keys.onEscapePressed: close()

    // After an entry: back to the shell, then to the entry's tab or page.
    function choose(entrySection) {
        close()
        if (entrySection === GlassMenu.Quit) {
            menu.quitRequested()
            return
        }
        pending.entry = entrySection
        pending.restart()
    }
    Timer {
        id: pending
        property int entry: GlassMenu.None
        interval: 40
        onTriggered: {
            var tab = GlassMenu.tabOf(entry)
            if (tab >= 0) {
                Navigator.open(Routes.Tab, { index: tab })
                return
            }
            Navigator.popToShell()
            if (entry === GlassMenu.Login)
                Navigator.open(Routes.SignIn, { from: "menu" })
            else if (entry === GlassMenu.Profile)
                Navigator.open(Routes.OwnProfile, {})
            else if (entry === GlassMenu.Support)
                Navigator.open(Routes.Support, {})
            else if (entry === GlassMenu.About)
                Navigator.open(Routes.About, {})
            else if (entry === GlassMenu.Settings)
                Navigator.open(Routes.Settings, {})
        }
    }

    Rectangle {
        objectName: "menuBarrier"
        anchors.fill: parent
        color: "black"
        opacity: menu.shown ? 0.45 : 0
        Behavior on opacity { NumberAnimation { duration: 220 } }
        MouseArea {
            anchors.fill: parent
            onClicked: menu.close()
        }
        Accessible.name: "Menu"
    }

    // Without the blur the gradient's light top corner would let the page show through behind the
    // header: the panel's own dark colour backs it.
    Rectangle {
        objectName: "menuBacking"
        visible: !panel.blurring
        x: panel.x
        y: panel.y
        width: panel.width
        height: panel.height
        radius: panel.radius
        opacity: panel.opacity
        color: "#1A1A22"
    }

    GlassSurface {
        id: panel
        objectName: "menuPanel"
        width: 300
        height: GlassMenu.panelHeight(menu.height)
        y: (menu.height - height) / 2
        // Always the right edge: placed by x, which mirroring leaves alone.
        property real shift: menu.shown ? 0 : width + 12
        x: menu.width - width - 12 + shift
        opacity: menu.shown ? 1 : 0
        radius: 28
        padding: 0
        backdrop: menu.backdrop
        look: ChromeLooks.menu(ZvFx.useBackdropBlur && menu.backdrop !== null)

        Behavior on shift {
            NumberAnimation {
                id: slide
                duration: 220
                easing.type: menu.shown ? Easing.OutCubic : Easing.InCubic
            }
        }
        Behavior on opacity {
            NumberAnimation { duration: 220; easing.type: menu.shown ? Easing.OutCubic : Easing.InCubic }
        }

        MouseArea { width: panel.width; height: panel.height } // taps on the panel don't reach the barrier

        Column {
            width: panel.width
            height: panel.height

            Item {
                id: header
                width: parent.width
                height: 18 + 44 + 8
                BrandTitle {
                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    y: 18 + (44 - height) / 2
                }
                ZvIconButton {
                    id: closeButton
                    objectName: "menuClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    y: 18
                    implicitWidth: 44
                    implicitHeight: 44
                    glyph: String.fromCodePoint(0xF00D) // xmark
                    foreground: AppTheme.dark.text
                    onClicked: menu.close()
                }
            }

            Rectangle { width: parent.width; height: 1; color: AppTheme.dark.divider }

            ListView {
                id: entries
                objectName: "menuEntries"
                width: parent.width
                height: panel.height - header.height - 1 - footer.height
                topMargin: 8
                bottomMargin: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: [
                    { section: menu.signedIn ? GlassMenu.Profile : GlassMenu.Login,
                      glyph: menu.signedIn ? 0xF007 : 0xF2F6,
                      en: menu.signedIn ? "Profile" : "Sign in", fa: menu.signedIn ? "پروفایل" : "ورود",
                      ready: true },
                    { section: GlassMenu.Home, glyph: 0xF015, en: "Home", fa: "خانه", ready: true },
                    { section: GlassMenu.Explore, glyph: 0xF14E, en: "Explore", fa: "کاوش", ready: true },
                    { section: GlassMenu.Clips, glyph: 0xF008, en: "Clips", fa: "کلیپ", ready: true },
                    { section: GlassMenu.Following, glyph: 0xF004, en: "Following", fa: "دنبال‌شده‌ها", ready: true },
                    { section: GlassMenu.Search, glyph: 0xF002, en: "Search", fa: "جستجو", ready: true },
                    { section: GlassMenu.Support, glyph: 0xF590, en: "Support", fa: "پشتیبانی", ready: true },
                    { section: GlassMenu.About, glyph: 0xF05A, en: "About Zelvane", fa: "دربارهٔ زلوان", ready: true },
                    { section: GlassMenu.Settings, glyph: 0xF013, en: "Settings", fa: "تنظیمات", ready: true },
                    { section: GlassMenu.Quit, glyph: 0xF011, en: "Quit", fa: "خروج از برنامه", ready: true }
                ]
                delegate: Controls.ItemDelegate {
                    id: entry
                    required property var modelData
                    readonly property bool marked: modelData.section === menu.section
                    objectName: "menuEntry" + modelData.en.replace(/ /g, "")
                    width: entries.width
                    height: 48 + 4
                    enabled: modelData.ready
                    opacity: enabled ? 1 : 0.45
                    leftPadding: 24
                    rightPadding: 24
                    topPadding: 2
                    bottomPadding: 2
                    onClicked: menu.choose(modelData.section)
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: entry.clicked()
                    Keys.onEnterPressed: entry.clicked()
                    ZvFocusRing {
                        x: 10 - gap
                        y: 2 - gap
                        anchors.fill: undefined
                        width: entry.width - 20 + 2 * gap
                        height: entry.height - 4 + 2 * gap
                        shown: entry.visualFocus
                        radius: 16
                    }

                    background: Rectangle {
                        x: 10
                        y: 2
                        width: entry.width - 20
                        height: entry.height - 4
                        radius: 14
                        color: Qt.rgba(1, 1, 1, entry.marked ? 0.14 : (!entry.enabled ? 0 : entry.down ? 0.10 : entry.hovered ? 0.06 : 0))
                    }
                    contentItem: Row {
                        spacing: 14
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            horizontalAlignment: Text.AlignHCenter
                            text: String.fromCodePoint(entry.modelData.glyph)
                            color: entry.marked ? "white" : AppTheme.dark.muted
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 18
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: S.isPersian ? entry.modelData.fa : entry.modelData.en
                            color: AppTheme.dark.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: entry.marked ? Font.ExtraBold : Font.DemiBold
                        }
                    }
                }
            }

            AppVersionFooter {
                id: footer
                width: parent.width
            }
        }
    }
}
