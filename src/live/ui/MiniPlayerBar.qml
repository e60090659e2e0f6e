import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The parked live stream above the tab bar: its picture (or the channel's avatar), the name, a "Live
// now" tag and the title, play/pause and close. A tap brings the live screen back with the same player.
Item {
    id: root
    objectName: "miniPlayerBar"

    property Item backdrop: null
    readonly property bool shown: MiniPlayerState.hasPreview
    readonly property var preview: MiniPlayerState.preview
    readonly property LivePlayer player: MiniPlayerState.safeController
    readonly property bool playing: player !== null && player.playing

    signal openLive(var preview)

    visible: shown
    implicitHeight: shown ? 58 + 8 : 0

    onPlayerChanged: if (player && thumbVideo.item) player.setVideoOutput(thumbVideo.item)

    ZvGlassBacking {
        surface: bar
    }

    GlassSurface {
        id: bar
        x: 18
        width: parent.width - 36
        height: 58
        radius: 24
        backdrop: root.backdrop
        look: ChromeLooks.miniPlayer(GlassStyleState.intensity, AppTheme.isDark)
    }

    // The bar takes its own presses: the list under it never sees them (a handler's passive grab
    // would let the row below take the click too). The buttons lie above it and take theirs.
    MouseArea {
        objectName: "miniPlayerTap"
        x: bar.x
        width: bar.width
        height: bar.height
        enabled: root.shown
        cursorShape: Qt.PointingHandCursor
        onClicked: if (MiniPlayerState.hasPreview) root.openLive(MiniPlayerState.preview)
    }

    Row {
        x: bar.x + 10
        width: bar.width - 20
        height: bar.height
        spacing: 10

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42

            Rectangle {
                id: thumb
                anchors.fill: parent
                radius: 12
                color: "black"
                visible: root.player !== null
                layer.enabled: visible
                // Made only while a player is parked: the first video output of the app starts the
                // whole media framework, which a home tab without one does without.
                Loader {
                    id: thumbVideo
                    anchors.fill: parent
                    active: root.player !== null
                    sourceComponent: ZvVideoSurface {
                        objectName: "miniPlayerVideo"
                        fillMode: ZvVideoSurface.PreserveAspectCrop
                    }
                    onLoaded: if (root.player) root.player.setVideoOutput(item)
                }
            }
            UserAvatar {
                visible: root.player === null
                anchors.centerIn: parent
                radius: 21
                name: root.preview.name
                imageUrl: root.preview.avatarUrl
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 42 - 10 - buttons.width - 10
            spacing: 2

            Text {
                objectName: "miniPlayerName"
                width: parent.width
                text: root.preview.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
            Row {
                spacing: 6
                width: parent.width
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: liveTag.implicitWidth + 12
                    height: liveTag.implicitHeight + 4
                    radius: 6
                    color: AppTheme.live
                    Text {
                        id: liveTag
                        anchors.centerIn: parent
                        text: S.liveNow
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 9
                        font.weight: 800
                        font.letterSpacing: 0.4
                        font.capitalization: Font.AllUppercase
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - liveTag.implicitWidth - 18
                    objectName: "miniPlayerTitle"
                    text: MiniPlayerState.reconnecting ? S.liveReconnecting : root.preview.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.dark.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
        }

        Row {
            id: buttons
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ZvIconButton {
                objectName: "miniPlayerPlayPause"
                glyph: root.playing ? ZvGlyphs.pause : ZvGlyphs.play
                glyphSize: 28
                tooltip: root.playing ? S.pause : S.miniPlayerResume
                onClicked: {
                    if (root.player === null)
                        root.openLive(MiniPlayerState.preview)
                    else
                        MiniPlayerState.togglePlayPause()
                }
            }
            ZvIconButton {
                objectName: "miniPlayerClose"
                glyph: ZvGlyphs.xmark
                glyphSize: 20
                tooltip: S.close
                onClicked: MiniPlayerState.clear()
            }
        }
    }
}
