import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// One clip on a page of its own, from a link or a profile: it plays in a loop with its overlay,
// likes, follow, mute, share and comments. Space pauses, M mutes, Escape goes back.
FocusScope {
    id: screen
    objectName: "clipScreen"

    // The clip's id; `clipItem` is the ClipItem itself when the opener has it.
    property real clipId: 0
    property var clipItem
    readonly property alias model: vm

    ClipScreenModel {
        id: vm
        clipId: screen.clipId
        clip: screen.clipItem
        windowShown: screen.Window.window === null
                     || (screen.Window.window.visibility !== Window.Minimized
                         && screen.Window.window.visibility !== Window.Hidden)
        onProfileRequested: (username) => {
            if (!Navigator.open(Routes.UserProfile, { username: username }))
                ZvLinks.openExternal(ClipShare.channelAddress(username))
        }
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        if (event.key === Qt.Key_Space) {
            vm.togglePause()
        } else if (event.key === Qt.Key_M) {
            if (vm.page) vm.page.toggleMute()
        } else {
            return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        anchors.fill: parent
        active: vm.page !== null
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ClipPage {
            clipItem: vm.page.clip
            page: vm.page
            paused: vm.paused
            onCommentsRequested: (page) => comments.openFor(page)
            onShareRequested: (clip) => share.openFor(clip)
        }
        // qmllint enable unqualified
    }

    ZvSpinner {
        objectName: "clipScreenSpinner"
        anchors.centerIn: parent
        running: vm.loading
        visible: running
        light: true
    }

    ZvNetworkErrorView {
        objectName: "clipScreenError"
        anchors.fill: parent
        visible: !vm.loading && vm.error !== ""
        error: vm.failure
        onRetry: vm.retry()
    }

    ZvEmptyState {
        objectName: "clipScreenGone"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.missing
        icon: String.fromCodePoint(0xF008) // film
        title: S.clipGone
        primaryLabel: S.back
        onPrimary: Navigator.back()
    }

    GlassIconButton {
        objectName: "clipScreenBack"
        x: screen.LayoutMirroring.enabled ? screen.width - width - 12 : 12
        y: 12
        icon: String.fromCodePoint(screen.LayoutMirroring.enabled ? 0xF061 : 0xF060) // arrow-right / arrow-left
        tooltip: S.back
        onTap: Navigator.back()
    }

    ClipCommentsSheet {
        id: comments
        onClosed: screen.forceActiveFocus()
    }

    ClipShareDialog {
        id: share
        onClosed: screen.forceActiveFocus()
    }
}
