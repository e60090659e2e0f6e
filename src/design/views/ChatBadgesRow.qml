import QtQuick
import Zelvane.Core
import Zelvane.Design
// The marks beside a chat author's name: streamer, moderator, VIP, subscriber and the site's
// badges. The first mark stands at the right end in both directions, as the chat row expects.
//   ChatBadgesRow { isStreamer: m.isStreamer; isMod: m.isMod; subBadge: m.subBadge; siteBadges: m.siteBadges }
// `siteBadges` is a list of siteBadge values or the packed text a chat message carries.
Row {
    id: root

    property bool isStreamer: false
    property bool isMod: false
    property bool isVip: false
    property bool isSubscriber: false
    property string subBadge: ""
    property var siteBadges: []
    readonly property var badges: ZvWidgets.chatBadges(isStreamer, isMod, isVip, isSubscriber, subBadge, siteBadges)

    layoutDirection: Qt.RightToLeft
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: 3

    Repeater {
        model: root.badges

        ChatBadgeSlot {
            objectName: "badge" + modelData.lookName
            // The Repeater takes a mark out of the row (parent null) before it goes.
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            sourceComponent: {
                switch (modelData.lookName) {
                case "StreamerPill": return streamerPill
                case "ModeratorTile": return roleTile
                case "VipTile": return roleTile
                case "SubscriberTile": return roleTile
                case "SubscriberPicture": return subscriberPicture
                case "SitePicture": return sitePicture
                case "PartnerSeal": return partnerSeal
                default: return siteStar
                }
            }
        }
    }

    Component {
        id: streamerPill
        StreamerBadge {}
    }

    Component {
        id: roleTile
        Rectangle {
            readonly property var badge: (parent as ChatBadgeSlot).badge
            width: 16
            height: 16
            radius: 5
            color: Qt.rgba(badge.color.r, badge.color.g, badge.color.b, 0.18)

            Text {
                anchors.centerIn: parent
                text: parent.badge.lookName === "ModeratorTile" ? ZvGlyphs.shield
                    : parent.badge.lookName === "VipTile" ? ZvGlyphs.gem : ZvGlyphs.star
                textFormat: Text.PlainText
                color: parent.badge.color
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 11
            }
        }
    }

    Component {
        id: subscriberPicture
        Item {
            readonly property var badge: (parent as ChatBadgeSlot).badge
            width: 15
            height: 15

            ZvRoundedImage {
                id: picture
                anchors.fill: parent
                radius: 3
                url: parent.badge.imageUrl
                decodeWidth: 60
            }
            Text {
                visible: picture.failed
                anchors.centerIn: parent
                text: ZvGlyphs.star
                textFormat: Text.PlainText
                color: AppTheme.gold
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 13
            }
        }
    }

    Component {
        id: sitePicture
        Item {
            readonly property var badge: (parent as ChatBadgeSlot).badge
            width: 15
            height: 15

            ZvRoundedImage {
                id: picture
                anchors.fill: parent
                radius: 4
                url: parent.badge.imageUrl
                decodeWidth: 60
                fillMode: Image.PreserveAspectFit
            }
            PartnerBadge {
                visible: picture.failed
                anchors.centerIn: parent
                size: 13
                color: parent.badge.color
            }
        }
    }

    Component {
        id: partnerSeal
        PartnerBadge { size: 14 }
    }

    // A star in a disc of the badge's colour.
    Component {
        id: siteStar
        Rectangle {
            readonly property var badge: (parent as ChatBadgeSlot).badge
            width: 13
            height: 13
            radius: width / 2
            color: badge.color

            Text {
                anchors.centerIn: parent
                text: ZvGlyphs.star
                textFormat: Text.PlainText
                color: "white"
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 7
            }
        }
    }
}
