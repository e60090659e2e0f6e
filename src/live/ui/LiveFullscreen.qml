import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as Tpl
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
import Zelvane.Live
// The live over the whole window with the chat beside it. The window itself goes fullscreen while
// this is open and comes back as it was. The picture is the live screen's current player, whichever
// that is now; the chat is the screen's own chat column.
Controls.Popup {
    id: view
    objectName: "liveFullscreen"

    required property LiveScreenModel screen
    readonly property alias model: fs
    // The chat's moderation, as in the live screen's column: the channel whose chat it is and whether
    // the viewer may moderate it (the rows' buttons). A name tapped and the tools' gear go to the
    // screen, which opens its sheets over this view.
    property var channelId: 0
    property bool canModerate: false
    signal authorTapped(var message)
    signal modToolsRequested()
    signal notice(string text)

    // A notice said over the view: the screen's own bar lies under it.
    function notify(text) {
        snack.duration = 2000
        snack.show(text, 0)
    }

    parent: Tpl.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    margins: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Controls.Popup.NoAutoClose

    // The picture and the chat beside it are made the first time the view opens, then kept: a
    // viewer who never goes fullscreen pays for neither (the chat column is a whole second one).
    property bool made: false

    // The chat stands beside the picture only where that leaves the picture most of the width; on a
    // narrower window the picture takes it all, and the chat, when opened, lies over its end.
    readonly property real chatWidth: 320
    readonly property bool chatBeside: width >= 2.5 * chatWidth

    // Opens over the screen when its player is ready; otherwise nothing happens.
    function openView() {
        // Made before the player is handed over, so the picture is there to take it.
        view.made = true
        if (fs.openOver(view.screen, view.parent ? view.parent.Window.window : null)) {
            if (!view.chatBeside)
                fs.setChatOpen(false)
            view.open()
        }
    }
    function closeView() {
        fs.close()
    }

    FullscreenLiveModel {
        id: fs
        onClosed: view.close()
    }
    onClosed: fs.close()

    background: Rectangle { color: "black" }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 280; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 280; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 340; easing.type: Easing.InCubic }
            NumberAnimation { property: "scale"; from: 1; to: 0.94; duration: 340; easing.type: Easing.InCubic }
        }
    }

    contentItem: FocusScope {
        id: body
        focus: true
        // Escape or F leaves; Space and M act on the player as on the live screen.
        Keys.onPressed: (event) => {
            const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            if (event.key === Qt.Key_Escape || (event.key === Qt.Key_F && plain)) {
                fs.close()
                event.accepted = true
            } else if (event.key === Qt.Key_Space) {
                fs.togglePlayPause()
                event.accepted = true
            } else if (event.key === Qt.Key_M && plain) {
                fs.toggleMute()
                event.accepted = true
            }
        }

        Loader {
            anchors.fill: parent
            active: view.made
            sourceComponent: bodyParts
        }
        ZvTopSnackBar {
            id: snack
            anchors.fill: parent
        }
    }

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: bodyParts

        Item {
            // Placed by coordinates: video left and chat right in both languages, as on the live screen.
            Item {
                id: videoArea
                objectName: "fullscreenVideoArea"
                x: 0
                width: parent.width - (fs.chatOpen && view.chatBeside ? panel.width : 0)
                height: parent.height
                clip: true
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true

                ZvVideoSurface {
                    id: video
                    objectName: "fullscreenVideo"
                    anchors.fill: parent
                    fillMode: ZvVideoSurface.PreserveAspectFit
                }
                readonly property LivePlayer player: fs.player
                onPlayerChanged: if (player) player.setVideoOutput(video)

                TapHandler {
                    objectName: "fullscreenTap"
                    onTapped: fs.togglePlayPause()
                    onDoubleTapped: fs.close()
                }
                HoverHandler {
                    property point last: Qt.point(-1, -1)
                    onPointChanged: {
                        const at = point.scenePosition
                        if (!hovered || (at.x === last.x && at.y === last.y))
                            return
                        last = at
                        fs.pointerMoved()
                    }
                }

                Rectangle {
                    objectName: "fullscreenPausedMark"
                    visible: fs.player !== null && !fs.playing
                    anchors.centerIn: parent
                    width: 72
                    height: 72
                    radius: 36
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 3
                        text: ZvGlyphs.play
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.iconFamily
                        font.weight: AppTheme.iconWeight
                        font.pixelSize: 44
                    }
                }

                ZvSpinner {
                    anchors.centerIn: parent
                    visible: fs.player === null
                    running: visible
                }

                Item {
                    objectName: "fullscreenControls"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    height: 42
                    opacity: fs.controlsVisible ? 1 : 0
                    enabled: fs.controlsVisible
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 220 } }

                    GlassIconButton {
                        id: exitButton
                        objectName: "fullscreenExit"
                        icon: String.fromCodePoint(0xF066) // compress
                        onTap: fs.close()
                    }
                    Text {
                        objectName: "fullscreenName"
                        x: exitButton.width + 10
                        width: trailing.x - x - 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: fs.channelName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Row {
                        id: trailing
                        x: parent.width - width
                        spacing: 8
                        ViewerPill {
                            objectName: "fullscreenViewerPill"
                            visible: !fs.chatOpen
                            anchors.verticalCenter: parent.verticalCenter
                            count: fs.viewerCount
                        }
                        GlassIconButton {
                            objectName: "fullscreenMute"
                            icon: fs.muted ? ZvGlyphs.volumeXmark : ZvGlyphs.volumeHigh
                            onTap: fs.toggleMute()
                        }
                        GlassIconButton {
                            objectName: "fullscreenChatToggle"
                            icon: fs.chatOpen ? String.fromCodePoint(0xF075) : String.fromCodePoint(0xF4B3) // comment / comment-slash
                            onTap: fs.toggleChat()
                        }
                    }
                }
            }

            Rectangle {
                id: panel
                objectName: "fullscreenChatPanel"
                visible: fs.chatOpen
                x: parent.width - width
                width: Math.min(view.chatWidth, parent.width)
                height: parent.height
                color: "#EE0E0E10"

                Item {
                    id: panelHeader
                    width: parent.width
                    height: 40
                    // In the reading direction of the language, like the chat column under it.
                    LayoutMirroring.enabled: S.isPersian
                    LayoutMirroring.childrenInherit: true

                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.isPersian ? "چت" : "Chat"
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: ZvGlyphs.eye
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 14
                        }
                        Text {
                            objectName: "fullscreenViewers"
                            anchors.verticalCenter: parent.verticalCenter
                            text: fs.viewersLabel
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.bold: true
                        }
                        ZvIconButton {
                            objectName: "fullscreenChatClose"
                            glyph: ZvGlyphs.xmark
                            glyphSize: 14
                            foreground: Qt.rgba(1, 1, 1, 0.7)
                            onClicked: fs.setChatOpen(false)
                        }
                    }
                }
                Rectangle {
                    id: panelDivider
                    y: panelHeader.height
                    width: parent.width
                    height: 1
                    color: AppTheme.dark.divider
                }
                // The live screen's own chat column, on its model: the same rows, input and sending.
                LiveChatColumn {
                    objectName: "fullscreenChatColumn"
                    y: panelDivider.y + 1
                    width: parent.width
                    height: parent.height - y
                    color: "transparent"
                    showDivider: false
                    // The panel is dark over the video in both themes, and so are its rows.
                    colours: AppTheme.dark
                    list: view.screen.chatList
                    composer: view.screen.chatComposer
                    emojis: view.screen.chatEmojis
                    channelId: view.channelId
                    canModerate: view.canModerate
                    onAuthorTapped: (message) => view.authorTapped(message)
                    onModToolsRequested: view.modToolsRequested()
                    onNotice: (text) => view.notice(text)
                    LayoutMirroring.enabled: S.isPersian
                    LayoutMirroring.childrenInherit: true
                    onEscaped: body.forceActiveFocus()
                }
            }
        }
    }
    // qmllint enable unqualified
}
