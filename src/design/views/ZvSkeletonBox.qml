import QtQuick
import Zelvane.Core
import Zelvane.Design
// A grey block that pulses slowly while its content loads. Give it a width (or anchor it to fill the
// available width), a height and a radius. Each block runs its own pulse from the moment it shows,
// so blocks made at different moments pulse out of step; a new block starts at the dim end.
Rectangle {
    id: root

    // 0.35..0.72, eased in and out over 1100 ms each way.
    property real pulse: minPulse
    readonly property real minPulse: 0.35
    readonly property real maxPulse: 0.72
    readonly property alias pulsing: pulseAnimation.running
    readonly property bool dark: AppTheme.isDark
    // White blocks in the dark theme, black in the light one, both faint.
    readonly property real fillOpacity: pulse * (dark ? 0.14 : 0.08)

    color: dark ? Qt.rgba(1, 1, 1, fillOpacity) : Qt.rgba(0, 0, 0, fillOpacity)
    border.width: 1
    border.color: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)

    SequentialAnimation on pulse {
        id: pulseAnimation
        loops: Animation.Infinite
        // Only while it shows: a hidden block that pulsed on would redraw the window for ever.
        running: root.visible

        NumberAnimation {
            from: root.minPulse
            to: root.maxPulse
            duration: 1100
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            from: root.maxPulse
            to: root.minPulse
            duration: 1100
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }
}
