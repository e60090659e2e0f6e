import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The player's 16:9 black box: the surface, a play mark while paused, and the overlay that fades in
// for 3 s after every touch. A tap anywhere plays or pauses.
Item {
    id: block
    objectName: "livePlayerBlock"

    required property LiveScreenModel model
    signal qualityRequested()
    signal castRequested()
    signal fullscreenRequested()
    signal clipRequested()

    height: width / (16 / 9)
    clip: true
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    LivePlayerSurface {
        anchors.fill: parent
        model: block.model
    }

    TapHandler {
        objectName: "livePlayerTap"
        onTapped: block.model.togglePlayPause()
        onDoubleTapped: block.fullscreenRequested()
    }

    // On the desktop the controls follow the pointer: every move shows them for another 3 s.
    // Only a real move counts: Qt Quick also sends hovers when items change under a still pointer.
    HoverHandler {
        id: hover
        objectName: "livePlayerHover"
        property point last: Qt.point(-1, -1)
        onPointChanged: {
            const at = point.scenePosition
            if (!hovered || (at.x === last.x && at.y === last.y))
                return
            last = at
            block.model.pointerMoved()
        }
    }

    Rectangle {
        objectName: "livePausedMark"
        visible: block.model.userPaused
        anchors.centerIn: parent
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(0, 0, 0, 0.45)

        Text {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 3
            text: ZvGlyphs.play
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 40
        }
    }

    LivePlayerOverlay {
        objectName: "livePlayerOverlay"
        anchors.fill: parent
        model: block.model
        opacity: block.model.controlsVisible ? 1 : 0
        // Shown and taking clicks from the moment the controls are asked for (a pointer that moves onto
        // a control and clicks at once clicks the control, not the picture) until they have faded out.
        visible: block.model.controlsVisible || opacity > 0
        enabled: visible
        Behavior on opacity { NumberAnimation { duration: 220 } }
        onQualityRequested: block.qualityRequested()
        onCastRequested: block.castRequested()
        onFullscreenRequested: block.fullscreenRequested()
        onClipRequested: block.clipRequested()
    }
}
