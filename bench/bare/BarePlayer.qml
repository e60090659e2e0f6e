import QtQuick
import QtMultimedia

// A video player and nothing else: the source is set once the window is up, or at a click on it
// when it waits for one.
Rectangle {
    id: root
    color: "black"
    property url address
    property bool waitsForClick: false
    // A second playlist (a quality switch): a click sets it as the source once this is set, and the
    // picture is hidden, as the app's player shows its waiting view, until the C++ side has seen a
    // frame of the new stream.
    property url switchAddress
    property bool switchArmed: false
    property bool switching: false

    MediaPlayer {
        id: player
        videoOutput: video
        audioOutput: AudioOutput {}
    }
    VideoOutput {
        id: video
        objectName: "video"
        anchors.fill: parent
        visible: !root.switching
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.waitsForClick || root.switchArmed
        onClicked: {
            if (root.switchArmed) {
                root.switchArmed = false
                root.switching = true
                player.source = root.switchAddress
                player.play()
                return
            }
            root.waitsForClick = false
            root.start()
        }
    }
    function start() {
        player.source = root.address
        player.play()
    }
}
