import QtQuick
import QtQuick.Controls.Basic as T
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// Under the chat: the message being answered, then the frosted bar with the text field and the send
// button. The field stays editable when signed out; sending then asks to sign in and keeps the text.
Column {
    id: root

    required property LiveChatModel chat
    property Item backdrop: null
    readonly property alias field: field

    spacing: 6

    Item {
        objectName: "liveReplyBanner"
        visible: root.chat.hasReplyTarget
        width: parent.width
        height: visible ? replyColumn.implicitHeight + 8 : 0

        Column {
            id: replyColumn
            x: 8
            width: parent.width - 16 - 28
            Text {
                width: parent.width
                text: S.replyingTo(root.chat.replyTarget.name)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: "#5280FF"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
            Text {
                width: parent.width
                text: root.chat.replyTarget.message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }
        ZvIconButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: ZvGlyphs.xmark
            glyphSize: 14
            onClicked: root.chat.clearReplyTarget()
        }
    }

    GlassPanel {
        id: bar
        width: parent.width
        height: Math.max(48, field.height + 10)
        radius: 22
        fillOpacity: 0.55
        backdrop: root.backdrop
        padding: 0

        T.TextArea {
            id: field
            objectName: "liveChatField"
            x: 16
            y: (bar.height - height) / 2
            width: bar.width - 16 - sendButton.width - emojiButton.width - prefsButton.width - 14
            height: Math.min(implicitHeight, 3 * font.pixelSize * 1.45 + topPadding + bottomPadding)
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: AuthState.signedIn ? S.sendMessage : S.signInToChat
            placeholderTextColor: AppTheme.muted
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            background: null
            horizontalAlignment: TextEdit.AlignLeft
            // Enter sends; Shift+Enter breaks the line.
            Keys.onReturnPressed: (event) => {
                if (event.modifiers & Qt.ShiftModifier)
                    event.accepted = false
                else
                    root.send()
            }
            Keys.onEnterPressed: root.send()
            // Whether the viewer ever placed the cursor: a pick without it goes at the end.
            property bool placed: false
            onActiveFocusChanged: if (activeFocus) placed = true
        }

        // The viewer's chat settings.
        ZvIconButton {
            id: prefsButton
            objectName: "liveChatPrefs"
            anchors.right: emojiButton.left
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            glyph: String.fromCodePoint(0xF013) // gear
            glyphSize: 15
            foreground: AppTheme.muted
            T.ToolTip.visible: hovered
            T.ToolTip.text: S.chatSettings
            onClicked: prefsDialog.open()
        }

        T.AbstractButton {
            id: emojiButton
            objectName: "liveChatEmoji"
            anchors.right: sendButton.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            hoverEnabled: true
            enabled: !root.chat.emojiLoading
            T.ToolTip.visible: hovered
            T.ToolTip.text: S.emojiTab
            onClicked: root.chat.openEmojiPicker()
            background: Rectangle { radius: width / 2; color: AppTheme.text; opacity: emojiButton.hovered ? 0.07 : 0 }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !root.chat.emojiLoading
                    text: String.fromCodePoint(0xF118) // face-smile
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 17
                }
                T.BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.chat.emojiLoading
                    running: visible
                    width: 20
                    height: 20
                }
            }
        }

        T.AbstractButton {
            id: sendButton
            objectName: "liveChatSend"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            enabled: !root.chat.sendingChat
            onClicked: root.send()
            background: Rectangle {
                radius: width / 2
                color: "#1E56F5"
            }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !root.chat.sendingChat
                    text: String.fromCodePoint(0xF1D8) // paper plane
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 15
                }
                T.BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.chat.sendingChat
                    running: visible
                    width: 22
                    height: 22
                }
            }
        }
    }

    // Both over the whole window, not the input.
    EmojiPickerSheet {
        id: picker
        parent: root.Window.contentItem
        chat: root.chat
        backdrop: root.backdrop
        onPicked: (text) => root.insertPick(text)
        onClosed: root.chat.emojiPickerClosed()
    }
    ChatPrefsDialog {
        id: prefsDialog
        parent: root.Window.contentItem
        backdrop: root.backdrop
    }
    Connections {
        target: root.chat
        function onEmojiPickerReady() { picker.open() }
    }

    // A pick replaces the selection, or goes at the cursor; at the end when the cursor was never placed.
    function insertPick(text) {
        let start = field.selectionStart
        let end = field.selectionEnd
        if (!field.placed && start === end)
            start = end = field.length
        field.remove(start, end)
        field.insert(start, text)
        field.cursorPosition = start + text.length
    }

    function send() {
        if (root.chat.sendChat(field.text))
            field.clear()
    }
}
