import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// One chat line, laid out right to left in both languages: the avatar at the right, then the quoted
// line it answers, the name with its badges and time, and the message as rich text. The tint tells
// who is addressed and which kind of event it is. Dragging the row to the right, the hover button or
// the right-click menu makes it the line the next message answers.
Item {
    id: row

    required property var message
    required property var rich
    required property bool alternate
    required property bool repliesToMe
    required property string timeText
    property LiveChatList list: null
    // The moderator's side of the column; the buttons show only when it says the viewer may act.
    property ChatModerator moderator: null
    // Within the list's view: moving emoji play only then.
    property bool inView: true
    // The colours of what the row stands on: the theme's, or the dark ones over the fullscreen video.
    property themePalette colours: AppTheme.palette

    readonly property real fontSize: ChatPrefsState.fontSize
    readonly property color textColour: ChatPrefsState.hasFontColor ? ChatPrefsState.fontColor : row.colours.text
    readonly property bool timeShown: ChatPrefsState.showTimestamps && row.timeText !== ""
    // Rows of the list are reused: a drag in progress belongs to the row it began on.
    readonly property real swipeLimit: 64
    readonly property bool modButtonsShown: row.moderator !== null
        && ChatRowLook.showsModButtons(row.message, row.moderator.canModerate, ChatPrefsState.showModButtons,
                                       row.moderator.viewerId)

    signal replyRequested(var message)
    signal authorTapped(var message)

    implicitHeight: body.height
    clip: false
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // Behind the row while it is dragged: the reply arrow.
    Text {
        objectName: "chatRowSwipeIcon"
        visible: body.x > 4
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        opacity: Math.min(1, body.x / row.swipeLimit)
        text: String.fromCodePoint(0xF3E5) // reply
        textFormat: Text.PlainText
        color: AppTheme.dark.accent
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: 16
    }

    Rectangle {
        id: body
        objectName: "chatRowBody"
        width: row.width
        height: content.height + 14
        color: ChatRowLook.tint(row.message, row.repliesToMe, row.alternate, row.colours.dark)

        Behavior on x {
            enabled: !drag.active
            NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            // Only against the reading direction: to the right.
            onTranslationChanged: body.x = Math.max(0, Math.min(row.swipeLimit * 1.3, translation.x))
            onActiveChanged: {
                if (!active) {
                    if (body.x >= row.swipeLimit)
                        row.replyRequested(row.message)
                    body.x = 0
                }
            }
        }
        HoverHandler { id: hover }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                if (row.message.userId > 0 || row.message.username !== "")
                    row.authorTapped(row.message)
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (eventPoint) => row.openMenu(menu, body, eventPoint.position.x, eventPoint.position.y)
        }

        UserAvatar {
            id: avatar
            x: body.width - 12 - width
            y: 7
            radius: 12
            imageUrl: row.message.avatarUrl
            name: row.message.name
            adminBadge: row.message.showAdminBadge
        }

        // At the row's left end, outwards from the message: delete, pin, time-out (a menu) and ban.
        // Made only for a viewer who may moderate: the others' rows go without them.
        Loader {
            id: modButtons
            visible: row.modButtonsShown
            active: visible
            x: 6
            y: 7
            width: visible ? implicitWidth : 0
            sourceComponent: modButtonRow
        }
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        Component {
            id: modButtonRow

            Row {
                id: modRow
                objectName: "chatRowModButtons"
                layoutDirection: Qt.RightToLeft
                readonly property color tone: Qt.rgba(row.colours.text.r, row.colours.text.g, row.colours.text.b, 0.55)
                ZvIconButton {
                    objectName: "chatRowDelete"
                    width: 26; height: 28
                    glyph: String.fromCodePoint(0xF2ED) // trash can
                    glyphSize: 15
                    foreground: modRow.tone
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.text: S.deleteMessage
                    onClicked: row.moderator.modAction("delete_message", row.message)
                }
                ZvIconButton {
                    objectName: "chatRowPin"
                    width: 26; height: 28
                    glyph: String.fromCodePoint(0xF08D) // thumbtack
                    glyphSize: 15
                    foreground: modRow.tone
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.text: S.pinMessage
                    onClicked: row.moderator.modAction("pin_message", row.message)
                }
                ZvIconButton {
                    id: timeoutButton
                    objectName: "chatRowTimeout"
                    width: 26; height: 28
                    glyph: String.fromCodePoint(0xF2F2) // stopwatch
                    glyphSize: 15
                    foreground: modRow.tone
                    Controls.ToolTip.visible: hovered && !(timeoutMenu.item && timeoutMenu.item.visible)
                    Controls.ToolTip.text: S.timeout
                    onClicked: row.openMenu(timeoutMenu, timeoutButton, 0, timeoutButton.height)
                }
                ZvIconButton {
                    objectName: "chatRowBan"
                    width: 26; height: 28
                    glyph: String.fromCodePoint(0xF05E) // ban
                    glyphSize: 15
                    foreground: Qt.rgba(AppTheme.live.r, AppTheme.live.g, AppTheme.live.b, 0.85)
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.text: S.banFromChat
                    onClicked: row.moderator.modAction("ban", row.message)
                }
            }
        }
        // qmllint enable unqualified

        Column {
            id: content
            x: 6 + (modButtons.visible ? modButtons.width + 4 : 0)
            y: 7
            width: avatar.x - 8 - x
            spacing: 0

            // The line it answers, on one line.
            Rectangle {
                objectName: "chatRowQuote"
                visible: row.message.hasReply
                width: parent.width
                height: visible ? quote.implicitHeight + 8 : 0
                radius: 8
                color: row.repliesToMe ? Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.22)
                                       : row.colours.quoteFill
                Rectangle {
                    width: 2.5
                    height: parent.height
                    anchors.right: parent.right
                    color: row.repliesToMe ? AppTheme.brand : Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.7)
                }
                Text {
                    id: quote
                    objectName: "chatRowQuoteText"
                    x: 8
                    y: 4
                    width: parent.width - 16
                    text: ChatRowLook.quoteText(row.message)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignRight
                    color: row.repliesToMe ? Qt.rgba(row.colours.text.r, row.colours.text.g, row.colours.text.b, 0.92)
                                           : row.colours.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    font.weight: row.repliesToMe ? Font.DemiBold : Font.Normal
                }
            }
            Item { width: 1; height: row.message.hasReply ? 4 : 0 }

            // Name, badges and time, from the right.
            Row {
                id: nameLine
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                spacing: 4
                Text {
                    objectName: "chatRowName"
                    anchors.verticalCenter: parent.verticalCenter
                    // Set apart so a Latin name keeps its order inside the right-to-left line.
                    text: ChatRowLook.isolatedName(row.message)
                    textFormat: Text.PlainText
                    color: ChatRowLook.nameColor(row.message)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: row.fontSize
                    font.bold: true
                    lineHeight: 1.35
                }
                ChatBadgesRow {
                    anchors.verticalCenter: parent.verticalCenter
                    isStreamer: row.message.isStreamer
                    isMod: row.message.isMod
                    isVip: row.message.isVip
                    isSubscriber: row.message.isSubscriber
                    subBadge: row.message.effectiveSubBadgeFilename
                    siteBadges: row.message.siteBadges
                }
                Item { visible: row.timeShown; width: 2; height: 1 }
                Text {
                    objectName: "chatRowTime"
                    visible: row.timeShown
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.timeText
                    textFormat: Text.PlainText
                    color: AppTheme.dark.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: ChatRowLook.timeSize(row.fontSize)
                    font.weight: Font.DemiBold
                }
            }

            ChatRichTextView {
                objectName: "chatRowText"
                width: parent.width
                line: row.rich
                list: row.list
                fontSize: row.fontSize
                playing: row.inView
                color: row.textColour
                opacity: row.message.id < 1 ? 0.6 : 1 // still on its way
            }
        }

        // On hover, the reply button at the row's left end.
        ZvIconButton {
            objectName: "chatRowReply"
            // A moderator's row has its buttons there instead; swipe and the menu still reply.
            visible: hover.hovered && row.message.id !== 0 && !modButtons.visible
            x: 2
            y: 2
            width: 26
            height: 26
            glyph: String.fromCodePoint(0xF3E5) // reply
            glyphSize: 12
            foreground: AppTheme.dark.accent
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.text: S.reply
            onClicked: row.replyRequested(row.message)
        }
    }

    // The menus are made the first time the row opens them: most rows never do, and the list
    // makes every row it shows. A menu acts on the line it was opened for (`target`), whatever the
    // row shows by the time a pick is made, and holds the list still while it is open.
    Loader {
        id: menu
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ZvMenu {
            id: rowMenu
            objectName: "chatRowMenu"
            property var target: null
            onClosed: if (row.list) row.list.setActionsOpen(false)
            ZvMenuItem {
                text: S.reply
                onTriggered: row.replyRequested(rowMenu.target)
            }
            ZvMenuItem {
                text: S.copyText
                onTriggered: if (row.list) row.list.copyText(rowMenu.target)
            }
        }
        // qmllint enable unqualified
    }
    Loader {
        id: timeoutMenu
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ZvMenu {
            id: timeouts
            objectName: "chatRowTimeoutMenu"
            property var target: null
            onClosed: if (row.list) row.list.setActionsOpen(false)
            Repeater {
                model: ModChoices.timeouts
                ZvMenuItem {
                    required property var modelData
                    objectName: "chatRowTimeout" + modelData.minutes
                    text: modelData.label
                    onTriggered: row.moderator.modAction("timeout", timeouts.target, modelData.minutes)
                }
            }
        }
        // qmllint enable unqualified
    }
    function openMenu(slot, over, x, y) {
        slot.active = true
        slot.item.target = row.message
        if (row.list)
            row.list.setActionsOpen(true)
        slot.item.popup(over, x, y)
    }
}
