pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// The pull-to-refresh mark under the app bar: it follows how far `view` is `pulled` and turns to its
// full circle at `pullToReload`, where a release reloads.
Rectangle {
    id: root
    objectName: "pullIndicator"

    required property Flickable view
    required property real pulled
    required property real pullToReload
    property real topOffset: 0
    readonly property real progress: Math.min(1, pulled / pullToReload)
    readonly property bool armed: pulled >= pullToReload

    visible: view.visible && pulled > 1
    z: 1
    width: 40
    height: 40
    radius: 20
    anchors.horizontalCenter: parent.horizontalCenter
    y: topOffset + Math.min(pulled, pullToReload) / 2 - 8
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.divider
    opacity: 0.3 + 0.7 * progress
    Text {
        anchors.centerIn: parent
        text: String.fromCodePoint(0xF2F9) // rotate-right
        rotation: 270 * root.progress
        color: root.armed ? AppTheme.focusedOutline : AppTheme.muted
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: 18
    }
}
