import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The player's controls over a soft top and bottom shade. The way back and the live badge stand at
// the reading direction's start, the viewers and the close button at its end; the playback controls
// at the bottom keep their physical sides in both languages, as video controls do.
Item {
    id: root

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
        x: S.isPersian ? root.width - width - 10 : 10
        y: 10
        spacing: 8
        layoutDirection: S.isPersian ? Qt.RightToLeft : Qt.LeftToRight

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
        x: S.isPersian ? 10 : root.width - width - 10
        y: 10
        spacing: 8
        layoutDirection: S.isPersian ? Qt.RightToLeft : Qt.LeftToRight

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
        x: 8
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

    // At the bottom right: cast, picture-in-picture and fullscreen.
    Row {
        x: root.width - width - 8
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
