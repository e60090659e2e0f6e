import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane
// The tab bar drawn as the software renderer draws it (no shaders, no blur) over a busy page: the
// tabs' grey icons and labels read against its fill at 4.5:1 or more, in both themes.
Item {
    id: top
    width: 480
    height: 300

    Component {
        id: sceneComponent
        Item {
            width: 480
            height: 300
            property alias bar: bar
            Item {
                id: page
                anchors.fill: parent
                Rectangle { anchors.fill: parent; color: AppTheme.background }
                Column {
                    Repeater {
                        model: 30
                        Rectangle {
                            width: 480
                            height: 10
                            color: ["#E53935", "#FFFFFF", "#1E88E5", "#000000", "#FDD835"][index % 5]
                        }
                    }
                }
            }
            ShellTabBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: implicitHeight
                backdrop: page
            }
        }
    }

    TestCase {
        name: "TabBar"
        when: windowShown

        function luminance(c) {
            function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        function contrast(a, b) {
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }
        function cleanup() {
            ThemeState.mode = ThemeState.Dark
        }

        function test_readableOnTheSoftwareRenderer_data() {
            return [ { tag: "dark", mode: ThemeState.Dark }, { tag: "light", mode: ThemeState.Light } ]
        }
        function test_readableOnTheSoftwareRenderer(data) {
            ThemeState.mode = data.mode
            const scene = createTemporaryObject(sceneComponent, top)
            const pill = findChild(scene.bar, "tabBarPill")
            pill.software = true
            verify(!pill.blurring)
            waitForRendering(scene)
            const shot = grabImage(scene)
            shot.save(screenshotDir + "/tabbar_software_" + data.tag + ".png")
            const k = shot.width / scene.width
            const grey = luminance(Qt.color(AppTheme.muted))
            // Between the second and the third tab, at the icons' height and the labels'.
            const label = findChild(scene.bar, "tabLabel1")
            const icon = label.mapToItem(scene, label.width, -14)
            const text = label.mapToItem(scene, label.width, label.height / 2)
            for (const p of [icon, text, pill.mapToItem(scene, pill.width / 2, 3)]) {
                const ratio = contrast(grey, luminance(shot.pixel(Math.round(p.x * k), Math.round(p.y * k))))
                verify(ratio >= 4.5, "contrast " + ratio.toFixed(2) + " at " + p)
            }
        }
    }
}
