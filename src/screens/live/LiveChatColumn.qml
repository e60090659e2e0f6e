import QtQuick
import Zelvane

// The chat's place on the live screen. Until the chat joins the app it only says it is warming up.
Item {
    id: root

    property bool showDivider: true

    Rectangle {
        visible: root.showDivider
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: S.chatWarming
        textFormat: Text.PlainText
        color: "#ADADB8"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
}
