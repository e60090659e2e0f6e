import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// One clip full screen: poster, video, shade, the channel row with follow, the title and the rail.
// A click pauses or plays (through the owner), a double click mutes. Laid out by physical sides in
// both languages, as video controls are.
Item {
    id: root

    required property var clipItem
    // The page's state when it holds one (the current page, or the one prepared next); else null.
    property ClipPageModel page: null
    property bool paused: false
    property real bottomInset: 0

    signal commentsRequested(ClipPageModel page)
    signal shareRequested(var clip)

    readonly property var shown: page ? page.clip : clipItem
    readonly property bool active: page !== null && page.active
    readonly property bool ready: page !== null && page.ready
    readonly property LivePlayer player: page ? page.player : null

    clip: true
    // Video controls keep their physical sides in both languages.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Image {
        objectName: "clipPoster"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        visible: source !== "" && status === Image.Ready
        asynchronous: true
        source: ZvWidgets.imageSource(root.shown.thumbnailUrl)
        // Decoded no wider than needed, and never beyond 720 px.
        sourceSize.width: Math.max(240, Math.min(720, Math.round(root.width * Screen.devicePixelRatio)))
    }

    ZvVideoSurface {
        id: video
        objectName: "clipVideo"
        anchors.centerIn: parent
        readonly property real ratio: root.player && root.player.aspectRatio > 0 ? root.player.aspectRatio : 0.5625
        width: Math.min(parent.width, parent.height * ratio)
        height: width / ratio
        fillMode: ZvVideoSurface.PreserveAspectFit
        visible: root.ready
    }
    onPlayerChanged: if (player) player.setVideoOutput(video)

    ZvSpinner {
        objectName: "clipSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        // Also before the page has its state (the tab's first visit): a clip in view is never a black page.
        running: !root.ready && (root.page === null || root.active)
        visible: running
        light: true
    }

    Rectangle {
        objectName: "clipPlayBadge"
        visible: root.paused && root.active
        anchors.centerIn: parent
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(0, 0, 0, 0.45)
        Text {
            anchors.centerIn: parent
            text: ZvGlyphs.play
            color: "white"
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 44
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.54) }
            GradientStop { position: 0.18; color: "transparent" }
            GradientStop { position: 0.55; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
        }
    }

    // A click toggles playback; a second one soon after mutes instead.
    TapHandler {
        id: taps
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: (point, button) => {
            if (tapCount >= 2) {
                singleTap.stop()
                if (root.page) root.page.toggleMute()
            } else {
                singleTap.restart()
            }
        }
    }
    Timer {
        id: singleTap
        interval: 260
        onTriggered: if (root.page) root.page.togglePause()
    }

    Column {
        id: info
        x: 14
        width: parent.width - rail.width - 14 - 24
        y: parent.height - height - 18 - root.bottomInset
        spacing: 8

        Row {
            spacing: 10
            width: parent.width

            Item {
                id: channel
                objectName: "clipChannel"
                width: channelRow.width
                height: channelRow.height
                Row {
                    id: channelRow
                    spacing: 8
                    UserAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 18
                        imageUrl: root.shown.channelAvatar
                        name: root.shown.channelDisplayName
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, info.width - 36 - 8 - followButton.width - 10)
                        text: root.shown.channelDisplayName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.bold: true
                        font.pixelSize: 15
                    }
                }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: if (root.page) root.page.openProfile()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }

            Controls.Button {
                id: followButton
                objectName: "clipFollow"
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.page !== null && !root.page.followBusy
                readonly property bool following: root.page !== null && root.page.following
                text: following ? S.followingBtn : S.follow
                leftPadding: 14
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                onClicked: root.page.toggleFollow()
                contentItem: Text {
                    text: followButton.text
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.bold: true
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 999
                    color: followButton.following ? Qt.rgba(1, 1, 1, 0.22) : AppTheme.brand
                    opacity: followButton.enabled ? 1 : 0.6
                }
            }
        }

        Text {
            objectName: "clipTitle"
            visible: root.shown.title !== ""
            width: parent.width
            text: root.shown.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }

    Column {
        id: rail
        x: parent.width - width - 10
        y: parent.height - height - 18 - root.bottomInset
        spacing: 14

        ClipRailAction {
            objectName: "clipLike"
            glyph: String.fromCodePoint(0xF004) // heart
            color: root.shown.liked ? "#FF4D6D" : "white"
            label: root.shown.likeCount >= 1 ? String(root.shown.likeCount) : ""
            enabled: root.page !== null && !root.page.likeBusy
            tooltip: ""
            onTap: root.page.toggleLike()
        }
        ClipRailAction {
            objectName: "clipComments"
            glyph: String.fromCodePoint(0xF075) // comment
            label: root.shown.commentCount >= 1 ? String(root.shown.commentCount) : ""
            enabled: root.page !== null
            onTap: root.commentsRequested(root.page)
        }
        ClipRailAction {
            objectName: "clipShare"
            glyph: String.fromCodePoint(0xF064) // share
            onTap: root.shareRequested(root.shown)
        }
        ClipRailAction {
            objectName: "clipPlayPause"
            glyph: root.paused ? ZvGlyphs.play : ZvGlyphs.pause
            tooltip: root.paused ? "Play" : "Pause"
            enabled: root.page !== null
            onTap: root.page.togglePause()
        }
        ClipRailAction {
            objectName: "clipMute"
            glyph: root.page && root.page.muted ? ZvGlyphs.volumeXmark : ZvGlyphs.volumeHigh
            enabled: root.page !== null
            onTap: root.page.toggleMute()
        }
    }
}
