import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The channel's chat beside or below the player: the pinned message, the messages (newest at the
// bottom, kept there while the viewer is at the end) and a jump button while reading older lines.
Rectangle {
    id: root

    property bool showDivider: true
    // The rows, the input's side and the emoji picker's catalogue, all of one chat.
    property LiveChatList list: null
    property LiveChatComposer composer: null
    property EmojiCatalogue emojis: null
    property Item backdrop: null
    // The channel (its owner's user id) and whether the viewer may moderate it (the header knows).
    property var channelId: 0
    property bool canModerate: false
    // The input offers the cheer bolt (the live screen opens the sheet).
    property bool cheerShown: false
    // The colours of what the column stands on: the theme's, or the dark ones beside the fullscreen video.
    property themePalette colours: AppTheme.palette
    readonly property alias moderator: moderator

    // A line's author was tapped: the screen opens their card.
    signal authorTapped(var message)
    // The gear of a viewer who may moderate.
    signal modToolsRequested()
    // The input's cheer bolt.
    signal cheerRequested()
    // What a moderator's action came to, for the screen's snack bar.
    signal notice(string text)
    // Escape in the input while it held text: the screen takes the keys back.
    signal escaped()

    ChatModerator {
        id: moderator
        list: root.list
        channelId: root.channelId
        canModerate: root.canModerate
        onSnackBar: (text) => root.notice(text)
    }

    // The chat settings dialog, as the channel header asks for it.
    function openPrefs() { input.openPrefs() }

    color: root.colours.background
    onListChanged: {
        if (list)
            list.setPointerOver(rowsHover.onRows)
        rows.follow()
    }

    Rectangle {
        id: divider
        visible: root.showDivider
        width: parent.width
        height: visible ? 1 : 0
        color: root.colours.divider
    }

    GlassPanel {
        id: pinnedBar
        objectName: "livePinnedBar"
        visible: root.list !== null && root.list.hasPinned
        x: 10
        y: divider.height + 8
        width: parent.width - 20
        height: visible ? pinnedText.y + pinnedText.implicitHeight + 8 : 0
        radius: 12
        fillOpacity: 0.55
        backdrop: root.backdrop
        dark: root.colours.dark
        padding: 0

        // The pin and its label read in the app's direction, at the bar's start.
        Row {
            id: pinnedLabel
            x: 12
            y: 8
            width: pinnedBar.width - 24 - 28
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: String.fromCodePoint(0xF08D) // thumbtack
                textFormat: Text.PlainText
                color: AppTheme.dark.accent
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 11
            }
            Text {
                objectName: "livePinnedLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: S.pinnedMessage
                textFormat: Text.PlainText
                color: AppTheme.dark.accent
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
        }
        // "name: message" in the message's own direction, as rich text.
        ChatRichTextView {
            id: pinnedText
            objectName: "livePinnedText"
            x: 12
            y: pinnedLabel.y + pinnedLabel.height + 2
            width: pinnedBar.width - 24 - 28
            line: root.list === null ? null : root.list.pinnedRich
            list: root.list
            fontSize: 12.5
            color: root.colours.text
        }
        ZvIconButton {
            objectName: "livePinnedClose"
            x: pinnedBar.width - width - 4
            y: 4
            glyph: ZvGlyphs.xmark
            glyphSize: 14
            foreground: root.colours.text
            Controls.ToolTip.visible: hovered && moderator.canModerate
            Controls.ToolTip.text: S.unpinMessage
            onClicked: moderator.dismissPinned()
        }
    }

    ListView {
        id: rows
        objectName: "liveChatList"
        anchors.top: pinnedBar.visible ? pinnedBar.bottom : divider.bottom
        anchors.topMargin: pinnedBar.visible ? 4 : 0
        anchors.bottom: input.top
        anchors.bottomMargin: 6
        width: parent.width
        clip: true
        visible: count > 0
        model: root.list
        topMargin: 6
        bottomMargin: 8
        reuseItems: true
        ZvScrollBehavior.enabled: true

        // Set once the list first stood at its end with rows and a size: before that its movements
        // are its own layout, not the viewer reading older lines.
        property bool placed: false

        function distanceToEnd() {
            if (!rows.visible || rows.height <= 0)
                return NaN
            return (rows.contentHeight + rows.originY + rows.bottomMargin) - (rows.contentY + rows.height)
        }
        function toEnd() {
            if (!root.list || !root.list.following || jump.running || !rows.visible || rows.height <= 0)
                return
            rows.positionViewAtEnd()
            rows.placed = true
        }
        // While the viewer is at the end, the end is where the list stays: new rows, rows whose
        // height became known, old rows trimmed off the top and a column that changed size all move
        // it there again. Only the viewer's own moves (a drag, a flick, the wheel) take it away from
        // the end: a move the layout makes is never the viewer reading older lines. While the list
        // is held it stays where it is.
        function follow() {
            if (root.list && root.list.following)
                Qt.callLater(rows.toEnd)
        }
        function viewerMoved() {
            if (root.list && rows.placed && !jump.running)
                root.list.scrolled(distanceToEnd())
        }
        onContentYChanged: if (rows.moving) viewerMoved()
        onMovementEnded: viewerMoved()
        onContentHeightChanged: follow()
        onOriginYChanged: follow()
        onHeightChanged: follow()
        onVisibleChanged: follow()
        Component.onCompleted: follow()

        Connections {
            target: root.list
            // Once the new rows are laid out, straight to the end.
            function onFollowEnd() { rows.follow() }
        }

        // A row's menu holds the list while it is open (the row tells the list). The file stays unbound:
        // Qt 6.4 takes the parent from a pooled row of a bound delegate, so this reads the file's ids.
        // qmllint disable unqualified
        delegate: LiveChatRow {
            width: rows.width
            list: root.list
            moderator: root.moderator
            colours: root.colours
            inView: y + height > rows.contentY && y < rows.contentY + rows.height
            onReplyRequested: (message) => root.composer.setReplyTarget(message)
            onAuthorTapped: (message) => root.authorTapped(message)
        }
        // qmllint enable unqualified

        // The wheel moves the lines by a steady step: one notch up (about three rows) is more than the
        // end's slack, so the viewer is then reading older lines and new ones no longer pull the list back.
        readonly property real wheelStep: 120
        WheelHandler {
            objectName: "liveChatWheel"
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                const by = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * rows.wheelStep
                if (by === 0)
                    return
                jump.stop()
                const top = rows.originY - rows.topMargin
                const end = Math.max(top, rows.contentHeight + rows.originY + rows.bottomMargin - rows.height)
                rows.placed = true
                rows.contentY = Math.max(top, Math.min(end, rows.contentY - by))
                rows.viewerMoved()
            }
        }

        NumberAnimation {
            id: jump
            target: rows
            property: "contentY"
            duration: 280
            easing.type: Easing.OutCubic
            // Whatever came in while it ran: the end may have moved on.
            onStopped: rows.follow()
        }
    }

    // The pointer over the rows (the jump button among them) holds the list still, as desktop chat
    // clients do, so a click lands on the line it was aimed at. After a jump the list follows again
    // until the pointer moves.
    HoverHandler {
        id: rowsHover
        objectName: "liveChatHover"
        readonly property bool onRows: hovered && rows.visible
            && point.position.y >= rows.y && point.position.y < rows.y + rows.height
        property point jumpedAt: Qt.point(-1, -1)
        onOnRowsChanged: {
            jumpedAt = Qt.point(-1, -1)
            if (root.list)
                root.list.setPointerOver(onRows)
        }
        onPointChanged: {
            if (onRows && root.list && !root.list.pointerOver
                    && (point.position.x !== jumpedAt.x || point.position.y !== jumpedAt.y))
                root.list.setPointerOver(true)
        }
    }

    // Until the chat reports: a spinner and the warming-up line; an empty chat keeps the line alone.
    Column {
        objectName: "liveChatWarming"
        visible: rows.count === 0
        anchors.centerIn: rows
        spacing: 10

        ZvSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.list === null || !root.list.hasService || !root.list.ready
            running: visible
            width: 28
            height: 28
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.chatWarming
            textFormat: Text.PlainText
            color: root.colours.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    LiveChatInput {
        id: input
        x: 10
        width: parent.width - 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        composer: root.composer
        emojis: root.emojis
        backdrop: root.backdrop
        colours: root.colours
        moderator: root.moderator
        cheerShown: root.cheerShown
        onModToolsRequested: root.modToolsRequested()
        onCheerRequested: root.cheerRequested()
        onEscaped: root.escaped()
    }

    // Away from the end, or held while new lines came.
    ZvFilledButton {
        objectName: "liveChatJump"
        visible: root.list !== null && (!root.list.atBottom || root.list.unread > 0) && rows.count > 0
        anchors.horizontalCenter: rows.horizontalCenter
        anchors.bottom: rows.bottom
        anchors.bottomMargin: 10
        glyph: String.fromCodePoint(0xF063) // arrow-down
        text: S.jumpToLatestCount(root.list === null ? 0 : root.list.unread)
        onClicked: {
            jump.to = Math.max(rows.originY - rows.topMargin, rows.contentHeight + rows.originY + rows.bottomMargin - rows.height)
            jump.restart()
            rowsHover.jumpedAt = rowsHover.point.position
            root.list.jumpedToEnd()
        }
    }
}
