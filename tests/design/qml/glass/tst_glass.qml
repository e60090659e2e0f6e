import QtQuick
import QtTest
import QtQuick.Controls
import Zelvane.Core
import Zelvane.Design
// The glass surfaces over a busy backdrop, in both themes and both directions. Each case saves a
// screenshot and checks what it shows: the backdrop blurred under the glass (where the effects switch
// allows it), untouched outside the rounded corners, and the border lighter than the fill.
Item {
    id: top
    width: 560
    height: 420

    Component {
        id: sceneComponent

        Item {
            id: scene
            width: 560
            height: 420
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias backdrop: backdrop
            property alias panel: panel
            property alias box: box
            property alias button: button
            property alias plainButton: plainButton
            property bool glassShown: true

            // Sharp black and white stripes everywhere, with colour and text over them: a blur can't hide.
            Item {
                id: backdrop
                anchors.fill: parent

                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.background
                }
                Row {
                    Repeater {
                        model: 140
                        Rectangle {
                            width: 4
                            height: 420
                            color: index % 2 ? "#000000" : "#FFFFFF"
                        }
                    }
                }
                Repeater {
                    model: ["#E53935", "#FDD835", "#43A047", "#1E88E5", "#8E24AA"]
                    Rectangle {
                        x: 30 + index * 105
                        y: 60 + (index % 2) * 150
                        width: 70
                        height: 70
                        radius: 35
                        color: modelData
                    }
                }
                Text {
                    x: 16
                    y: 130
                    text: "Zelvane زلوانه 2048"
                    color: "#FF5722"
                    font.pixelSize: 40
                    font.weight: Font.Bold
                }
            }

            GlassPanel {
                id: panel
                objectName: "panel"
                visible: scene.glassShown
                backdrop: backdrop
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 24
                width: 320
                height: 128
                radius: 18
                padding: 14

                Column {
                    spacing: 6
                    width: parent.width
                    Text {
                        width: parent.width
                        text: LocaleState.isPersian ? "پنل شیشه‌ای می‌درخشد" : "Glass panel"
                        color: AppTheme.text
                        font: AppTheme.titleFont
                    }
                    Text {
                        width: parent.width
                        text: "سلام Hello 😀 ۱۲۳"
                        color: AppTheme.muted
                        font: AppTheme.bodyFont
                    }
                }
            }

            ZvGlassBox {
                id: box
                objectName: "box"
                visible: scene.glassShown
                backdrop: backdrop
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 176
                width: 320
                height: 120
                radius: 16
                padding: 14

                Row {
                    spacing: 10
                    Repeater {
                        model: LocaleState.isPersian ? ["همه", "دنبال‌شده‌ها", "زنده"] : ["All", "Following", "Live"]
                        Text {
                            text: modelData
                            color: AppTheme.text
                            font: AppTheme.bodyFont
                        }
                    }
                }
            }

            Row {
                visible: scene.glassShown
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 320
                spacing: 14

                GlassIconButton {
                    id: button
                    icon: "\uf04b" // play
                    tooltip: "Play"
                }
                GlassIconButton {
                    id: plainButton
                    icon: "\uf004" // heart
                }
                GlassIconButton {
                    icon: "\uf16d" // instagram
                    iconFamily: AppTheme.brandIconFamily
                    iconWeight: Font.Normal
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "GlassSurfaces"
        when: windowShown

        property var scene: null

        function init() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
            GlassStyleState.intensity = 0.4
            scene = createTemporaryObject(sceneComponent, top)
            verify(scene)
        }

        function cleanupTestCase() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
            GlassStyleState.intensity = 0.4
        }

        function grab() {
            waitForRendering(scene)
            return grabImage(scene)
        }

        function luminance(image, x, y) {
            return 0.299 * image.red(x, y) + 0.587 * image.green(x, y) + 0.114 * image.blue(x, y)
        }

        // The largest step between neighbouring pixels along a row, in 8-bit luminance.
        function roughness(image, y, fromX, toX) {
            let most = 0
            for (let x = fromX; x < toX; ++x)
                most = Math.max(most, Math.abs(luminance(image, x + 1, y) - luminance(image, x, y)))
            return most
        }

        function test_looks_data() {
            return [
                { tag: "dark-ltr", mode: ThemeState.Dark, persian: false },
                { tag: "dark-rtl", mode: ThemeState.Dark, persian: true },
                { tag: "light-ltr", mode: ThemeState.Light, persian: false },
                { tag: "light-rtl", mode: ThemeState.Light, persian: true },
            ]
        }

        function test_looks(data) {
            ThemeState.mode = data.mode
            LocaleState.isPersian = data.persian
            compare(AppTheme.isDark, data.mode === ThemeState.Dark)
            compare(scene.panel.dark, AppTheme.isDark)

            // Right to left puts the glass at the other side.
            const ratio = Screen.devicePixelRatio
            const panelX = data.persian ? scene.width - 24 - scene.panel.width : 24
            compare(scene.panel.x, panelX)
            verify(data.persian ? scene.button.mapToItem(scene, 0, 0).x > scene.width / 2
                                : scene.button.mapToItem(scene, 0, 0).x < scene.width / 2)

            const blurs = ratio >= 2 && !ZvFx.animationsDisabled
            compare(scene.panel.blurring, blurs)
            compare(scene.box.blurring, blurs)

            const shot = grab()
            shot.save(screenshotDir + "/glass_" + data.tag + "_dpr" + ratio + ".png")
            scene.glassShown = false
            const bare = grab()
            scene.glassShown = true
            const s = shot.width / scene.width

            for (const surface of [scene.panel, scene.box]) {
                const left = Math.round(surface.x * s)
                const topY = Math.round(surface.y * s)
                const w = Math.round(surface.width * s)
                const h = Math.round(surface.height * s)
                // A clear row near the bottom of the surface, below its content.
                const row = topY + h - Math.round(12 * s)
                const inside = roughness(shot, row, left + Math.round(30 * s), left + w - Math.round(30 * s))
                const outside = roughness(shot, row, 0, Math.min(left, shot.width - left - w) - 2)
                verify(outside > 150, "the backdrop is sharp outside the glass: " + outside)
                if (blurs)
                    verify(inside < 16, surface.objectName + " blurs what is behind it: " + inside)
                else
                    verify(inside > 40, surface.objectName + " shows the backdrop unblurred: " + inside)

                // Outside the rounded corner the backdrop is untouched; inside, the glass changes it.
                compare(shot.pixel(left + 1, topY + 1), bare.pixel(left + 1, topY + 1))
                compare(shot.pixel(left + w - 2, topY + h - 2), bare.pixel(left + w - 2, topY + h - 2))

                // The border, along the middle of the top edge, is lighter than the fill just below it.
                const mid = left + Math.round(w / 2)
                const edge = luminance(shot, mid, topY + 1)
                const below = luminance(shot, mid, topY + Math.round(5 * s))
                if (blurs)
                    verify(edge > below + 3, surface.objectName + " border shows: " + edge + " vs " + below)
            }
        }

        function test_intensityRebuildsTheLook() {
            GlassStyleState.intensity = 0
            compare(scene.panel.look.blurSigma, 10)
            compare(scene.box.look.blurSigma, 10)
            GlassStyleState.intensity = 1
            compare(scene.panel.look.blurSigma, 18)
            compare(scene.box.look.blurSigma, 20)
            ThemeState.mode = ThemeState.Light
            fuzzyCompare(scene.panel.look.border.a, 0.45, 0.001)
            ThemeState.mode = ThemeState.Dark
            fuzzyCompare(scene.panel.look.border.a, 0.26, 0.001)
        }

        function test_panelOpacityIsHeldToItsRange() {
            scene.panel.fillOpacity = 0.1
            fuzzyCompare(scene.panel.look.fillOpacity, GlassLooks.panel(0.4, true, 0.2).fillOpacity, 1e-6)
            scene.panel.fillOpacity = 1.5
            fuzzyCompare(scene.panel.look.fillOpacity, GlassLooks.panel(0.4, true, 1.0).fillOpacity, 1e-6)
        }

        function test_iconButton() {
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", testCase)
            spy.target = scene.button
            spy.signalName = "tap"
            waitForRendering(scene)

            mouseClick(scene.button)
            compare(spy.count, 1)
            // The corner of its square lies outside the circle: no tap there.
            mouseClick(scene.button, 2, 2)
            compare(spy.count, 1)

            mouseMove(scene.plainButton)
            verify(scene.plainButton.hovered)
            verify(!scene.plainButton.ToolTip.visible)
            mouseMove(scene.button)
            verify(scene.button.hovered)
            verify(scene.button.ToolTip.visible)
            compare(scene.button.ToolTip.text, "Play")

            ThemeState.mode = ThemeState.Light
            compare(scene.plainButton.look.fill, Qt.rgba(0, 0, 0, 0.28))
            ThemeState.mode = ThemeState.Dark
            compare(scene.plainButton.look.fill, Qt.rgba(1, 1, 1, 0.12))
        }
    }
}
