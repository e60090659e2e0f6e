pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The channel under the player. Collapsed (the first form): one row with the avatar, the name and its
// counts, and round buttons for the chat tools, follow, donate, subscribe and live alerts. Expanded: the stream's
// title and category beside the name, and labelled buttons. The header grows and shrinks from its top.
Item {
    id: root
    objectName: "liveChannelHeader"

    // The live screen's LiveChannelHeaderModel.
    property LiveChannelHeaderModel channel
    readonly property var preview: channel ? channel.preview : null
    readonly property bool collapsed: channel ? channel.collapsed : true

    readonly property color muted: AppTheme.dark.muted
    readonly property color liveRed: AppTheme.live
    readonly property color linkBlue: AppTheme.dark.accent
    readonly property color gold: AppTheme.amber

    implicitHeight: collapsed ? collapsedRow.height + 12 : expandedBody.height + 20
    height: implicitHeight
    clip: true
    Behavior on implicitHeight {
        NumberAnimation { duration: 280; easing.type: Easing.InOutCubic }
    }

    // The name, the partner tick and the two counts.
    component NameRow: Row {
        id: nameRow
        property bool compact: true
        property real available: 200
        spacing: 0
        Text {
            objectName: nameRow.compact ? "liveChannelName" : "liveChannelNameFull"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(40, nameRow.available - tick.width - stats.width - 8))
            text: root.preview ? root.preview.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: nameRow.compact ? 14 : 18
            font.weight: Font.Bold
            font.letterSpacing: nameRow.compact ? 0 : -0.2
        }
        Item {
            id: tick
            anchors.verticalCenter: parent.verticalCenter
            width: partnerTick.visible ? partnerTick.width + 4 : 0
            height: partnerTick.height
            VerifiedTick {
                id: partnerTick
                x: LayoutMirroring.enabled ? 0 : 4
                visible: root.preview ? root.preview.isPartner : false
                partner: true
            }
        }
        Row {
            id: stats
            anchors.verticalCenter: parent.verticalCenter
            // The gap after the name, on its reading side.
            readonly property real gap: nameRow.compact ? 6 : 8
            leftPadding: LayoutMirroring.enabled ? 0 : gap
            rightPadding: LayoutMirroring.enabled ? gap : 0
            spacing: nameRow.compact ? 6 : 10
            StatChip {
                objectName: "viewerStat"
                compact: nameRow.compact
                glyph: String.fromCodePoint(0xF06E) // eye
                count: root.preview ? root.preview.viewerCount : 0
            }
            StatChip {
                objectName: "followerStat"
                compact: nameRow.compact
                glyph: String.fromCodePoint(0xF0C0) // users
                count: root.channel ? root.channel.followerCount : 0
            }
        }
    }

    component StatChip: Row {
        property bool compact: true
        property string glyph: ""
        property var count: 0
        spacing: 3
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.glyph
            color: root.muted
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: parent.compact ? 12 : 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            // Plain decimal digits in both languages.
            text: String(parent.count)
            textFormat: Text.PlainText
            color: root.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: parent.compact ? 14 : 16
            font.weight: Font.DemiBold
        }
    }

    // A 40 px round icon button, or a spinner while its action runs.
    component IconBtn: Item {
        id: btn
        property string glyph: ""
        property string tooltip: ""
        property color tint: root.muted
        property bool busy: false
        property real box: 40
        signal clicked()
        width: box
        height: box
        ZvSpinner {
            anchors.centerIn: parent
            width: 22
            height: 22
            visible: btn.busy
            running: btn.busy
        }
        ZvIconButton {
            objectName: btn.objectName + "Button"
            anchors.fill: parent
            visible: !btn.busy
            glyph: btn.glyph
            glyphSize: btn.box < 40 ? 16 : 22
            foreground: btn.tint
            onClicked: btn.clicked()
            Controls.ToolTip.visible: hovered && btn.tooltip !== ""
            Controls.ToolTip.text: btn.tooltip
            Controls.ToolTip.delay: 400
        }
    }

    // A stadium button with an icon and a label; blue while active, a spinner while busy.
    component ActionChip: Controls.AbstractButton {
        id: chip
        property string glyph: ""
        property string label: ""
        property bool active: false
        property bool busy: false
        readonly property color ink: active ? AppTheme.onPrimary : AppTheme.dark.text
        implicitHeight: 44
        leftPadding: 10
        rightPadding: 10
        hoverEnabled: true
        enabled: !busy
        background: Rectangle {
            radius: height / 2
            color: chip.active ? AppTheme.brand : AppTheme.dark.inputFill
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "#FFFFFF"
                opacity: chip.down ? 0.12 : chip.hovered ? 0.06 : 0
            }
        }
        contentItem: Item {
            ZvSpinner {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: chip.busy
                running: chip.busy
            }
            Row {
                anchors.centerIn: parent
                visible: !chip.busy
                spacing: 5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.glyph
                    color: chip.ink
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 16
                }
                Text {
                    objectName: "chipLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, chip.width - 2 * chip.leftPadding - 21)
                    text: chip.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: chip.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.2
                }
            }
        }
    }

    readonly property string followGlyph: String.fromCodePoint(0xF004) // heart
    readonly property string followTip: channel && channel.isFollowing ? S.followingBtn : S.follow
    readonly property string donateGlyph: String.fromCodePoint(0xF4BE) // hand holding a heart
    readonly property string subGlyph: String.fromCodePoint(0xF005) // star
    readonly property bool subscribed: channel ? channel.isSubscribed : false

    // ---- Collapsed ----------------------------------------------------------------------------
    Item {
        id: collapsedRow
        objectName: "headerCollapsed"
        visible: root.collapsed
        x: 12
        y: 6
        width: root.width - 24
        height: 40

        Row {
            id: collapsedButtons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            IconBtn {
                objectName: "collapsedModTools"
                visible: root.channel && root.channel.canModerate
                glyph: String.fromCodePoint(0xF013) // gear
                tooltip: S.modTools
                onClicked: root.channel.openModGear()
            }
            IconBtn {
                objectName: "collapsedChatSettings"
                visible: !root.channel || !root.channel.canModerate
                glyph: String.fromCodePoint(0xF1DE) // sliders
                tooltip: S.chatSettings
                onClicked: root.channel.openChatPrefs()
            }
            IconBtn {
                objectName: "collapsedFollow"
                glyph: root.followGlyph
                tint: root.channel && root.channel.isFollowing ? root.liveRed : root.muted
                busy: root.channel ? root.channel.followBusy : false
                tooltip: root.followTip
                onClicked: root.channel.follow()
            }
            IconBtn {
                objectName: "collapsedDonate"
                glyph: root.donateGlyph
                tooltip: S.donate
                onClicked: root.channel.donate()
            }
            IconBtn {
                objectName: "collapsedSub"
                glyph: root.subGlyph
                tint: root.subscribed ? root.gold : root.muted
                tooltip: root.subscribed ? S.subscribed : S.sub
                onClicked: root.channel.subscribe()
            }
            IconBtn {
                objectName: "collapsedLiveAlerts"
                visible: root.channel ? root.channel.showsCollapsedLiveAlerts : false
                glyph: String.fromCodePoint(0xF0F3) // bell
                tint: root.channel && root.channel.liveNotifyActive ? root.linkBlue : root.muted
                tooltip: S.notifyLive
                onClicked: root.channel.notifyMe()
            }
            IconBtn {
                objectName: "expandHeader"
                box: 32
                anchors.verticalCenter: parent.verticalCenter
                glyph: String.fromCodePoint(0xF078) // chevron down
                tooltip: S.expand
                onClicked: root.channel.expand()
            }
        }

        // Avatar and name open the streamer's profile.
        Row {
            id: collapsedIdentity
            objectName: "collapsedIdentity"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            UserAvatar {
                anchors.verticalCenter: parent.verticalCenter
                radius: 14
                name: root.preview ? root.preview.name : ""
                imageUrl: root.preview ? root.preview.avatarUrl : ""
            }
            NameRow {
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                available: collapsedRow.width - collapsedButtons.width - 28 - 16
            }
            TapHandler {
                onTapped: root.channel.openStreamerProfile()
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    // ---- Expanded -----------------------------------------------------------------------------
    Column {
        id: expandedBody
        objectName: "headerExpanded"
        visible: !root.collapsed
        x: 18
        y: 10
        width: root.width - 36
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(44, identityColumn.height, categoryBox.height)

            UserAvatar {
                id: bigAvatar
                anchors.left: parent.left
                radius: 22
                name: root.preview ? root.preview.name : ""
                imageUrl: root.preview ? root.preview.avatarUrl : ""
                TapHandler { onTapped: root.channel.openStreamerProfile() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            Column {
                id: identityColumn
                anchors.left: bigAvatar.right
                anchors.leftMargin: 10
                anchors.right: expandedAlerts.left
                anchors.rightMargin: 10
                spacing: 2
                NameRow {
                    compact: false
                    available: identityColumn.width
                    TapHandler { onTapped: root.channel.openStreamerProfile() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
                Text {
                    objectName: "liveTitle"
                    width: parent.width
                    text: root.preview ? root.preview.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: root.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                }
            }
            IconBtn {
                id: expandedAlerts
                objectName: "expandedLiveAlerts"
                anchors.right: categoryBox.left
                anchors.rightMargin: categoryBox.width > 0 ? 10 : 0
                glyph: String.fromCodePoint(0xF0F3) // bell
                tint: root.channel && root.channel.liveNotifyActive ? root.linkBlue : root.muted
                tooltip: S.notifyLive
                onClicked: root.channel.notifyMe()
            }
            Item {
                id: categoryBox
                anchors.right: parent.right
                width: categoryImage.visible ? 36 : categoryChip.visible ? categoryChip.width : 0
                height: categoryImage.visible ? 48 : categoryChip.visible ? categoryChip.height : 0
                ZvRoundedImage {
                    id: categoryImage
                    objectName: "categoryImage"
                    visible: root.channel ? root.channel.categoryImage !== "" : false
                    width: 36
                    height: 48
                    radius: 8
                    url: root.channel ? root.channel.categoryImage : ""
                }
                Rectangle {
                    id: categoryChip
                    objectName: "categoryChip"
                    visible: root.channel ? root.channel.categoryChip !== "" : false
                    width: Math.min(chipText.implicitWidth + 20, 140)
                    height: 26
                    radius: 13
                    color: Qt.rgba(1, 1, 1, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.16)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, 120)
                        text: root.channel ? root.channel.categoryChip : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                }
                TapHandler { onTapped: root.channel.openCategoryLives() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            IconBtn {
                objectName: "expandedModTools"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.channel && root.channel.canModerate
                glyph: String.fromCodePoint(0xF013) // gear
                tooltip: S.modTools
                onClicked: root.channel.openModGear()
            }
            IconBtn {
                objectName: "expandedChatSettings"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.channel || !root.channel.canModerate
                glyph: String.fromCodePoint(0xF1DE) // sliders
                tooltip: S.chatSettings
                onClicked: root.channel.openChatPrefs()
            }
            // The labelled buttons share what the tools button and the collapse button leave.
            readonly property real chipWidth: (width - 40 - 8 - 6 - 44 - 8 - 8 - 8) / 3
            ActionChip {
                objectName: "followChip"
                width: parent.chipWidth
                glyph: root.followGlyph
                label: root.channel && root.channel.isFollowing ? S.followingBtn : S.follow
                active: root.channel ? root.channel.isFollowing : false
                busy: root.channel ? root.channel.followBusy : false
                onClicked: root.channel.follow()
            }
            ActionChip {
                objectName: "donateChip"
                width: parent.chipWidth
                glyph: root.donateGlyph
                label: S.donate
                onClicked: root.channel.donate()
            }
            ActionChip {
                objectName: "subChip"
                width: parent.chipWidth
                glyph: root.subGlyph
                label: root.channel ? root.channel.subLabel : S.sub
                active: root.subscribed
                onClicked: root.channel.subscribe()
            }
            Controls.AbstractButton {
                id: collapseButton
                objectName: "collapseHeader"
                width: 44
                height: 44
                hoverEnabled: true
                background: Rectangle {
                    radius: 22
                    color: AppTheme.dark.inputFill
                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: "#FFFFFF"
                        opacity: collapseButton.down ? 0.12 : collapseButton.hovered ? 0.06 : 0
                    }
                }
                contentItem: Text {
                    text: String.fromCodePoint(0xF077) // chevron up
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: AppTheme.dark.text
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 16
                }
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: S.collapse
                Controls.ToolTip.delay: 400
                onClicked: root.channel.collapse()
            }
        }
    }
}
