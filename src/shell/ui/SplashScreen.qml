pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Zelvane.Core
import Zelvane.Design
import Zelvane
// The first page: the brand with a live pulse for a fixed time, then `done`. It waits for nothing
// the root loads behind it.
Item {
    id: splash
    objectName: "splashScreen"

    property int duration: 1100
    signal done()

    // Animation phases, each running 0 → 1 and starting over.
    property real pulse
    property real spin

    NumberAnimation on pulse { from: 0; to: 1; duration: 1600; loops: Animation.Infinite; running: true }
    NumberAnimation on spin { from: 0; to: 1; duration: 9000; loops: Animation.Infinite; running: true }

    // Destroyed with the page, so a splash removed early never reports.
    Timer {
        interval: splash.duration
        running: true
        onTriggered: splash.done()
    }

    SplashBackdrop {
        anchors.fill: parent
        dark: ThemeState.isDark
    }

    component GlowOrb: Shape {
        id: orb
        property color glow
        property real strength
        width: 140
        height: width
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: orb.width / 2
                centerY: orb.height / 2
                centerRadius: orb.width / 2
                focalX: orb.width / 2; focalY: orb.height / 2
                GradientStop { position: 0; color: Qt.rgba(orb.glow.r, orb.glow.g, orb.glow.b, orb.strength) }
                GradientStop { position: 1; color: Qt.rgba(orb.glow.r, orb.glow.g, orb.glow.b, 0) }
            }
            PathAngleArc {
                centerX: orb.width / 2; centerY: orb.height / 2
                radiusX: orb.width / 2; radiusY: orb.height / 2
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    // The orbs sit on physical sides: they are light, not layout.
    GlowOrb {
        width: 140
        glow: AppTheme.dark.accent
        strength: 0.18
        y: 80
        x: splash.width - width + 30
    }
    GlowOrb {
        width: 180
        glow: AppTheme.brand
        strength: 0.22
        x: -40
        y: splash.height - 120 - height
    }

    Column {
        anchors.centerIn: parent

        Item {
            id: pulseArea
            objectName: "splashPulse"
            width: 168
            height: 168
            anchors.horizontalCenter: parent.horizontalCenter

            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property real t: (0.28 * index + splash.pulse) % 1
                    readonly property real r: 48 + 42 * t
                    readonly property color tone: Qt.tint(AppTheme.brand, Qt.rgba(AppTheme.dark.accent.r, AppTheme.dark.accent.g, AppTheme.dark.accent.b, index / 3))
                    x: pulseArea.width / 2 - r
                    y: pulseArea.height / 2 - r
                    width: 2 * r
                    height: 2 * r
                    radius: r
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55 * (1 - t))
                }
            }

            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    readonly property real a: index * Math.PI / 3 + 2 * Math.PI * splash.spin
                    readonly property real r: index % 2 === 0 ? 2.4 : 1.6
                    x: pulseArea.width / 2 + 62 * Math.cos(a) - r
                    y: pulseArea.height / 2 + 62 * Math.sin(a) - r
                    width: 2 * r
                    height: 2 * r
                    radius: r
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }

            Item {
                id: tile
                width: 88
                height: 88
                anchors.centerIn: parent

                GE.RectangularGlow {
                    anchors.fill: logoClip
                    glowRadius: 14
                    spread: 0.1
                    cornerRadius: 22 + glowRadius
                    color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.45)
                }
                Rectangle {
                    id: logoClip
                    anchors.fill: parent
                    radius: 22
                    color: AppTheme.brand
                    ZvRoundedImage {
                        anchors.fill: parent
                        source: "qrc:/qt/qml/Zelvane/Design/assets/brand/logo.png"
                        decodeWidth: 264
                        radius: 22
                    }
                }
            }
        }

        Item { width: 1; height: 22 }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelvane"
            color: "white"
            font.pointSize: 36
            font.weight: Font.Black
            font.letterSpacing: -0.9
        }

        Item { width: 1; height: 14 }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Go live. Stay close."
            color: Qt.rgba(1, 1, 1, 0.72)
            font.pointSize: 14
            font.weight: Font.Medium
        }

        Item { width: 1; height: 36 }

        // Indeterminate progress: a segment sweeping along a faint track.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.12)
            clip: true
            Rectangle {
                id: sweep
                width: 60
                height: parent.height
                radius: 1.5
                color: "white"
                NumberAnimation on x { from: -60; to: 150; duration: 1100; loops: Animation.Infinite; running: true }
            }
        }
    }
}
