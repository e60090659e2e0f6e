import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The channel under the player: avatar, name with its marks, and the stream's title and category.
Item {
    id: root
    objectName: "liveChannelHeader"

    property var preview

    implicitHeight: 76
    height: implicitHeight

    UserAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        radius: 22
        name: root.preview ? root.preview.name : ""
        imageUrl: root.preview ? root.preview.avatarUrl : ""
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Row {
            spacing: 6
            width: parent.width
            Text {
                objectName: "liveChannelName"
                width: Math.min(implicitWidth, parent.width - 24)
                text: root.preview ? root.preview.name : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: 800
            }
            VerifiedTick {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.preview ? root.preview.isPartner : false
                partner: true
            }
        }
        Text {
            objectName: "liveTitle"
            width: parent.width
            text: root.preview ? root.preview.title + (root.preview.category.length > 0 ? "  ·  " + root.preview.category : "") : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
