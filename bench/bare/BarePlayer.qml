import QtQuick
import QtMultimedia

// A video player and nothing else: the source is set once the window is up.
Rectangle {
    id: root
    color: "black"
    property url address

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
    function start() {
        player.source = root.address
        player.play()
    }
}
