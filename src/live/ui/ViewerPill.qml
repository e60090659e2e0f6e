import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// How many watch now: an eye and the count, as a plain integer without grouping.
Rectangle {
    id: root
    objectName: "viewerPill"

    property int count: 0

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.55)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.18)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: ZvGlyphs.eye
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 14
        }
        Text {
            objectName: "viewerCount"
            anchors.verticalCenter: parent.verticalCenter
            text: S.viewerCount(root.count)
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: 800
        }
    }
}
