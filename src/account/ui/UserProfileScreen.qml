import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// One channel's public page: banner, avatar, name with its marks, handle, counts, bio, the follow
// and watch buttons, the donation link and the channel's social links.
Item {
    id: page
    objectName: "userProfileScreen"

    required property string username
    // A ZvUser the opener already holds, shown at once (optional).
    property var seedUser
    readonly property alias model: vm
    readonly property var user: vm.user
    readonly property color liveRed: AppTheme.live

    UserProfileScreenModel {
        id: vm
        username: page.username
        seedUser: page.seedUser
        onLoginRequired: Navigator.open(Routes.SignIn, { from: "profile" })
        onOpenLiveRequested: (preview) => Navigator.open(Routes.Live, { preview: preview })
        onSnackBar: (text) => snack.show(text, 0)
    }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    ZvSkeletonProfile {
        objectName: "profileSkeleton"
        anchors.fill: parent
        visible: !vm.hasUser && vm.loading
    }

    // Without a profile to show: no such user (with the way back), or a load that failed (retry).
    Column {
        objectName: "profileRetry"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        visible: !vm.hasUser && !vm.loading
        Text {
            objectName: "profileStateText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vm.notFound ? S.userNotFound : S.connectionProblemTitle
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
        }
        ZvFilledButton {
            objectName: "profileRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: vm.notFound ? S.back : S.retry
            onClicked: vm.notFound ? Navigator.back() : vm.reload()
        }
    }

    // The way back while there is no profile (and so no banner with its own back button).
    GlassIconButton {
        objectName: "profileStateBack"
        visible: !vm.hasUser
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        icon: String.fromCodePoint(page.LayoutMirroring.enabled ? 0xF061 : 0xF060) // arrow-right / arrow-left
        tooltip: S.back
        onTap: Navigator.back()
    }

    // A count with its icon on a dark translucent pill; highlighted ones in blue.
    component StatPill: Rectangle {
        id: pill
        property string glyph: ""
        property string label: ""
        property bool highlighted: false
        height: 30
        width: pillRow.implicitWidth + 24
        radius: 15
        color: AppTheme.statPill
        border.width: 1
        border.color: highlighted ? AppTheme.brand : Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.35)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.glyph
                color: pill.highlighted ? AppTheme.dark.accent : AppTheme.muted
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 13
            }
            Text {
                objectName: "pillLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                textFormat: Text.PlainText
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    Flickable {
        id: flick
        objectName: "profileBody"
        anchors.fill: parent
        visible: vm.hasUser
        contentWidth: width
        contentHeight: body.height + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ZvScrollBehavior.enabled: true
        readonly property real pulled: Math.max(0, -contentY)
        onDragEnded: if (pulled >= 80) vm.reload()

        Column {
            id: body
            width: flick.width
            spacing: 12

            Item {
                id: header
                width: parent.width
                height: banner.height + 48

                Item {
                    id: banner
                    width: parent.width
                    height: Math.min(220, Math.max(150, width * 0.32))
                    Rectangle {
                        objectName: "bannerFallback"
                        anchors.fill: parent
                        visible: !bannerImage.ready
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Qt.rgba(0.12, 0.34, 0.96, 0.55) }
                            GradientStop { position: 1; color: "#0B0B0F" }
                        }
                    }
                    ZvRoundedImage {
                        id: bannerImage
                        objectName: "bannerImage"
                        anchors.fill: parent
                        url: page.user.bannerUrl
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.45; color: "transparent" }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
                        }
                    }
                    GlassIconButton {
                        objectName: "profileBack"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 12
                        icon: String.fromCodePoint(page.LayoutMirroring.enabled ? 0xF061 : 0xF060) // arrow-right / arrow-left
                        tooltip: S.back
                        onTap: Navigator.back()
                    }
                    Rectangle {
                        objectName: "liveNowBadge"
                        visible: page.user.isLive
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 18
                        height: 24
                        width: badgeText.implicitWidth + 20
                        radius: 6
                        color: page.liveRed
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: S.liveNow.toUpperCase()
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: banner.height - height / 2
                    width: avatar.outerSize + 8
                    height: width
                    radius: width / 2
                    color: AppTheme.background
                    UserAvatar {
                        id: avatar
                        objectName: "profileAvatar"
                        anchors.centerIn: parent
                        radius: 44
                        name: page.user.displayName !== "" ? page.user.displayName : page.user.username
                        imageUrl: page.user.avatarUrl
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Text {
                    objectName: "profileName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, body.width - 160)
                    text: page.user.displayName !== "" ? page.user.displayName : page.user.username
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 24
                    font.weight: Font.Bold
                }
                VerifiedTick {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.user.isPartner || page.user.isStreamer
                    partner: page.user.isPartner
                    streamer: page.user.isStreamer
                }
                Rectangle {
                    objectName: "liveNowPill"
                    visible: page.user.isLive
                    anchors.verticalCenter: parent.verticalCenter
                    height: 24
                    width: pillRowLive.implicitWidth + 16
                    radius: 12
                    color: page.liveRed
                    Row {
                        id: pillRowLive
                        anchors.centerIn: parent
                        spacing: 5
                        Rectangle { width: 6; height: 6; radius: 3; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: S.liveNow.toUpperCase()
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.Bold
                        }
                    }
                    TapHandler { onTapped: vm.openLive() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }

            Text {
                objectName: "profileHandle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "@" + page.user.username
                textFormat: Text.PlainText
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                StatPill {
                    objectName: "followersPill"
                    glyph: String.fromCodePoint(0xF0C0) // users
                    label: S.followers(vm.followerCount)
                    highlighted: true
                }
                StatPill {
                    objectName: "viewsPill"
                    visible: page.user.totalViews > 0
                    glyph: String.fromCodePoint(0xF06E) // eye
                    label: S.views(page.user.totalViews)
                }
            }

            Text {
                objectName: "profileBio"
                visible: page.user.bio.trim() !== ""
                x: 24
                width: parent.width - 48
                text: page.user.bio
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }
            Text {
                objectName: "profileStreamDescription"
                visible: page.user.streamDescription.trim() !== ""
                x: 24
                width: parent.width - 48
                text: page.user.streamDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            Item {
                id: buttons
                x: 20
                width: Math.min(parent.width - 40, 560)
                anchors.horizontalCenter: parent.horizontalCenter
                height: 48
                readonly property real half: (width - 12) / 2
                Loader {
                    objectName: "followSlot"
                    width: buttons.half
                    height: 48
                    sourceComponent: vm.isFollowing ? followingButton : followButton
                }
                // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
                // qmllint disable unqualified
                Component {
                    id: followingButton
                    OutlinedButton {
                        objectName: "followButton"
                        text: S.followingBtn
                        glyph: String.fromCodePoint(0xF004) // heart
                        enabled: !vm.followBusy
                        onClicked: vm.follow()
                    }
                }
                // qmllint enable unqualified
                // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
                // qmllint disable unqualified
                Component {
                    id: followButton
                    ZvFilledButton {
                        objectName: "followButton"
                        text: S.follow
                        glyph: String.fromCodePoint(0xF004)
                        enabled: !vm.followBusy
                        onClicked: vm.follow()
                    }
                }
                // qmllint enable unqualified
                Loader {
                    x: buttons.half + 12
                    width: buttons.half
                    height: 48
                    sourceComponent: page.user.isLive ? watchButton : channelButton
                }
                // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
                // qmllint disable unqualified
                Component {
                    id: watchButton
                    Controls.Button {
                        id: liveButton
                        objectName: "liveButton"
                        text: S.watchLive
                        hoverEnabled: true
                        background: Rectangle {
                            radius: height / 2
                            color: page.liveRed
                            Rectangle { anchors.fill: parent; radius: height / 2; color: "white"; opacity: liveButton.down ? 0.16 : liveButton.hovered ? 0.08 : 0 }
                        }
                        contentItem: Text {
                            text: liveButton.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: AppTheme.metrics.buttonLabelSize
                            font.weight: AppTheme.metrics.buttonLabelWeight
                        }
                        onClicked: vm.openLive()
                    }
                }
                // qmllint enable unqualified
                // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
                // qmllint disable unqualified
                Component {
                    id: channelButton
                    OutlinedButton {
                        objectName: "liveButton"
                        text: S.viewChannel
                        onClicked: vm.openLive()
                    }
                }
                // qmllint enable unqualified
            }

            OutlinedButton {
                objectName: "donateButton"
                // Only for a link it will open: the model gives "" for anything else.
                visible: vm.donateLink !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: buttons.width
                text: S.donate
                glyph: String.fromCodePoint(0xF4C0) // hand holding dollar
                onClicked: vm.openUrl(vm.donateLink)
            }

            Flow {
                objectName: "socialRow"
                visible: vm.socialLinks.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitRowWidth, body.width - 40)
                readonly property real implicitRowWidth: vm.socialLinks.length * 60 - 12
                spacing: 12
                Repeater {
                    model: vm.socialLinks
                    // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
                    // qmllint disable unqualified
                    SocialBrandButton {
                        required property var modelData
                        kind: modelData.network
                        onTap: vm.openUrl(modelData.url)
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    ZvTopSnackBar {
        id: snack
        anchors.fill: parent
    }
}
