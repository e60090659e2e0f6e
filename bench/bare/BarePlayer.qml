import QtQuick
import QtMultimedia

// A video player and nothing else: the source is set once the window is up, or at a click on it
// when it waits for one.
Rectangle {
    id: root
    color: "black"
    property url address
    property bool waitsForClick: false

    MediaPlayer {
        id: player
        videoOutput: video
        audioOutput: AudioOutput {}
    }
    VideoOutput {
        id: video
        objectName: "video"
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.waitsForClick
        onClicked: {
            root.waitsForClick = false
            root.start()
        }
    }
    function start() {
        player.source = root.address
        player.play()
    }
}
