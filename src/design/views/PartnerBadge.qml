import QtQuick
import Zelvane.Core
import Zelvane.Design
// The verified seal: a rounded seal with a tick, blue unless told otherwise.
Item {
    id: root

    property real size: 15
    property color color: "#3B82F6"

    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.centerIn: parent
        text: ZvGlyphs.certificate
        textFormat: Text.PlainText
        color: root.color
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: root.size
    }
    Text {
        anchors.centerIn: parent
        text: ZvGlyphs.check
        textFormat: Text.PlainText
        color: "white"
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: root.size * 0.5
    }
}
