pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The buttons of the moderation sheets: filled, tonal (a tint of its colour) or outlined, with an
// optional glyph before the label.
Controls.AbstractButton {
    id: root

    property string kind: "filled" // "filled", "tonal" or "outlined"
    property color tone: AppTheme.brand
    property string glyph: ""

    implicitHeight: 38
    implicitWidth: Math.max(38, label.implicitWidth + (glyph !== "" ? 24 : 0) + 28)
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Keys.onReturnPressed: if (enabled) root.clicked()

    background: Rectangle {
        radius: 12
        color: root.kind === "filled" ? root.tone
             : root.kind === "tonal" ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, root.hovered ? 0.28 : 0.18)
             : (root.hovered ? Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.06) : "transparent")
        border.width: root.kind === "outlined" ? 1 : 0
        border.color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.25)
        ZvFocusRing { shown: root.visualFocus; radius: 12 }
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8
            Text {
                visible: root.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.glyph
                textFormat: Text.PlainText
                color: label.color
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 14
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                color: root.kind === "filled" ? "white" : root.kind === "tonal" ? (AppTheme.isDark ? Qt.lighter(root.tone, 1.5) : root.tone) : AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }
    }
}
