pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The card about a chat line's author, from the bottom of the window: picture, names, badges and
// followers, profile and follow, and for a viewer who may moderate the author the time-outs, the
// chat ban, the site ban and the line's pin and delete.
ZvGlassDialog {
    id: sheet
    objectName: "chatUserSheet"
    fillOpacity: 0.7

    readonly property alias model: vm

    // The card's outcome texts, for the screen's snack bar.
    signal notice(string text)
    signal loginRequested()
    signal profileRequested(var arguments)

    function openFor(channelId, message) {
        vm.open(channelId, message)
        open()
    }

    width: parent ? Math.min(520, parent.width - 24) : 480
    // The card and its margins, within the window; a taller card scrolls.
    height: Math.min(card.implicitHeight + 32, parent ? parent.height - 24 : 600)
    y: parent ? parent.height - height - 12 : 0
    onClosed: vm.close()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }

    ChatUserSheetModel {
        id: vm
        onSnackBar: (text) => sheet.notice(text)
        onLoginRequired: sheet.loginRequested()
    }

    Flickable {
        id: scroller
        objectName: "chatUserScroller"
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: card.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: scroller.interactive ? Controls.ScrollBar.AsNeeded : Controls.ScrollBar.AlwaysOff
        }

        Column {
            id: card
            width: parent.width
            spacing: 12

            // Picture, names and the close button.
            Item {
                width: parent.width
                height: Math.max(avatar.outerSize, names.implicitHeight)
                UserAvatar {
                    id: avatar
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 28
                    imageUrl: vm.avatarUrl
                    name: vm.name
                }
                Column {
                    id: names
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "chatUserName"
                        width: parent.width
                        // At the start side whatever the name's own script (mirrored in Persian).
                        horizontalAlignment: Text.AlignLeft
                        text: vm.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 17
                        font.bold: true
                    }
                    Text {
                        objectName: "chatUserHandle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: "@" + vm.username
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
                ZvIconButton {
                    id: closeButton
                    objectName: "chatUserClose"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    glyph: ZvGlyphs.xmark
                    glyphSize: 18
                    onClicked: sheet.close()
                }
            }

            ZvSkeletonInline {
                visible: vm.loading
                width: parent.width
            }

            Flow {
                objectName: "chatUserBadges"
                visible: !vm.loading && vm.badges.length > 0
                width: parent.width
                spacing: 6
                Repeater {
                    model: vm.badges
                    Rectangle {
                        required property var modelData
                        readonly property color tone: modelData.color
                        width: badgeText.implicitWidth + 16
                        height: 24
                        radius: 12
                        color: Qt.rgba(tone.r, tone.g, tone.b, 0.18)
                        border.width: 1
                        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.45)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: parent.modelData.label
                            textFormat: Text.PlainText
                            color: parent.tone
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.bold: true
                        }
                    }
                }
            }

            Text {
                objectName: "chatUserFollowers"
                width: parent.width
                visible: !vm.loading && vm.loaded
                text: vm.followersText
                textFormat: Text.PlainText
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }

            ModButton {
                objectName: "chatUserSignIn"
                visible: !vm.loading && vm.showSignIn
                width: parent.width
                text: S.signIn
                onClicked: sheet.loginRequested()
            }

            Row {
                visible: !vm.loading
                width: parent.width
                spacing: 8
                ModButton {
                    objectName: "chatUserProfile"
                    kind: "outlined"
                    width: vm.loaded ? (parent.width - 8) / 2 : parent.width
                    text: S.profile
                    enabled: !vm.busy
                    onClicked: {
                        const args = vm.profileArguments()
                        sheet.close()
                        sheet.profileRequested(args)
                    }
                }
                ModButton {
                    objectName: "chatUserFollow"
                    visible: vm.loaded
                    kind: "tonal"
                    width: (parent.width - 8) / 2
                    text: vm.following ? S.followingUser : S.follow
                    enabled: !vm.busy
                    onClicked: vm.toggleFollow()
                }
            }

            Column {
                objectName: "chatUserModControls"
                visible: !vm.loading && vm.showModControls
                width: parent.width
                spacing: 10

                Row {
                    visible: vm.showMessageActions
                    width: parent.width
                    spacing: 8
                    ModButton {
                        objectName: "chatUserPin"
                        kind: "outlined"
                        glyph: String.fromCodePoint(0xF08D)
                        text: ""
                        width: 48
                        enabled: !vm.busy
                        Controls.ToolTip.visible: hovered
                        Controls.ToolTip.text: S.pinMessage
                        onClicked: vm.act("pin_message")
                    }
                    ModButton {
                        objectName: "chatUserDelete"
                        kind: "outlined"
                        glyph: String.fromCodePoint(0xF2ED)
                        text: ""
                        width: 48
                        enabled: !vm.busy
                        Controls.ToolTip.visible: hovered
                        Controls.ToolTip.text: S.deleteMessage
                        onClicked: vm.act("delete_message")
                    }
                }
                Text {
                    width: parent.width
                    text: S.timeout
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                }
                Flow {
                    objectName: "chatUserTimeouts"
                    visible: !vm.chatBanned
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: ModChoices.timeouts
                        ModButton {
                            required property var modelData
                            objectName: "chatUserTimeout" + modelData.minutes
                            kind: "tonal"
                            tone: AppTheme.dark.accent
                            implicitHeight: 32
                            text: modelData.label
                            enabled: !vm.busy
                            onClicked: vm.act("timeout", modelData.minutes)
                        }
                    }
                }
                ModButton {
                    objectName: "chatUserBan"
                    width: parent.width
                    kind: vm.chatBanned ? "outlined" : "filled"
                    tone: AppTheme.live
                    text: vm.chatBanned ? S.unbanFromChat : S.banFromChat
                    enabled: !vm.busy
                    onClicked: vm.act(vm.chatBanned ? "unban" : "ban")
                }
                ModButton {
                    objectName: "chatUserSiteBan"
                    visible: vm.showSiteBan
                    width: parent.width
                    kind: "outlined"
                    text: vm.siteBanned ? S.removeSiteBan : S.siteBan
                    enabled: !vm.busy
                    onClicked: vm.act("site_ban")
                }
            }
        }
    }
}
