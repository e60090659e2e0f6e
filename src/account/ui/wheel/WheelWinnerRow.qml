import QtQuick
import Zelvane.Design
// One recent winner: avatar, name and prize, and when it was won.
Item {
    id: row

    // {user, name, prizeLabel, time, avatarUrl}
    property var winner: ({})

    implicitHeight: 52
    height: implicitHeight

    UserAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        radius: 16
        imageUrl: row.winner.avatarUrl
        name: row.winner.name
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: time.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "wheelWinnerName"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: row.winner.user
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Text {
            objectName: "wheelWinnerPrize"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: row.winner.prizeLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
    Text {
        id: time
        objectName: "wheelWinnerTime"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.winner.time
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
    }
}
