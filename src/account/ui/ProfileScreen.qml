import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Account
// The signed-in user's own page: banner, avatar, name, handle, bio and counts, and the way to the
// editor, the settings, the activity page, the Zelo shop and sign-out. Signed out, a guest header
// and the sign-in button.
Item {
    id: page
    objectName: "profileScreen"

    readonly property bool signedIn: AuthState.signedIn
    readonly property var user: AuthState.user
    readonly property int stackIndex: Controls.StackView.index

    OwnProfileScreenModel { id: vm }
    // The counts are read from the public profile whenever the page opens, comes back on top or
    // shows another user.
    readonly property string shownUsername: user ? user.username : ""
    readonly property bool onTop: NavigatorPage.isTop
    onShownUsernameChanged: if (shownUsername !== "") vm.refreshCounts()
    onOnTopChanged: if (onTop && shownUsername !== "") vm.refreshCounts()

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()
    Component.onCompleted: {
        forceActiveFocus()
        if (shownUsername !== "")
            vm.refreshCounts()
    }

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    ZvSkeletonProfile {
        objectName: "ownProfileSkeleton"
        anchors.fill: parent
        anchors.topMargin: appBar.height
        visible: AuthState.loading && !page.signedIn
    }

    component StatCell: Column {
        property string value: ""
        property string label: ""
        spacing: 2
        Text {
            objectName: "statValue"
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.value
            textFormat: Text.PlainText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            objectName: "statLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            textFormat: Text.PlainText
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    Item {
        id: content
        anchors.fill: parent
        visible: !(AuthState.loading && !page.signedIn)

        Flickable {
            id: flick
            objectName: "ownProfileBody"
            anchors.fill: parent
            anchors.bottomMargin: footer.height
            contentWidth: width
            contentHeight: body.height + appBar.height + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}

            Column {
                id: body
                y: appBar.height
                width: flick.width
                spacing: 12

                Item {
                    id: header
                    width: parent.width
                    height: banner.height + 52

                    Item {
                        id: banner
                        width: parent.width
                        height: Math.min(200, Math.max(140, width * 0.3))
                        Rectangle {
                            objectName: "ownBannerFallback"
                            anchors.fill: parent
                            visible: !bannerImage.ready
                            gradient: Gradient {
                                orientation: Gradient.Vertical
                                GradientStop { position: 0; color: AppTheme.bannerTop }
                                GradientStop { position: 1; color: AppTheme.bannerBottom }
                            }
                        }
                        ZvRoundedImage {
                            id: bannerImage
                            objectName: "ownBannerImage"
                            anchors.fill: parent
                            url: page.signedIn ? page.user.bannerUrl : ""
                        }
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0.45; color: "transparent" }
                                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.5) }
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
                            objectName: "ownAvatar"
                            anchors.centerIn: parent
                            radius: 44
                            name: !page.signedIn ? "G"
                                  : page.user.displayName !== "" ? page.user.displayName : page.user.username
                            imageUrl: page.signedIn ? page.user.avatarUrl : ""
                        }
                    }
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    Text {
                        objectName: "ownName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, body.width - 80)
                        text: page.signedIn && page.user.displayName !== "" ? page.user.displayName : S.guest
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 24
                        font.weight: Font.Bold
                    }
                    VerifiedTick {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.signedIn && (page.user.isPartner || page.user.isStreamer)
                        partner: page.user.isPartner
                        streamer: page.user.isStreamer
                    }
                }

                Text {
                    objectName: "ownHandle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.signedIn ? "@" + page.user.username : (S.isPersian ? "وارد نشده‌اید" : "Not signed in")
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                }

                Text {
                    objectName: "ownBio"
                    visible: page.signedIn && page.user.bio.trim() !== ""
                    x: 24
                    width: parent.width - 48
                    text: page.user.bio
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }

                GlassPanel {
                    padding: 0
                    objectName: "ownStats"
                    visible: page.signedIn
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 32, 520)
                    height: 76
                    radius: 18
                    StatCell {
                        objectName: "followersCell"
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.width / 4 - width / 2
                        value: String(vm.followerCount)
                        // Read with the language, so the label follows a switch.
                        label: { S.isPersian; return vm.followersLabel(vm.followerCount) }
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 1
                        height: 36
                        color: AppTheme.divider
                    }
                    StatCell {
                        objectName: "viewsCell"
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.width * 3 / 4 - width / 2
                        value: String(vm.totalViews)
                        label: { S.isPersian; return vm.viewsLabel(vm.totalViews) }
                    }
                }

                Column {
                    id: actions
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 32, 520)
                    spacing: 10

                    ZvFilledButton {
                        objectName: "ownSignIn"
                        visible: !page.signedIn
                        width: parent.width
                        text: S.isPersian ? "ورود" : "Sign in"
                        onClicked: Navigator.open(Routes.SignIn, { from: "profile" })
                    }
                    Row {
                        visible: page.signedIn
                        width: parent.width
                        spacing: 10
                        ZvFilledButton {
                            id: editButton
                            objectName: "ownEditProfile"
                            width: (parent.width - 10) / 2
                            glyph: String.fromCodePoint(0xF303) // pen
                            text: S.isPersian ? "ویرایش پروفایل" : "Edit profile"
                            onClicked: Navigator.open(Routes.EditProfile, {})
                        }
                        OutlinedButton {
                            objectName: "ownSettings"
                            width: (parent.width - 10) / 2
                            height: editButton.height
                            glyph: String.fromCodePoint(0xF013) // gear
                            text: S.isPersian ? "تنظیمات" : "Settings"
                            onClicked: Navigator.open(Routes.Settings, {})
                        }
                    }
                    OutlinedButton {
                        objectName: "ownActivity"
                        visible: page.signedIn
                        width: parent.width
                        height: editButton.height
                        glyph: String.fromCodePoint(0xF1DA) // clock-rotate-left: history
                        text: S.activity
                        onClicked: Navigator.open(Routes.Activity)
                    }
                    ZvFilledButton {
                        objectName: "ownCreatorDashboard"
                        visible: page.signedIn && (page.user.isStreamer || page.user.isPartner)
                        width: parent.width
                        glyph: String.fromCodePoint(0xF519) // tower-broadcast
                        text: S.creatorDashboard
                        onClicked: Navigator.open(Routes.CreatorDashboard, {})
                    }
                    OutlinedButton {
                        objectName: "ownSignOut"
                        visible: page.signedIn
                        width: parent.width
                        height: editButton.height
                        glyph: String.fromCodePoint(0xF2F5) // right-from-bracket
                        ink: AppTheme.danger
                        text: S.isPersian ? "خروج" : "Sign out"
                        onClicked: vm.signOut()
                    }
                }
            }
        }

        AppVersionFooter {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        stackIndex: page.stackIndex
        title: BrandTitle { title: S.you }
        actions: [
            ZvIconButton {
                objectName: "ownBuyZelo"
                glyph: String.fromCodePoint(0xF0E7) // bolt
                foreground: AppTheme.amber
                implicitWidth: 40
                implicitHeight: 40
                glyphSize: 20
                onClicked: Navigator.open(Routes.BuyZelo)
                Accessible.name: S.buyZelo
                Controls.ToolTip.text: S.buyZelo
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
            },
            MenuAvatarButton {
                section: GlassMenu.Profile
                avatarRadius: 14
            }
        ]
    }
}
