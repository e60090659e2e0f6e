pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The clips tab: a full-screen vertical pager of clips, one playing at a time in a loop. The mouse
// wheel and Up/Down/Page Up/Page Down move one page, Space pauses, M mutes.
FocusScope {
    id: screen
    objectName: "clipsReelsScreen"

    // The shell's selected tab; 2 is this one.
    property int shellTab: ShellTabController.index
    // Room left at the bottom for what floats over the tab's foot (the shell's tab bar and mini player).
    property real bottomInset: 96

    ClipsReelsModel {
        id: reels
        // A page over the shell (the live, a clip's own page, a profile) leaves the tab too.
        tabActive: screen.shellTab === Routes.ClipsTab && !Navigator.pageOverShell
        windowShown: screen.Window.window === null
                     || (screen.Window.window.visibility !== Window.Minimized
                         && screen.Window.window.visibility !== Window.Hidden)
        onProfileRequested: (username) => screen.openProfile(username)
    }
    property alias model: reels

    // The channel's page in the app (the user profile route, argument "username"); where the app
    // has no such page, the channel's page on the site.
    function openProfile(username) {
        if (!Navigator.open(Routes.UserProfile, { username: username }))
            ZvLinks.openExternal(ClipShare.channelAddress(username))
    }

    function move(by) {
        const next = Math.max(0, Math.min(pager.count - 1, pager.currentIndex + by))
        if (next !== pager.currentIndex)
            pager.currentIndex = next
    }

    // The keys go to the pager whenever the tab is the one seen: when it is picked (also on the first
    // visit, which makes this page), when a page over the shell goes and once the first clips are in
    // (an item that does not show cannot take the keys).
    function takeKeys() {
        if (reels.tabActive && pager.visible)
            pager.forceActiveFocus()
    }
    readonly property bool seen: reels.tabActive
    onSeenChanged: takeKeys()
    Component.onCompleted: takeKeys()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: body
        anchors.fill: parent

        ZvSpinner {
            objectName: "clipsSpinner"
            anchors.centerIn: parent
            running: !reels.started || (reels.loading && reels.count === 0)
            visible: running
            light: true
        }

        ZvNetworkErrorView {
            objectName: "clipsError"
            anchors.fill: parent
            visible: reels.started && !reels.loading && reels.error !== "" && reels.count === 0
            error: reels.failure
            onRetry: reels.reload()
        }

        ListView {
            id: pager
            objectName: "clipsPager"
            anchors.fill: parent
            visible: reels.started && reels.count > 0
            focus: true
            model: reels
            orientation: ListView.Vertical
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 260
            boundsBehavior: Flickable.StopAtBounds
            // Only the page in view and the next need to exist.
            cacheBuffer: 0
            reuseItems: false
            interactive: true
            onCurrentIndexChanged: if (reels.count > 0) reels.pageChanged(currentIndex)
            onVisibleChanged: screen.takeKeys()
            Connections {
                target: reels
                function onCurrentIndexChanged() {
                    if (pager.currentIndex !== reels.currentIndex)
                        pager.currentIndex = reels.currentIndex
                }
            }

            delegate: ClipPage {
                required property int index
                width: pager.width
                height: pager.height
                page: reels.currentPage, reels.preparedPage, reels.pageFor(index)
                paused: reels.paused
                bottomInset: screen.bottomInset
                onCommentsRequested: (page) => comments.openFor(page)
                onShareRequested: (clip) => share.openFor(clip)
            }

            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Down:
                case Qt.Key_PageDown:
                    screen.move(1); break
                case Qt.Key_Up:
                case Qt.Key_PageUp:
                    screen.move(-1); break
                case Qt.Key_Space:
                    reels.togglePause(); break
                case Qt.Key_M:
                    if (reels.currentPage) reels.currentPage.toggleMute(); break
                default:
                    return
                }
                event.accepted = true
            }

            // One page per notch; a touchpad's stream of small steps adds up to one notch first,
            // and nothing moves again until the pager has settled.
            WheelHandler {
                id: wheel
                property real pending: 0
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: (event) => {
                    if (pager.moving || settle.running) {
                        pending = 0
                        return
                    }
                    pending += event.angleDelta.y
                    if (Math.abs(pending) >= 120) {
                        screen.move(pending < 0 ? 1 : -1)
                        pending = 0
                        settle.restart()
                    }
                }
            }
            Timer {
                id: settle
                interval: 320
            }
        }

        ZvEmptyState {
            objectName: "clipsEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            visible: reels.started && !reels.loading && reels.empty && reels.count === 0 && reels.error === ""
            icon: String.fromCodePoint(0xF008) // film
            title: S.noClipsYet
            subtitle: S.noClipsYetHint
            primaryLabel: S.refresh
            secondaryLabel: S.explore
            onPrimary: reels.reload()
            onSecondary: Navigator.open(Routes.Tab, { index: Routes.ExploreTab })
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        titleText: S.clips
        actions: [ MenuAvatarButton { section: GlassMenu.Clips } ]
    }

    ClipCommentsSheet {
        id: comments
        onClosed: pager.forceActiveFocus()
    }

    ClipShareDialog {
        id: share
        onClosed: pager.forceActiveFocus()
    }
}
