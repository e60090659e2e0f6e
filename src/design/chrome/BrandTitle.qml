import QtQuick
import Zelvane.Core
import Zelvane.Design
// The brand mark: the logo tile and a title ("Zelvane" when none is given).
Row {
    id: root

    property string title: ""
    property bool compact: false
    readonly property real markSize: compact ? 22 : 28

    spacing: 10

    Item {
        width: root.markSize
        height: root.markSize
        anchors.verticalCenter: parent.verticalCenter

        // Shown when the logo can't be loaded.
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: AppTheme.brand
            visible: !logo.ready
            Text {
                anchors.centerIn: parent
                text: String.fromCodePoint(0xF26C) // tv
                color: "white"
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 12
            }
        }
        ZvRoundedImage {
            id: logo
            objectName: "brandLogo"
            anchors.fill: parent
            source: "qrc:/qt/qml/Zelvane/Design/assets/brand/logo.png"
            decodeWidth: 3 * root.markSize
            radius: 8
        }
    }

    Text {
        objectName: "brandText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.title.length > 0 ? root.title : "Zelvane"
        textFormat: Text.PlainText
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: root.compact ? 16 : 19
        font.weight: Font.Bold
        font.letterSpacing: -0.3
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
