import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design

// A white icon with its caption under it, beside the shutter.
Controls.AbstractButton {
    id: root
    property string glyph: ""
    property string label: ""
    implicitWidth: 72
    implicitHeight: 56
    contentItem: Column {
        spacing: 4
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.glyph
            color: "white"
            opacity: root.enabled ? 1 : 0.4
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 30
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            textFormat: Text.PlainText
            color: "white"
            opacity: root.enabled ? 0.85 : 0.4
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
    background: Item {}
}
