import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// One button of a clip's rail: an icon, and under it a small count when there is one.
Item {
    id: root

    property string glyph
    property color color: "white"
    property string label: ""
    property string tooltip: ""
    signal tap()

    width: 48
    height: icon.height + (label !== "" ? count.height + 2 : 0)
    opacity: enabled ? 1 : 0.55

    Rectangle {
        id: icon
        width: 48
        height: 48
        radius: 24
        color: hover.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.25)
        Text {
            anchors.centerIn: parent
            text: root.glyph
            color: root.color
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 22
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        // Takes the click for itself, so the page under it does not pause.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: if (root.enabled) root.tap()
        }
        Controls.ToolTip.visible: root.tooltip !== "" && hover.hovered
        Controls.ToolTip.text: root.tooltip
        Controls.ToolTip.delay: 600
    }
    Text {
        id: count
        anchors.top: icon.bottom
        anchors.topMargin: 2
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        visible: root.label !== ""
        color: "white"
        font.family: AppTheme.fontFamily
        font.bold: true
        font.pixelSize: 12
    }
}
