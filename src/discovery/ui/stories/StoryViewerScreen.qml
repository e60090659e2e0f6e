pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery

// One user's stories full screen, then the next user's. A click on the left 30 % goes back,
// anywhere else forward (in Persian too; the arrow keys follow the reading direction); holding the mouse button or
// Space pauses; the wheel moves between users; Escape closes.
Rectangle {
    id: page
    objectName: "storyViewer"
    color: "black"
    focus: true

    property var feeds
    property int userIndex: 0
    readonly property StoryViewerState st: vm.state
    readonly property bool rtl: S.isPersian
    property real progress: 0
    property bool held: false

    StoryViewerModel {
        id: vm
        feeds: page.feeds
        userIndex: page.userIndex
    }

    Connections {
        target: page.st
        function onCloseRequested() { Navigator.back() }
        function onCommentsRequested(storyId) { comments.open(storyId) }
    }

    // After the first frame.
    Component.onCompleted: Qt.callLater(() => { if (page.st) page.st.start() })

    Timer {
        interval: 33
        repeat: true
        running: page.visible && page.st !== null && !page.st.closed
        onTriggered: page.progress = page.st.progress()
    }

    // While the comments are open their keys are theirs (a space typed there, an arrow at the field's end).
    Keys.onPressed: (event) => {
        if (!page.st || comments.visible)
            return
        if (event.key === Qt.Key_Escape) {
            page.st.close()
        } else if (event.key === Qt.Key_Right) {
            page.rtl ? page.st.previous() : page.st.next()
        } else if (event.key === Qt.Key_Left) {
            page.rtl ? page.st.next() : page.st.previous()
        } else if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
            page.st.pause()
        } else {
            return
        }
        event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (page.st && !comments.visible && event.key === Qt.Key_Space && !event.isAutoRepeat) {
            page.st.resume()
            event.accepted = true
        }
    }

    // ---- The media ----
    Image {
        id: photo
        objectName: "storyPhoto"
        anchors.fill: parent
        visible: page.st && !page.st.isVideo
        source: page.st && !page.st.isVideo ? ZvWidgets.imageSource(page.st.mediaUrl) : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        onStatusChanged: if (status === Image.Ready) Qt.callLater(() => { if (page.st) page.st.photoShown() })
    }
    ZvVideoSurface {
        id: videoOut
        objectName: "storyVideo"
        anchors.fill: parent
        fillMode: ZvVideoSurface.PreserveAspectCrop
        visible: page.st && page.st.isVideo && page.st.mediaReady
    }
    Connections {
        target: page.st
        function onChanged() {
            if (page.st.video)
                page.st.video.setVideoOutput(videoOut)
            if (!page.st.isVideo && photo.status === Image.Ready)
                Qt.callLater(() => { if (page.st) page.st.photoShown() })
        }
    }
    ZvSpinner {
        anchors.centerIn: parent
        running: page.st && ((page.st.isVideo && !page.st.mediaReady) || (!page.st.isVideo && photo.status === Image.Loading))
        visible: running
        light: true
    }
    Text {
        objectName: "storyBroken"
        anchors.centerIn: parent
        visible: page.st && !page.st.isVideo && photo.status === Image.Error
        text: String.fromCodePoint(0xF03E) // image
        color: "#80FFFFFF"
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: 48
    }

    // ---- Taps, holds and the wheel ----
    MouseArea {
        id: taps
        objectName: "storyTapLayer"
        anchors.fill: parent
        pressAndHoldInterval: 300
        onPressAndHold: { page.held = true; page.st.pause() }
        onReleased: (mouse) => {
            if (page.held) {
                page.held = false
                page.st.resume()
            }
        }
        onCanceled: if (page.held) { page.held = false; page.st.resume() }
        onClicked: (mouse) => page.st.tapAt(mouse.x, width)
        onWheel: (wheel) => {
            if (wheel.angleDelta.y < 0 || wheel.angleDelta.x < 0)
                page.st.nextUser()
            else if (wheel.angleDelta.y > 0 || wheel.angleDelta.x > 0)
                page.st.previousUser()
        }
    }

    // ---- The bars and the user ----
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        spacing: 10

        Row {
            id: bars
            objectName: "storyBars"
            width: parent.width
            readonly property int count: page.st ? page.st.count : 0
            Repeater {
                model: bars.count
                Item {
                    id: bar
                    required property int index
                    width: bars.width / bars.count
                    height: 2.5
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 2
                        anchors.rightMargin: 2
                        radius: height / 2
                        color: "#40FFFFFF"
                        Rectangle {
                            objectName: "storyBarFill"
                            height: parent.height
                            radius: height / 2
                            color: "white"
                            // The app's mirroring fills it from the right in Persian.
                            anchors.left: parent.left
                            width: parent.width * (bar.index < page.st.index ? 1 : bar.index > page.st.index ? 0 : page.progress)
                        }
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 10
            UserAvatar {
                anchors.verticalCenter: parent.verticalCenter
                radius: 16
                imageUrl: page.st ? page.st.avatarUrl : ""
                name: page.st ? page.st.userDisplayName : ""
            }
            Text {
                objectName: "storyUserName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - 36 - 20
                text: page.st ? page.st.userLabel : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            ZvIconButton {
                objectName: "storyClose"
                anchors.verticalCenter: parent.verticalCenter
                glyph: String.fromCodePoint(0xF00D) // xmark
                foreground: "white"
                onClicked: page.st.close()
            }
        }
    }

    // ---- Like and comments ----
    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        ZvIconButton {
            objectName: "storyLike"
            enabled: page.st && !page.st.liking
            glyph: String.fromCodePoint(0xF004) // heart
            foreground: page.st && page.st.liked ? "#FF3B5C" : "white"
            glyphSize: 22
            onClicked: page.st.toggleLike()
        }
        Text {
            objectName: "storyLikeCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: page.st && page.st.likeCount >= 1
            text: page.st ? S.viewerCount(page.st.likeCount) : ""
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        ZvIconButton {
            objectName: "storyComments"
            glyph: String.fromCodePoint(0xF075) // comment
            foreground: "white"
            glyphSize: 22
            tooltip: S.clipComments
            onClicked: page.st.openComments()
        }
    }

    StoryCommentsSheet {
        id: comments
        anchors.fill: parent
        onClosed: { page.forceActiveFocus(); if (page.st) page.st.commentsClosed() }
    }
}
