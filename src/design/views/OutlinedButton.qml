pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// An outlined stadium button with an optional glyph.
Controls.Button {
    id: ob
    property string glyph: ""
    property color ink: AppTheme.text
    implicitHeight: 44
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    background: Rectangle {
        radius: height / 2
        color: ob.down ? Qt.rgba(ob.ink.r, ob.ink.g, ob.ink.b, 0.12) : ob.hovered ? Qt.rgba(ob.ink.r, ob.ink.g, ob.ink.b, 0.06) : "transparent"
        border.width: AppTheme.metrics.outlinedButtonBorderWidth
        border.color: AppTheme.outlinedButtonBorder
        opacity: ob.enabled ? 1 : 0.5
    }
    // Sized by its one row (no id in it: the control defers its content item).
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 8
            Text {
                visible: ob.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: ob.glyph
                color: ob.ink
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 15
            }
            Text {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: ob.text
                textFormat: Text.PlainText
                color: ob.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.metrics.buttonLabelSize
                font.weight: AppTheme.metrics.buttonLabelWeight
            }
        }
    }
}
