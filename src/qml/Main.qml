import QtQuick
import Zelvane

// The app view. Until the splash screen and the shell arrive it shows the brand on a plain screen.
Item {
    id: root
    objectName: "appView"

    Rectangle {
        anchors.fill: parent
        color: "#0E0E10"
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            objectName: "brandTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zelvane"
            color: "#FFFFFF"
            font.pixelSize: 44
            font.weight: Font.Bold
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 4
            radius: 2
            color: "#1E56F5"
        }
    }
}
