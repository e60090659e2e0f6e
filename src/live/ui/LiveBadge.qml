import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The red "LIVE" mark of the player overlay; the same in both languages.
Rectangle {
    objectName: "liveBadge"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 4
    color: AppTheme.live

    Text {
        id: label
        anchors.centerIn: parent
        text: S.liveBadge
        textFormat: Text.PlainText
        color: "white"
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: 800
    }
}
