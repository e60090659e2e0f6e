import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design

// The comments of the story shown, over the viewer: the list and, for a signed-in user, a line to
// add one. open(storyId) shows it; `closed` tells the viewer to go on.
Item {
    id: sheet
    objectName: "storyCommentsSheet"
    visible: false
    signal closed()

    function open(storyId) {
        loader.storyId = storyId
        loader.active = true
        visible = true
    }
    function close() {
        if (!visible)
            return
        visible = false
        loader.active = false
        closed()
    }

    Keys.onEscapePressed: close()

    // A click outside the panel closes it.
    MouseArea {
        anchors.fill: parent
        onClicked: sheet.close()
        onWheel: (wheel) => wheel.accepted = true
    }

    Loader {
        id: loader
        property real storyId: 0
        active: false
        width: Math.min(parent.width - 24, 640)
        height: parent.height * 0.55
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: Rectangle {
            id: panel
            color: AppTheme.dark.surface
            border.color: AppTheme.dark.divider
            border.width: 1
            radius: 20
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true

            StoryCommentsState {
                id: cs
                storyId: loader.storyId
                onSent: input.text = ""
                onFailed: (message, failure) => snack.show(ZvErrors.friendly(failure, S.isPersian), 0)
            }
            // Clicks on the panel stay on it.
            MouseArea { anchors.fill: parent }

            Item {
                id: header
                width: parent.width
                height: 52
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.clipComments
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
                ZvIconButton {
                    objectName: "commentsClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: String.fromCodePoint(0xF00D)
                    foreground: "white"
                    onClicked: sheet.close()
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.dark.divider }
            }

            Item {
                id: body
                anchors.top: header.bottom
                anchors.bottom: footer.top
                width: parent.width
                clip: true
                ZvSkeletonSearchList {
                    anchors.fill: parent
                    visible: cs.loading
                }
                Text {
                    objectName: "commentsMessage"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !cs.loading && (cs.error !== "" || cs.comments.length === 0)
                    text: cs.error !== "" ? ZvErrors.friendly(cs.failure, S.isPersian) : S.noCommentsYet
                    textFormat: Text.PlainText
                    color: cs.error !== "" ? "white" : AppTheme.dark.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                ListView {
                    objectName: "commentsList"
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: !cs.loading && cs.error === "" && cs.comments.length > 0
                    model: cs.comments
                    spacing: 10
                    delegate: Row {
                        id: comment
                        required property var modelData
                        width: ListView.view.width
                        spacing: 10
                        UserAvatar { radius: 16; imageUrl: comment.modelData.avatarUrl; name: comment.modelData.name }
                        Column {
                            width: parent.width - 42
                            // Both start beside the avatar, whichever script they are in.
                            Text {
                                objectName: "storyCommentName"
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: comment.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "white"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.Bold
                            }
                            Text {
                                objectName: "storyCommentMessage"
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: comment.modelData.message
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: "#E4E4E7"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }

            Row {
                id: footer
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                anchors.left: parent.left
                anchors.leftMargin: 12
                width: parent.width - 24
                spacing: 8
                Controls.TextField {
                    id: input
                    objectName: "commentInput"
                    width: parent.width - send.width - 8
                    height: 40
                    placeholderText: S.addComment
                    placeholderTextColor: "#80FFFFFF"
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    // Mirrored with the layout in Persian: the cursor and the hint start on the right.
                    horizontalAlignment: TextInput.AlignLeft
                    background: Rectangle { radius: 20; color: "#27272A" }
                    leftPadding: 14
                    rightPadding: 14
                    onAccepted: cs.send(text)
                    Component.onCompleted: forceActiveFocus()
                    Keys.onEscapePressed: sheet.close()
                }
                ZvIconButton {
                    id: send
                    objectName: "commentSend"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !cs.sending
                    opacity: enabled ? 1 : 0.5
                    glyph: String.fromCodePoint(0xF1D8) // paper-plane
                    foreground: AppTheme.brand
                    onClicked: cs.send(input.text)
                }
            }
            ZvTopSnackBar { id: snack; anchors.fill: parent }
        }
        // qmllint enable unqualified
    }
}
