import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
import Zelvane.Discovery
import Zelvane.Live
// Watching one channel live: the 16:9 player with its overlay, the channel's header and the chat
// column. Wide windows put the chat in a column on the right, narrow ones below the player.
Item {
    id: page
    objectName: "liveScreen"

    // The StreamPreview the screen opens with.
    required property var preview
    readonly property alias model: model
    readonly property bool wide: Math.min(width, height) >= 600 && width >= 800
    readonly property real chatWidth: width >= 1100 ? 420 : 360
    readonly property var shown: model.shownPreview

    LiveScreenModel {
        id: model
        preview: page.preview
        onTop: page.NavigatorPage.isTop
        onLeave: page.leave()
        onLoginRequired: Navigator.open(Routes.SignIn, { from: "chat" })
        onSnackBar: (text, milliseconds) => {
            snack.duration = milliseconds
            snack.show(text, 0)
        }
    }

    // The prize wheel's watch time: what this screen's player plays while the page is the one seen.
    LiveWatchTick {
        player: model.player
        shown: page.NavigatorPage.isTop
    }

    Connections {
        target: model.channel
        function onProfileRequested(username) { Navigator.open(Routes.UserProfile, { username: username }) }
        function onCategoryRequested(category) { DiscoveryActions.openCategory(category) }
        function onChatPrefsRequested() { chatColumn.openPrefs() }
        function onModToolsRequested(ownerOrAdmin) {
            page.made(modTools).openFor(page.shown.userId, page.shown.category, page.shown.title, ownerOrAdmin)
        }
        function onZeloCheerRequested(streamId, streamerId, streamerName) {
            page.made(cheerSheet).openFor(streamId, streamerId, streamerName)
        }
    }
    LiveClipFlow {
        id: clipFlow
        screen: model
        onLoginRequired: Navigator.open(Routes.SignIn, { from: "clip" })
        onComposerRequested: (title) => page.made(clipComposer).openFor(title)
        onSnackBar: (text, milliseconds) => {
            snack.duration = milliseconds
            snack.show(text, 0)
        }
    }
    // Sheets the viewer may never open are made on first use (page.made), not with the screen:
    // the screen opens sooner and holds less.
    Loader {
        id: clipComposer
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: LiveClipComposer {
            parent: page
            onSubmitted: (duration, endOffset, title) => clipFlow.submit(duration, endOffset, title)
            onDismissed: clipFlow.dismiss()
        }
        // qmllint enable unqualified
    }
    function made(slot) {
        slot.active = true
        return slot.item
    }
    function isOpen(slot) {
        return slot.item !== null && slot.item.opened
    }

    function leave() {
        Navigator.close(page)
    }

    // Back requests go through the screen, which decides where its player goes.
    // An open sheet takes Escape first; only then does the screen leave.
    focus: true
    Keys.onEscapePressed: {
        if (qualitySheet.opened)
            qualitySheet.close()
        else if (shareDialog.opened)
            shareDialog.close()
        else if (page.isOpen(userSheet))
            (userSheet.item as ChatUserSheet).close()
        else if (page.isOpen(modTools))
            (modTools.item as ModToolsSheet).close()
        else if (page.isOpen(castSheet))
            (castSheet.item as LiveCastSheet).close()
        else if (page.isOpen(clipComposer))
            (clipComposer.item as LiveClipComposer).close()
        else if (page.isOpen(cheerSheet))
            (cheerSheet.item as ZeloCheerSheet).dismiss()
        else
            model.goBack()
    }
    Keys.onBackPressed: model.goBack()
    Keys.onSpacePressed: model.togglePlayPause()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_M && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
            model.toggleMute()
            event.accepted = true
        } else if (event.key === Qt.Key_F && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
            fullscreen.openView()
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: model.goBack()
    }
    Component.onCompleted: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    // Placed by coordinates, not anchors: player left and chat right in both languages.
    Item {
        id: playerColumn
        x: 0
        width: page.wide ? page.width - page.chatWidth - 1 : page.width
        height: page.wide ? page.height : block.height + header.height

        LivePlayerBlock {
            id: block
            width: parent.width
            model: model
            onQualityRequested: qualitySheet.open()
            onCastRequested: page.openCastSheet()
            onFullscreenRequested: fullscreen.openView()
            onClipRequested: clipFlow.clip()
        }
        LiveChannelHeader {
            id: header
            y: block.height
            width: parent.width
            channel: model.channel
        }
    }

    Rectangle {
        visible: page.wide
        x: page.width - page.chatWidth - 1
        width: 1
        height: page.height
        color: AppTheme.dark.divider
    }

    LiveChatColumn {
        id: chatColumn
        objectName: "liveChatColumn"
        x: page.wide ? page.width - page.chatWidth : 0
        y: page.wide ? 0 : playerColumn.height
        width: page.wide ? page.chatWidth : page.width
        height: page.wide ? page.height : page.height - playerColumn.height
        showDivider: !page.wide
        list: model.chatList
        composer: model.chatComposer
        emojis: model.chatEmojis
        backdrop: playerColumn
        channelId: page.shown.userId
        canModerate: model.channel.canModerate
        onAuthorTapped: (message) => page.made(userSheet).openFor(page.shown.userId, message)
        onModToolsRequested: model.channel.openModGear()
        cheerShown: true
        onCheerRequested: model.channel.openZeloCheer()
        onNotice: (text) => page.notify(text)
        onEscaped: page.forceActiveFocus()
    }

    Loader {
        id: userSheet
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ChatUserSheet {
            parent: page
            backdrop: playerColumn
            onNotice: (text) => page.notify(text)
            // A page opened from the card shows under no fullscreen view.
            onLoginRequested: {
                fullscreen.closeView()
                Navigator.open(Routes.SignIn, { from: "chat" })
            }
            onProfileRequested: (args) => {
                fullscreen.closeView()
                Navigator.open(Routes.UserProfile, args)
            }
            onClosed: page.takeKeys()
        }
        // qmllint enable unqualified
    }
    Loader {
        id: modTools
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ModToolsSheet {
            parent: page
            backdrop: playerColumn
            onNotice: (text) => page.notify(text)
            // The screen's model: inside the sheet `model` is the sheet's own.
            onTitleChanged: (title) => page.model.showChangedTitle(title)
            onCategoryChanged: (name) => page.model.showChangedCategory(name)
            onClosed: page.takeKeys()
        }
        // qmllint enable unqualified
    }

    Loader {
        id: cheerSheet
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ZeloCheerSheet {
            parent: page
            // On a wide screen it rises in the chat column, whose bolt opened it.
            area: page.wide ? chatColumn : null
            onClosed: page.forceActiveFocus()
        }
        // qmllint enable unqualified
    }

    LiveQualitySheet {
        id: qualitySheet
        parent: page
        labels: model.qualityLabels
        current: model.quality
        backdrop: playerColumn
        onPicked: (label) => model.choose(label)
        // The keys come back to the screen once the sheet goes.
        onClosed: page.forceActiveFocus()
    }

    // The cast sheet gets the shown preview's playlist, else the automatic one of the quality choice.
    function openCastSheet() {
        const sheet = page.made(castSheet)
        sheet.username = page.shown.username
        sheet.channelName = page.shown.name
        sheet.streamUrl = model.castStreamUrl()
        sheet.open()
    }
    // The keys back to whatever is in front once a sheet goes: the fullscreen view, else this page.
    function takeKeys() {
        if (fullscreen.opened)
            fullscreen.contentItem.forceActiveFocus()
        else
            page.forceActiveFocus()
    }
    function notify(text) {
        // Over the fullscreen view while it is open: this page's bar would lie under it.
        if (fullscreen.opened) {
            fullscreen.notify(text)
            return
        }
        snack.duration = 2000
        snack.show(text, 0)
    }
    Loader {
        id: castSheet
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: LiveCastSheet {
            parent: page
            backdrop: playerColumn
            onNotice: (text) => page.notify(text)
            onClosed: page.forceActiveFocus()
        }
        // qmllint enable unqualified
    }
    LiveShareDialog {
        id: shareDialog
        parent: page
        backdrop: playerColumn
        onNotice: (text) => page.notify(text)
        onClosed: page.forceActiveFocus()
    }
    LiveFullscreen {
        id: fullscreen
        screen: model
        channelId: page.shown.userId
        canModerate: model.channel.canModerate
        onAuthorTapped: (message) => page.made(userSheet).openFor(page.shown.userId, message)
        onModToolsRequested: model.channel.openModGear()
        onNotice: (text) => page.notify(text)
        onClosed: page.forceActiveFocus()
    }

    ZvTopSnackBar {
        id: snack
        anchors.fill: parent
    }
}
