import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// Under the chat: the message being answered, then the frosted bar with the cheer bolt, the text field
// and the send button. The field stays editable when signed out; sending then asks to sign in and
// keeps the text.
Column {
    id: root

    required property LiveChatComposer composer
    // The emoji picker's catalogue.
    required property EmojiCatalogue emojis
    property Item backdrop: null
    // The colours of what the input stands on (see the chat column).
    property themePalette colours: AppTheme.palette
    // The moderator's side: whether the slash palette is offered, and the gear opening the mod tools.
    property ChatModerator moderator: null
    readonly property alias field: field

    // Whether the bar starts with the cheer bolt: only where a screen opens the cheer sheet.
    property bool cheerShown: false

    // The gear of a viewer who may moderate: the screen opens the mod tools.
    signal modToolsRequested()
    // The bolt: the screen opens the cheer sheet (signing in first when needed).
    signal cheerRequested()
    // Escape in a field holding text: the screen takes the keys back (the text stays).
    signal escaped()

    spacing: 6

    Item {
        objectName: "liveReplyBanner"
        visible: root.composer.hasReplyTarget
        width: parent.width
        height: visible ? replyColumn.implicitHeight + 8 : 0

        Column {
            id: replyColumn
            x: 8
            width: parent.width - 16 - 28
            Text {
                width: parent.width
                text: S.replyingTo(root.composer.replyTarget.name)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.dark.accent
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
            Text {
                width: parent.width
                text: root.composer.replyTarget.message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.colours.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }
        ZvIconButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: ZvGlyphs.xmark
            glyphSize: 14
            onClicked: root.composer.clearReplyTarget()
        }
    }

    // Matching commands while a moderator types one; a pick completes the input, Enter sends it.
    // Made when the first match shows, then kept. The rows are of the line this field holds.
    Loader {
        id: paletteSlot
        readonly property var rows: root.composer.slashSuggestions
        visible: rows.length > 0 && root.composer.paletteLine === field.text
        active: visible || item !== null
        width: parent.width
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: GlassPanel {
            id: palette
            objectName: "liveSlashPalette"
            readonly property var rows: paletteSlot.rows
            width: paletteSlot.width
            height: Math.min(180, paletteColumn.implicitHeight + 12)
            radius: 14
            fillOpacity: 0.55
            backdrop: root.backdrop
            padding: 0
            Flickable {
                id: paletteFlick
                x: 0
                y: 6
                width: parent.width
                height: parent.height - 12
                contentHeight: paletteColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Controls.ScrollBar.vertical: Controls.ScrollBar {}
                function show(row) {
                    if (row.y < contentY)
                        contentY = row.y
                    else if (row.y + row.height > contentY + height)
                        contentY = row.y + row.height - height
                }
                Column {
                    id: paletteColumn
                    width: parent.width
                    // From the reading direction's start: the right in Persian.
                    Text {
                        objectName: "slashHeading"
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        text: S.slashCommands
                        textFormat: Text.PlainText
                        color: root.colours.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.bold: true
                    }
                    Repeater {
                        model: root.composer.slashRows
                        Controls.ItemDelegate {
                            id: slashRow
                            required property var modelData
                            required property int index
                            objectName: "slashRow_" + modelData.command
                            width: paletteColumn.width
                            padding: 4
                            leftPadding: 12
                            rightPadding: 12
                            // The keyboard's row, kept in view.
                            highlighted: index === root.composer.paletteIndex
                            onHighlightedChanged: if (highlighted) paletteFlick.show(slashRow)
                            onClicked: root.takeCommand(modelData.command)
                            background: Rectangle {
                                color: root.colours.text
                                opacity: slashRow.highlighted ? 0.1 : slashRow.hovered ? 0.06 : 0
                            }
                            contentItem: Column {
                                Text {
                                    objectName: "slashCommand"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: slashRow.modelData.command
                                    textFormat: Text.PlainText
                                    color: AppTheme.dark.accent
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: slashRow.modelData.description
                                    textFormat: Text.PlainText
                                    color: root.colours.muted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    GlassPanel {
        id: bar
        width: parent.width
        height: Math.max(48, field.height + 10)
        radius: 22
        fillOpacity: 0.55
        backdrop: root.backdrop
        padding: 0

        // Cheering the streamer with Zelo.
        ZvIconButton {
            id: cheerButton
            objectName: "liveChatCheer"
            visible: root.cheerShown
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            glyph: String.fromCodePoint(0xF0E7) // bolt
            glyphSize: 16
            foreground: "#4C8DFF"
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.text: S.zeloCheerTitle
            onClicked: root.cheerRequested()
        }

        Controls.TextArea {
            id: field
            objectName: "liveChatField"
            // On the reading side of the language, clear of the buttons (anchors follow the mirroring).
            readonly property real leading: cheerButton.visible ? cheerButton.width + 8 : 16
            anchors.left: parent.left
            anchors.leftMargin: leading
            y: (bar.height - height) / 2
            width: bar.width - leading - sendButton.width - emojiButton.width - prefsButton.width - 14
            height: Math.min(implicitHeight, 3 * font.pixelSize * 1.45 + topPadding + bottomPadding)
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: AuthState.signedIn ? S.sendMessage : S.signInToChat
            placeholderTextColor: root.colours.muted
            color: root.colours.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            background: null
            horizontalAlignment: TextEdit.AlignLeft
            // Enter sends, or completes the command the palette's row holds; Shift+Enter breaks the
            // line. The arrows move through the palette while it shows.
            Keys.onReturnPressed: (event) => {
                if (event.modifiers & Qt.ShiftModifier)
                    event.accepted = false
                else
                    root.enter()
            }
            Keys.onEnterPressed: root.enter()
            Keys.onUpPressed: (event) => {
                if (paletteSlot.visible)
                    root.composer.movePalette(-1)
                else
                    event.accepted = false
            }
            Keys.onDownPressed: (event) => {
                if (paletteSlot.visible)
                    root.composer.movePalette(1)
                else
                    event.accepted = false
            }
            // Tab completes the command of the palette's row, as Enter does; without the palette it
            // moves the focus on.
            Keys.onTabPressed: (event) => {
                const command = paletteSlot.visible ? root.composer.completionFor(field.text) : ""
                if (command !== "")
                    root.takeCommand(command)
                else
                    event.accepted = false
            }
            // Escape closes the innermost thing: the palette first, then the field gives the keys back
            // to the screen with its text kept. Only an empty field lets the screen have it at once.
            Keys.onEscapePressed: (event) => {
                if (paletteSlot.visible)
                    root.composer.closePalette()
                else if (field.length > 0)
                    root.escaped()
                else
                    event.accepted = false
            }
            // Whether the viewer ever placed the cursor: a pick without it goes at the end.
            property bool placed: false
            onActiveFocusChanged: if (activeFocus) placed = true
            onTextChanged: root.composer.inputChanged(text, root.moderator !== null && root.moderator.canShowSlashPalette)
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
            foreground: root.colours.muted
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.text: S.chatSettings
            onClicked: {
                if (root.moderator && root.moderator.canModerate)
                    root.modToolsRequested()
                else
                    root.made(prefsDialog).open()
            }
        }

        Controls.AbstractButton {
            id: emojiButton
            objectName: "liveChatEmoji"
            anchors.right: sendButton.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            hoverEnabled: true
            enabled: !root.emojis.loading
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.text: S.emojiTab
            onClicked: {
                root.pickerAsked = true
                root.emojis.openPicker()
            }
            background: Rectangle { radius: width / 2; color: root.colours.text; opacity: emojiButton.hovered ? 0.07 : 0 }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !root.emojis.loading
                    text: String.fromCodePoint(0xF118) // face-smile
                    textFormat: Text.PlainText
                    color: root.colours.muted
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 17
                }
                ZvSpinner {
                    anchors.centerIn: parent
                    visible: root.emojis.loading
                    running: visible
                    width: 20
                    height: 20
                }
            }
        }

        Controls.AbstractButton {
            id: sendButton
            objectName: "liveChatSend"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            enabled: !root.composer.sendingChat
            onClicked: root.send()
            background: Rectangle {
                radius: width / 2
                color: AppTheme.brand
            }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !root.composer.sendingChat
                    text: String.fromCodePoint(0xF1D8) // paper plane
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 15
                }
                ZvSpinner {
                    anchors.centerIn: parent
                    visible: root.composer.sendingChat
                    running: visible
                    width: 22
                    height: 22
                }
            }
        }
    }

    // Both over the whole window, not the input; made the first time they open.
    Loader {
        id: picker
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: EmojiPickerSheet {
            parent: root.Window.contentItem
            catalogue: root.emojis
            backdrop: root.backdrop
            onPicked: (text) => root.insertPick(text)
            // The keys come back to the field, with or without a pick: Enter sends what it holds.
            onClosed: {
                root.emojis.pickerClosed()
                field.forceActiveFocus()
            }
        }
        // qmllint enable unqualified
    }
    Loader {
        id: prefsDialog
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ChatPrefsDialog {
            parent: root.Window.contentItem
            backdrop: root.backdrop
        }
        // qmllint enable unqualified
    }
    function made(slot) {
        slot.active = true
        return slot.item
    }
    // The live screen and its fullscreen view share the catalogue: the input whose button asked opens it.
    property bool pickerAsked: false
    Connections {
        target: root.emojis
        function onPickerReady() {
            if (!root.pickerAsked)
                return
            root.pickerAsked = false
            root.made(picker).open()
        }
    }
    Connections {
        target: root.composer
        // A failed send: its text comes back, before anything typed since.
        function onUnsent(text) {
            field.text = field.length > 0 ? text + " " + field.text : text
            field.cursorPosition = field.length
        }
    }

    function openPrefs() { root.made(prefsDialog).open() }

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

    function takeCommand(command) {
        // The new text finds the command again; the palette still closes until the next edit.
        field.text = command + " "
        field.cursorPosition = field.length
        root.composer.closePalette()
        field.forceActiveFocus()
    }

    function send() {
        if (root.composer.sendChat(field.text))
            field.clear()
    }

    function enter() {
        const command = root.composer.completionFor(field.text)
        if (command !== "")
            root.takeCommand(command)
        else
            root.send()
    }
}
