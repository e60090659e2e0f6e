pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The chat settings dialog: text size, text colour, message times and the moderation buttons, with
// a preview that follows every change. Changes apply (and are kept) at once.
ZvGlassDialog {
    id: dialog
    objectName: "chatPrefsDialog"

    width: parent ? Math.min(440, parent.width - 32) : 440
    // The header, the gap under it, the settings and the bottom margin.
    height: parent ? Math.min(scroller.y + panelColumn.implicitHeight + 14, parent.height * 0.88) : 400

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }

    Item {
        id: header
        x: 14
        y: 10
        width: parent.width - 28
        height: 40
        Text {
            id: headerIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: String.fromCodePoint(0xF27A) // message
            textFormat: Text.PlainText
            color: AppTheme.dark.accent
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 20
        }
        Text {
            objectName: "chatPrefsTitle"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: headerIcon.right
            anchors.leftMargin: 10
            text: S.chatSettings
            textFormat: Text.PlainText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
        ZvIconButton {
            objectName: "chatPrefsClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: ZvGlyphs.xmark
            glyphSize: 20
            onClicked: dialog.close()
        }
    }

    Flickable {
        id: scroller
        objectName: "chatPrefsScroller"
        x: 14
        y: header.y + header.height + 4
        width: parent.width - 28
        height: parent.height - y - 14
        clip: true
        contentWidth: width
        contentHeight: panelColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        ChatPrefsPanel {
            id: panelColumn
            width: scroller.width
        }
    }
}
