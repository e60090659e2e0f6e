import QtQuick
import Zelvane.Core
import Zelvane.Design
// The version line at the foot of the menu, the profile and the settings.
Item {
    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 36

    Text {
        id: label
        objectName: "versionFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        y: 24
        horizontalAlignment: Text.AlignHCenter
        text: "Zelvane App - V " + ZvWidgets.appVersion
        color: AppTheme.muted
        opacity: 0.75
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        font.letterSpacing: 0.2
    }
}
