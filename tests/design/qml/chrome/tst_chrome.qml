import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane
// The app bar, the brand title, the side menu and the tab bar over a busy page, in both themes and
// both directions.
Item {
    id: top
    width: 900
    height: 600

    Component {
        id: sceneComponent
        Item {
            id: scene
            width: 900
            height: 600
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias bar: bar
            property alias menu: menu
            property alias stack: stack
            property alias tabs: tabs

            NavigatorView {
                id: stack
                anchors.fill: parent
                menu: menu
                initialItem: Rectangle {
                    color: AppTheme.background
                    Grid {
                        x: 20; y: 80
                        columns: 4
                        spacing: 12
                        Repeater {
                            model: 16
                            Rectangle {
                                width: 200; height: 100; radius: 14
                                color: ["#E53935", "#1E88E5", "#43A047", "#FDD835"][index % 4]
                                Text {
                                    anchors.centerIn: parent
                                    text: LocaleState.isPersian ? "کانال‌های زنده" : "Live channels"
                                    color: "white"
                                    font.pixelSize: 18
                                }
                            }
                        }
                    }
                }
            }

            ZvGlassAppBar {
                id: bar
                width: parent.width
                backdrop: stack
                title: BrandTitle { compact: true }
                actions: [ MenuAvatarButton { section: GlassMenu.None } ]
            }

            ShellTabBar {
                id: tabs
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                currentTab: ShellTabController.index
                backdrop: stack
                onTabTapped: (index) => ShellTabController.go(index)
            }

            GlassAppMenu {
                id: menu
                backdrop: stack
            }
        }
    }

    // The chrome over a page that is bright red right behind it.
    Component {
        id: busyComponent
        Item {
            width: 900
            height: 600
            property alias tabs: busyTabs
            property alias bar: busyBar
            property alias menu: busyMenu
            Rectangle {
                id: busyPage
                anchors.fill: parent
                color: "#E53935"
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 30
                    x: 120 // clear of the point the test reads
                    text: "Drawing Persian miniatures on a tablet, chill stream"
                    color: "white"
                    font.pixelSize: 22
                }
            }
            ZvGlassAppBar {
                id: busyBar
                width: parent.width
                backdrop: busyPage
            }
            ShellTabBar {
                id: busyTabs
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                backdrop: busyPage
            }
            GlassAppMenu {
                id: busyMenu
                backdrop: busyPage
            }
        }
    }

    Component {
        id: avatarComponent
        MenuAvatarButton {
            user: null
            selfLive: false
        }
    }

    TestCase {
        name: "Chrome"
        when: windowShown

        // The last test's scene goes first, so only one stack answers the Navigator.
        function init() {
            wait(0)
            ShellTabController.go(0)
        }

        function test_looks_data() {
            return [
                { tag: "dark-en", persian: false, mode: ThemeState.Dark },
                { tag: "light-en", persian: false, mode: ThemeState.Light },
                { tag: "dark-fa", persian: true, mode: ThemeState.Dark },
                { tag: "light-fa", persian: true, mode: ThemeState.Light }
            ]
        }

        function test_looks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var scene = createTemporaryObject(sceneComponent, top)
            verify(scene)
            waitForRendering(scene)
            var image = grabImage(scene)
            image.save(screenshotDir + "/chrome_bar_" + data.tag + ".png")
            // The brand starts on the language's side, the actions at the other end.
            var title = scene.bar.title
            var titleAt = title.mapToItem(scene, 0, 0)
            if (data.persian)
                verify(titleAt.x + title.width > scene.width - 40, "title ends at " + (titleAt.x + title.width))
            else
                verify(titleAt.x < 40, "title starts at " + titleAt.x)

            // The menu opens from the avatar button, marks the shell's tab and sits at the right edge.
            ShellTabController.go(4)
            var button = findChild(scene.bar, "menuAvatarButton")
            verify(button)
            mouseClick(button)
            tryCompare(scene.menu, "shown", true)
            var panel = findChild(scene.menu, "menuPanel")
            tryCompare(panel, "shift", 0)
            compare(panel.width, 300)
            compare(panel.x + panel.width, scene.width - 12)
            compare(scene.menu.section, GlassMenu.Search)
            // The pointer rests away from the panel, so no entry shows a hover.
            mouseMove(scene, 200, 300)
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/chrome_menu_" + data.tag + ".png")
            scene.menu.close()
            tryCompare(scene.menu, "visible", false)
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        function test_menuEntryReturnsToTheShellAndSwitchesTab() {
            var scene = createTemporaryObject(sceneComponent, top)
            waitForRendering(scene)
            scene.stack.push(Qt.createQmlObject("import QtQuick; Item {}", scene))
            scene.stack.push(Qt.createQmlObject("import QtQuick; Item {}", scene))
            compare(scene.stack.depth, 3)
            scene.menu.open(GlassMenu.None)
            tryCompare(findChild(scene.menu, "menuPanel"), "shift", 0)
            waitForRendering(scene)
            var clips = findChild(scene.menu, "menuEntryClips")
            verify(clips)
            mouseClick(clips)
            tryCompare(ShellTabController, "index", 2)
            compare(scene.stack.depth, 1)
            compare(scene.menu.shown, false)
        }

        function test_menuSignInOpensTheSignInPageOverTheShell() {
            var scene = createTemporaryObject(sceneComponent, top)
            waitForRendering(scene)
            scene.stack.push(Qt.createQmlObject("import QtQuick; Item {}", scene), {}, StackView.Immediate)
            scene.menu.open(GlassMenu.None)
            tryCompare(findChild(scene.menu, "menuPanel"), "shift", 0)
            waitForRendering(scene)
            mouseClick(findChild(scene.menu, "menuEntrySignin"))
            tryVerify(function() { return scene.stack.currentItem.objectName === "loginScreen" })
            compare(scene.stack.depth, 2)
            compare(scene.stack.currentItem.from, "menu")
            compare(Navigator.depth, 1)
            compare(ShellTabController.index, 0)
        }

        function test_appBarBackClosesTheTopPageOnly() {
            var scene = createTemporaryObject(sceneComponent, top)
            var backs = 0
            scene.bar.backRequested.connect(function() { backs++ })
            scene.stack.push(Qt.createQmlObject("import QtQuick; Item {}", scene), {}, StackView.Immediate)
            scene.stack.push(Qt.createQmlObject("import QtQuick; Item {}", scene), {}, StackView.Immediate)
            scene.bar.stackIndex = 2
            var back = findChild(scene.bar, "appBarBack")
            mouseClick(back)
            tryCompare(scene.stack, "depth", 2)
            mouseClick(back)
            tryCompare(scene.stack, "depth", 1)
            // On the shell there is nothing left to close.
            mouseClick(back)
            compare(scene.stack.depth, 1)
            compare(backs, 3)
        }

        function test_everyEntryLeadsSomewhere() {
            var scene = createTemporaryObject(sceneComponent, top)
            scene.menu.open(GlassMenu.None)
            waitForRendering(scene)
            // Signed out, the sign-in page is there to open.
            var names = ["menuEntrySignin", "menuEntryHome", "menuEntrySupport", "menuEntryAboutZelvane", "menuEntrySettings"]
            for (var i = 0; i < names.length; ++i)
                compare(findChild(scene.menu, names[i]).enabled, true, names[i])
        }

        // From the keyboard: the open menu holds the focus, Tab walks its rows with the ring, Enter
        // chooses one, Escape closes it and gives the focus back.
        function test_menuFromTheKeyboard() {
            var scene = createTemporaryObject(sceneComponent, top)
            waitForRendering(scene)
            var button = findChild(scene.bar, "menuAvatarButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(scene.menu, "shown", true)
            compare(scene.Window.activeFocusItem.objectName, "menuClose")
            var rows = []
            for (var i = 0; i < 3; ++i) {
                keyClick(Qt.Key_Tab)
                var item = scene.Window.activeFocusItem
                rows.push(item.objectName)
                verify(findChild(item, "focusRing").visible, item.objectName)
            }
            compare(rows, ["menuEntrySignin", "menuEntryHome", "menuEntryExplore"])
            keyClick(Qt.Key_Escape)
            compare(scene.menu.shown, false)
            compare(scene.Window.activeFocusItem, button)

            // Enter on a row chooses it.
            ShellTabController.go(0)
            keyClick(Qt.Key_Return)
            tryCompare(scene.menu, "shown", true)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem.objectName, "menuEntryExplore")
            keyClick(Qt.Key_Return)
            tryCompare(ShellTabController, "index", 1)
            compare(scene.menu.shown, false)
        }

        // An entry takes the hover highlight; the avatar's label goes once it opened the menu,
        // so it doesn't lie over the menu's close button.
        function test_menuHoverAndTheAvatarLabel() {
            var scene = createTemporaryObject(sceneComponent, top)
            waitForRendering(scene)
            var button = findChild(scene.bar, "menuAvatarButton")
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function() { return button.ToolTip.visible })
            mouseClick(button)
            tryCompare(scene.menu, "shown", true)
            compare(button.ToolTip.visible, false)
            tryCompare(findChild(scene.menu, "menuPanel"), "shift", 0)
            var home = findChild(scene.menu, "menuEntryHome")
            mouseMove(home, home.width / 2, home.height / 2)
            tryVerify(function() { return home.background.color.a > 0 })
            scene.menu.close()
        }

        function test_backButtonOnlyOnPushedPages() {
            var scene = createTemporaryObject(sceneComponent, top)
            compare(findChild(scene.bar, "appBarBack").visible, false)
            scene.bar.stackIndex = 1
            compare(findChild(scene.bar, "appBarBack").visible, true)
            scene.bar.automaticallyImplyLeading = false
            compare(findChild(scene.bar, "appBarBack").visible, false)
        }

        function test_glassHidesThePageBehindIt_data() {
            var rows = []
            var surfaces = [
                // the surface, and a point on it (from its top-left) where nothing but the glass is drawn
                { name: "tabBar", holder: "tabs", glass: "tabBarPill", dx: 20, dy: 0.5 },
                { name: "appBar", holder: "bar", glass: "appBarGlass", dx: 0.5, dy: 0.5 },
                // the gradient's lightest corner, above the brand title
                { name: "menu", holder: "menu", glass: "menuPanel", dx: 8, dy: 8 }
            ]
            for (var i = 0; i < surfaces.length; ++i) {
                rows.push(Object.assign({ tag: surfaces[i].name + "-dark", mode: ThemeState.Dark }, surfaces[i]))
                rows.push(Object.assign({ tag: surfaces[i].name + "-light", mode: ThemeState.Light }, surfaces[i]))
            }
            return rows
        }

        // Without a blur, a page's colour and text must not show through the glass behind its text.
        function test_glassHidesThePageBehindIt(data) {
            ThemeState.mode = data.mode
            var scene = createTemporaryObject(busyComponent, top)
            if (data.name === "menu") {
                scene.menu.open(GlassMenu.None)
                tryCompare(findChild(scene.menu, "menuPanel"), "shift", 0)
                tryCompare(findChild(scene.menu, "menuPanel"), "opacity", 1)
            }
            var glass = findChild(scene[data.holder], data.glass)
            verify(glass)
            if (glass.blurring)
                skip("the glass blurs here")
            waitForRendering(scene)
            var shot = grabImage(scene)
            var s = shot.width / scene.width
            var origin = glass.mapToItem(scene, 0, 0)
            var px = data.dx < 1 ? data.dx * glass.width : data.dx
            var py = data.dy < 1 ? data.dy * glass.height : data.dy
            var x = Math.round((origin.x + px) * s)
            var y = Math.round((origin.y + py) * s)
            var tint = shot.red(x, y) - Math.min(shot.green(x, y), shot.blue(x, y))
            verify(tint < 20, "the red page shows through the " + data.name + ": " + tint)
            ThemeState.mode = ThemeState.Dark
        }

        // The unselected labels stand off the bar in both themes.
        function test_tabLabelsStandOffTheBar_data() {
            return [
                { tag: "dark", mode: ThemeState.Dark },
                { tag: "light", mode: ThemeState.Light }
            ]
        }

        function test_tabLabelsStandOffTheBar(data) {
            ThemeState.mode = data.mode
            var scene = createTemporaryObject(busyComponent, top)
            var label = findChild(scene.tabs, "tabLabel1")
            verify(Math.abs(label.color.hslLightness - (data.mode === ThemeState.Dark ? 0.1 : 1.0)) > 0.4,
                   "label lightness " + label.color.hslLightness)
            ThemeState.mode = ThemeState.Dark
        }

        // The own-live ring lies around the avatar, clear of its edge, and inside the button.
        function test_liveRingAroundTheAvatar() {
            var avatar = createTemporaryObject(avatarComponent, top)
            var ring = findChild(avatar, "liveRing")
            verify(ring)
            compare(ring.visible, false)
            avatar.selfLive = true
            compare(ring.visible, false) // nobody signed in
            avatar.user = { username: "sara", displayName: "Sara", avatarUrl: "" }
            compare(ring.visible, true)
            compare(ring.border.color, Qt.color("#E91916"))
            compare(ring.border.width, 2.5)
            verify(ring.width / 2 - ring.border.width > avatar.avatarRadius, "ring width " + ring.width)
            var button = findChild(avatar, "menuAvatarButton")
            verify(ring.width <= button.width && ring.height <= button.height)
            var centre = ring.mapToItem(button, ring.width / 2, ring.height / 2)
            compare(centre.x, button.width / 2)
            compare(centre.y, button.height / 2)
            avatar.selfLive = false
            compare(ring.visible, false)
        }

        function test_tabBarSwitchesTabs() {
            var scene = createTemporaryObject(sceneComponent, top)
            waitForRendering(scene)
            findChild(scene.tabs, "tabButton3").clicked()
            compare(ShellTabController.index, 3)
        }
    }
}
