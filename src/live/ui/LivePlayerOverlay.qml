import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The player's controls over a soft top and bottom shade, every row laid out in the reading direction
// (the app's mirroring turns them in Persian): the way back and the live badge at the start, the
// viewers and the close button at the end; below, sound, quality and clip at the start, cast,
// picture-in-picture and fullscreen at the end.
Item {
    id: root

    // The live screen keeps its wide arrangement left to right in both languages; the controls
    // follow the reading direction.
    LayoutMirroring.enabled: S.isPersian
    LayoutMirroring.childrenInherit: true

    required property LiveScreenModel model
    signal qualityRequested()
    signal castRequested()
    signal fullscreenRequested()
    signal clipRequested()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.35) }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }

    Row {
        objectName: "overlayTopStart"
        anchors.left: parent.left
        anchors.leftMargin: 10
        y: 10
        spacing: 8

        GlassIconButton {
            objectName: "liveBack"
            icon: S.isPersian ? String.fromCodePoint(0xF061) : ZvGlyphs.arrowLeft // arrow-right / arrow-left
            tooltip: S.back
            onTap: root.model.goBack()
        }
        LiveBadge {
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Row {
        objectName: "overlayTopEnd"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        spacing: 8

        ViewerPill {
            anchors.verticalCenter: parent.verticalCenter
            count: root.model.shownPreview.viewerCount
        }
        GlassIconButton {
            objectName: "liveClose"
            icon: ZvGlyphs.xmark
            tooltip: S.close
            onTap: root.model.closeLive()
        }
    }

    Row {
        objectName: "overlayBottomStart"
        anchors.left: parent.left
        anchors.leftMargin: 8
        y: root.height - height - 8
        spacing: 8

        GlassIconButton {
            objectName: "liveMute"
            icon: root.model.muted ? ZvGlyphs.volumeXmark : ZvGlyphs.volumeHigh
            tooltip: root.model.muted ? "Unmute" : "Mute"
            onTap: root.model.toggleMute()
        }
        GlassIconButton {
            objectName: "liveQuality"
            visible: root.model.hasQualityChoice
            icon: ZvGlyphs.sliders
            tooltip: "Quality"
            onTap: {
                root.model.bumpControls()
                root.qualityRequested()
            }
        }
        GlassIconButton {
            objectName: "liveClip"
            icon: String.fromCodePoint(0xF0C4) // scissors
            tooltip: S.clipFromLive
            onTap: root.clipRequested()
        }
    }

    // At the bottom end: cast, picture-in-picture and fullscreen.
    Row {
        objectName: "overlayBottomEnd"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: root.height - height - 8
        spacing: 8

        GlassIconButton {
            objectName: "liveCast"
            icon: String.fromCodePoint(0xF26C) // tv
            tooltip: S.castToTv
            onTap: root.castRequested()
        }
        GlassIconButton {
            objectName: "livePip"
            icon: String.fromCodePoint(0xF24D) // clone
            tooltip: S.pip
            onTap: root.model.pip()
        }
        GlassIconButton {
            objectName: "liveFullscreenButton"
            icon: String.fromCodePoint(0xF065) // expand
            tooltip: "Fullscreen"
            onTap: root.fullscreenRequested()
        }
    }
}
