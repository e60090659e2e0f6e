import QtQuick
import Zelvane.Core
import Zelvane.Design
// One chip of the category strip: the category's picture (or an icon), its name and, when above 0,
// how many channels are live in it. The selected chip stands on glass.
Item {
    id: chip
    objectName: "categoryChip"

    property string label: ""
    property bool selected: false
    property string imageUrl: ""
    property int count: 0
    property string icon: String.fromCodePoint(0xF11B) // gamepad
    signal tapped()

    width: 76
    height: 108
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Keys.onReturnPressed: chip.tapped()
    Keys.onSpacePressed: chip.tapped()

    ZvGlassBox {
        anchors.fill: parent
        visible: chip.selected
        radius: 14
    }
    ZvFocusRing { shown: chip.activeFocus; radius: 14 }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: parent.width - 8
        spacing: 6

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: AppTheme.pictureHolder
                visible: !picture.ready
                Text {
                    anchors.centerIn: parent
                    text: chip.icon
                    color: AppTheme.dark.muted
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 24
                }
            }
            ZvRoundedImage {
                id: picture
                anchors.fill: parent
                radius: 12
                url: chip.imageUrl
                visible: ready
            }
        }
        Text {
            width: parent.width
            text: chip.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            color: chip.selected ? AppTheme.dark.accent : AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.weight: chip.selected ? Font.ExtraBold : Font.DemiBold
        }
        Text {
            objectName: "categoryCount"
            width: parent.width
            visible: chip.count > 0
            text: chip.count.toString()
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 10
        }
    }

    TapHandler {
        onTapped: chip.tapped()
    }
}
