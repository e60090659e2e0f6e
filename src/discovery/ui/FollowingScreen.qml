pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The followed tab: the signed-in viewer's channels, the live ones as stream cards and the others as
// rows that open the channel's profile. Signed out, it asks the viewer to sign in.
Item {
    id: page
    objectName: "followingScreen"

    FollowingScreenModel {
        id: vm
        onOpenLiveRequested: (preview) => Navigator.open(Routes.Live, { preview: preview })
        onProfileRequested: (username) => Navigator.open(Routes.UserProfile, { username: username })
    }

    readonly property real barHeight: appBar.height
    readonly property color liveRed: AppTheme.live

    // "label · count" on a pill of its colour.
    component CountPill: Rectangle {
        property string label: ""
        property int count: 0
        property color tint: AppTheme.dark.muted
        height: 26
        width: pillText.implicitWidth + 22
        radius: height / 2
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
        Text {
            id: pillText
            anchors.centerIn: parent
            text: parent.label + " · " + parent.count
            textFormat: Text.PlainText
            color: parent.tint
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Bold
        }
    }

    // The width of its column, starting on the reading side (a column puts its children at the left).
    component SectionHeader: Text {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }

    Item {
        id: body
        anchors.fill: parent

        Column {
            objectName: "followingSignedOut"
            visible: vm.state === FollowingScreenModel.SignedOut
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: String.fromCodePoint(0xF004) // heart
                color: AppTheme.muted
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 56
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: S.signInToSeeFollowing
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: S.followingHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            ZvFilledButton {
                objectName: "followingSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.signIn
                // The list loads once the viewer is signed in (the user id changes).
                onClicked: Navigator.open(Routes.SignIn, { from: "following" })
            }
        }

        ZvSkeletonFollowing {
            objectName: "followingSkeleton"
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: vm.state === FollowingScreenModel.Loading
        }

        ZvNetworkErrorView {
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: vm.state === FollowingScreenModel.Failed
            error: vm.error
            onRetry: vm.refresh()
        }

        Flickable {
            id: list
            objectName: "followingList"
            anchors.fill: parent
            visible: vm.state === FollowingScreenModel.Loaded || vm.state === FollowingScreenModel.Empty
            contentWidth: width
            contentHeight: content.height + page.barHeight + 120
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            readonly property real pulled: Math.max(0, -contentY)
            onDragEnded: if (pulled >= 80) vm.refresh()

            Column {
                id: content
                y: page.barHeight + 12
                x: 16
                width: list.width - 32
                spacing: 12

                ZvEmptyState {
                    objectName: "followingEmpty"
                    visible: vm.state === FollowingScreenModel.Empty
                    width: parent.width
                    height: page.height * 0.55
                    icon: String.fromCodePoint(0xF004)
                    title: S.notFollowingAnyone
                    subtitle: S.followingEmptyHint
                    primaryLabel: S.exploreSuggested
                    secondaryLabel: S.clips
                    onPrimary: Navigator.open(Routes.Tab, { index: Routes.ExploreTab })
                    onSecondary: Navigator.open(Routes.Tab, { index: Routes.ClipsTab })
                }

                Row {
                    objectName: "followingPills"
                    visible: vm.state === FollowingScreenModel.Loaded
                    width: parent.width
                    spacing: 8
                    CountPill {
                        objectName: "livePill"
                        label: S.liveNow
                        count: vm.live.count
                        tint: page.liveRed
                    }
                    CountPill {
                        objectName: "offlinePill"
                        label: S.offline
                        count: vm.offline.count
                    }
                }

                SectionHeader {
                    visible: vm.state === FollowingScreenModel.Loaded && vm.live.count > 0
                    text: S.onlineSection
                }
                // The home tab's grid: one column on a narrow window, as many columns of at least
                // 360 px as fit on a wide one (home's cards stand 16 px apart and 16 px in from the sides).
                Grid {
                    id: liveGrid
                    objectName: "liveCards"
                    width: parent.width
                    columns: Math.max(1, Math.floor((width + 16) / 360))
                    columnSpacing: 16
                    rowSpacing: 20
                    readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns
                    Repeater {
                        model: vm.state === FollowingScreenModel.Loaded ? vm.live : null
                        Item {
                            id: cell
                            required property int index
                            required property var preview
                            width: liveGrid.cellWidth
                            height: liveCard.implicitHeight
                            StreamCard {
                                id: liveCard
                                width: parent.width
                                preview: cell.preview
                                onPressedDown: vm.prefetch(cell.preview.username)
                                onTapped: vm.openLive(cell.index)
                            }
                        }
                    }
                }

                SectionHeader {
                    visible: vm.state === FollowingScreenModel.Loaded && vm.offline.count > 0
                    text: S.offline
                }
                Column {
                    objectName: "offlineRows"
                    width: parent.width
                    Repeater {
                        model: vm.state === FollowingScreenModel.Loaded ? vm.offline : null
                        Controls.ItemDelegate {
                            id: row
                            required property int index
                            required property var preview
                            objectName: "offlineRow_" + preview.username
                            width: content.width
                            height: 64
                            hoverEnabled: true
                            background: Rectangle {
                                radius: 12
                                color: AppTheme.text
                                opacity: row.down ? 0.08 : row.hovered ? 0.04 : 0
                            }
                            contentItem: Item {
                                UserAvatar {
                                    id: rowAvatar
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    radius: 22
                                    name: row.preview.name
                                    imageUrl: row.preview.avatarUrl
                                }
                                Column {
                                    anchors.left: rowAvatar.right
                                    anchors.leftMargin: 12
                                    anchors.right: offlineMark.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 2
                                    Row {
                                        width: parent.width
                                        spacing: 4
                                        Text {
                                            objectName: "offlineName"
                                            width: Math.min(implicitWidth, content.width - 200)
                                            text: row.preview.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: AppTheme.text
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 15
                                            font.weight: Font.DemiBold
                                        }
                                        VerifiedTick {
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: row.preview.isPartner
                                            partner: true
                                        }
                                    }
                                    Text {
                                        objectName: "offlineUsername"
                                        width: parent.width
                                        // The Latin name starts on the layout's side too, beside the avatar.
                                        horizontalAlignment: Text.AlignLeft
                                        text: "@" + row.preview.username
                                        textFormat: Text.PlainText
                                        color: AppTheme.muted
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 12
                                    }
                                }
                                Text {
                                    id: offlineMark
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: S.offline
                                    textFormat: Text.PlainText
                                    color: AppTheme.muted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                            onClicked: vm.openProfile(index)
                        }
                    }
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        title: BrandTitle { title: S.following }
        actions: [
            ZvIconButton {
                objectName: "actionBuyZelo"
                glyph: String.fromCodePoint(0xF0E7) // bolt: buy Zelo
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
            ZvIconButton {
                objectName: "followingRefresh"
                glyph: String.fromCodePoint(0xF2F9) // rotate-right
                onClicked: vm.refresh()
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: S.refresh
                Controls.ToolTip.delay: 400
            },
            MenuAvatarButton { section: GlassMenu.Following }
        ]
    }
}
