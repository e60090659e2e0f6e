import QtQuick
import Zelvane.Core
import Zelvane.Design

// One bubble of the stories row: the avatar in its ring (blue for unseen stories and the own
// bubble, grey otherwise), the plus badge on the own bubble, and the label under it.
Item {
    id: bubble

    property string label: ""
    property string avatarName: ""
    property string avatarUrl: ""
    property bool highlighted: false
    property bool isAdd: false
    signal tapped()

    width: 72
    height: ring.height + 6 + caption.height
    readonly property bool blue: highlighted || isAdd

    Rectangle {
        id: ring
        objectName: "bubbleRing"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 2 * 28 + 2 * 2.5 + 4
        height: width
        radius: width / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: bubble.blue ? AppTheme.brand : "#8B93A7" }
            GradientStop { position: 1; color: bubble.blue ? "#4C8DFF" : "#5C6578" }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 5
            height: width
            radius: width / 2
            color: AppTheme.background
        }
        UserAvatar {
            anchors.centerIn: parent
            radius: 28
            imageUrl: bubble.avatarUrl
            name: bubble.avatarName
        }
        Rectangle {
            visible: bubble.isAdd
            width: 20
            height: 20
            radius: 10
            color: AppTheme.brand
            border.width: 2
            border.color: AppTheme.background
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            Text {
                anchors.centerIn: parent
                text: String.fromCodePoint(0x2B) // plus
                color: "white"
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 10
            }
        }
    }
    Text {
        id: caption
        anchors.top: ring.bottom
        anchors.topMargin: 6
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: bubble.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    TapHandler { onTapped: bubble.tapped() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
