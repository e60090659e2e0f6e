import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// What fills the player's 16:9 box: the skeleton while the boot runs, the picture once a player is
// ready, "Preparing player…" in between, or the failure with Retry.
Item {
    id: root

    required property LiveScreenModel model
    readonly property bool showsVideo: !model.loading && !model.hasError && model.playerReady
    readonly property LivePlayer player: model.player

    // The video stays in place so each new player can draw into it at once.
    ZvVideoSurface {
        id: video
        objectName: "liveVideo"
        anchors.fill: parent
        fillMode: ZvVideoSurface.PreserveAspectFit
        visible: root.showsVideo
    }
    // While the fullscreen view is open the picture is there; it comes back here when it closes.
    readonly property bool ownsPicture: !model.fullscreen
    function showPicture() {
        if (player && ownsPicture)
            player.setVideoOutput(video)
    }
    onPlayerChanged: showPicture()
    onOwnsPictureChanged: showPicture()

    Column {
        objectName: "liveSkeleton"
        visible: root.model.loading
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 16

        ZvSkeletonBox {
            width: parent.width
            height: Math.min(width / (16 / 9), root.height - 32 - 30)
            radius: 16
        }
        ZvSkeletonBox {
            width: 180
            height: 14
            radius: 8
        }
    }

    Column {
        objectName: "livePreparing"
        visible: !root.model.loading && !root.model.hasError && !root.model.playerReady
        anchors.centerIn: parent
        spacing: 12

        ZvSpinner {
            id: preparingSpinner
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            running: parent.visible
            contentItem: Item {
                RotationAnimator on rotation {
                    from: 0; to: 360; duration: 900
                    loops: Animation.Infinite
                    running: preparingSpinner.running
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(1, 1, 1, 0.18)
                }
                Rectangle {
                    width: 8; height: 8; radius: 4
                    x: parent.width / 2 - 4
                    y: -2.5
                    color: AppTheme.dark.accent
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Preparing player…"
            textFormat: Text.PlainText
            color: AppTheme.dark.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    Column {
        objectName: "liveError"
        visible: !root.model.loading && root.model.hasError
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 0

        ZvWifiOffMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 36
            cutColor: "black"
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "liveErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.reconnecting ? S.liveReconnecting : ZvErrors.friendly(root.model.error, S.isPersian)
            textFormat: Text.PlainText
            color: AppTheme.dark.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 12 }
        ZvFilledButton {
            objectName: "liveRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.retry
            onClicked: root.model.retry()
        }
    }
}
