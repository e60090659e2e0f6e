pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// One ticket's thread: its messages, and the reply field below them.
Item {
    id: page
    objectName: "supportThreadScreen"

    // {id, subject, status, category}
    required property var ticket
    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index

    SupportThreadModel {
        id: vm
        ticket: page.ticket
        onSnack: (text) => snack.show(text, appBar.height)
        onSent: reply.text = ""
    }

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    Item {
        id: content
        anchors.fill: parent

        ZvSkeletonCards {
            visible: vm.loading
            anchors.fill: parent
            anchors.topMargin: appBar.height + 12
            anchors.bottomMargin: composer.height
        }

        Flickable {
            id: flick
            objectName: "threadMessages"
            visible: !vm.loading
            anchors.fill: parent
            anchors.bottomMargin: composer.height
            contentWidth: width
            contentHeight: messages.implicitHeight + appBar.height + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: messages
                y: appBar.height + 12
                width: Math.min(flick.width - 32, 620)
                x: (flick.width - width) / 2
                spacing: 8
                Repeater {
                    model: vm.messages
                    SupportBubble {
                        required property var modelData
                        width: messages.width
                        markup: modelData.markup
                        own: !modelData.isStaff
                        maxWidth: 340
                    }
                }
            }
        }

        Rectangle {
            id: composer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 64
            color: AppTheme.background
            Row {
                width: Math.min(parent.width - 32, 620)
                x: (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Controls.TextField {
                    id: reply
                    objectName: "threadReply"
                    width: parent.width - sendButton.width - 8
                    height: 42
                    placeholderText: S.replyHint
                    color: AppTheme.text
                    placeholderTextColor: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    background: Rectangle { radius: 12; color: AppTheme.inputFill }
                    onAccepted: vm.startSend(text)
                }
                ZvIconButton {
                    id: sendButton
                    objectName: "threadSend"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !vm.sending
                    glyph: String.fromCodePoint(0xF1D8)
                    foreground: AppTheme.accent
                    onClicked: vm.startSend(reply.text)
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        titleText: vm.subject
        stackIndex: page.stackIndex
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent; z: 1000 }
}
