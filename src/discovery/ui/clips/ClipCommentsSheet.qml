import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as Tpl
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The comments of a clip, over the playing clip: the list and, for a signed-in viewer, a line to
// post one. Its count goes back to the clip.
Controls.Drawer {
    id: sheet
    objectName: "clipCommentsSheet"

    property ClipPageModel page: null

    function openFor(p) {
        if (!p) return
        page = p
        loader.active = false
        loader.active = true
        open()
    }

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? Math.round(parent.height * 0.62) : 0
    parent: Tpl.Overlay.overlay
    modal: true
    dim: true
    onClosed: loader.active = false

    background: Rectangle {
        color: "#15151A"
        radius: 20
        // Only the top corners are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: parent.color
        }
    }

    contentItem: Loader {
        id: loader
        active: false
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: Item {
            id: content
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true

            ClipCommentsModel {
                id: sheetModel
                clipId: sheet.page ? sheet.page.clip.id : 0
                onCounted: (count) => { if (sheet.page) sheet.page.setCommentCount(count) }
                onPosted: input.text = ""
                onSnackBar: (text) => snack.show(text, 0)
            }

            Rectangle {
                id: handle
                y: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            Text {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 16
                y: 26
                text: S.clipComments
                horizontalAlignment: Text.AlignLeft
                color: "white"
                font.family: AppTheme.fontFamily
                font.bold: true
                font.pixelSize: 17
            }

            Item {
                id: listArea
                anchors.top: header.bottom
                anchors.topMargin: 12
                anchors.bottom: inputRow.top
                anchors.bottomMargin: 8
                anchors.left: parent.left
                anchors.right: parent.right

                ZvSpinner {
                    anchors.centerIn: parent
                    running: sheetModel.loading
                    visible: running
                    light: true
                }
                Text {
                    objectName: "commentsError"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    visible: !sheetModel.loading && sheetModel.error !== ""
                    text: sheetModel.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "commentsEmpty"
                    anchors.centerIn: parent
                    visible: !sheetModel.loading && sheetModel.error === "" && sheetModel.count === 0
                    text: S.noCommentsYet
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                ListView {
                    objectName: "commentsList"
                    anchors.fill: parent
                    clip: true
                    visible: !sheetModel.loading && sheetModel.error === "" && sheetModel.count > 0
                    model: sheetModel.comments
                    spacing: 12
                    delegate: Item {
                        id: comment
                        required property var modelData
                        width: ListView.view.width
                        height: Math.max(avatar.height, texts.height)
                        // Anchored, not placed by x: the mirroring puts the avatar at the right in Persian.
                        UserAvatar {
                            id: avatar
                            objectName: "commentAvatar"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            radius: 16
                            imageUrl: comment.modelData.avatarUrl
                            name: comment.modelData.displayName
                        }
                        Column {
                            id: texts
                            objectName: "commentTexts"
                            anchors.left: avatar.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            spacing: 2
                            Text {
                                width: parent.width
                                text: comment.modelData.displayName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                                color: "white"
                                font.family: AppTheme.fontFamily
                                font.bold: true
                                font.pixelSize: 14
                            }
                            Text {
                                width: parent.width
                                text: comment.modelData.message
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                                color: Qt.rgba(1, 1, 1, 0.85)
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }

            Row {
                id: inputRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                spacing: 8
                Controls.TextField {
                    id: input
                    objectName: "commentInput"
                    width: parent.width - send.width - parent.spacing
                    placeholderText: S.writeComment
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                    color: "white"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    leftPadding: 14
                    rightPadding: 14
                    horizontalAlignment: S.isPersian ? Text.AlignRight : Text.AlignLeft
                    background: Rectangle {
                        radius: 20
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }
                    onAccepted: sheetModel.submit(text)
                }
                Controls.RoundButton {
                    id: send
                    objectName: "commentSend"
                    width: 40
                    height: 40
                    enabled: !sheetModel.sending
                    onClicked: sheetModel.submit(input.text)
                    contentItem: Text {
                        text: String.fromCodePoint(0xF1D8) // paper-plane
                        color: "white"
                        font.family: AppTheme.iconFamily
                        font.weight: AppTheme.iconWeight
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 20
                        color: AppTheme.brand
                        opacity: send.enabled ? 1 : 0.5
                    }
                }
            }

            ZvTopSnackBar {
                id: snack
                anchors.fill: parent
            }
        }
        // qmllint enable unqualified
    }
}
