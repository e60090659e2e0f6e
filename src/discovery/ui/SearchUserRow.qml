import QtQuick
import Zelvane.Core
import Zelvane.Design
// One row of a search list: avatar, name with its mark, a second line, and "LIVE" when live. The
// texts stand on the page's side and keep their own direction, so a Latin name reads left to right
// on a Persian page.
Item {
    id: row
    objectName: "searchRow"

    property string avatarUrl: ""
    property string name: ""
    property string subtitle: ""
    property bool partner: false
    property bool verified: false
    property bool live: false
    signal tapped()

    height: 64
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Keys.onReturnPressed: row.tapped()
    Keys.onSpacePressed: row.tapped()

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: AppTheme.text
        opacity: tap.pressed ? 0.10 : hover.hovered ? 0.05 : 0
    }
    ZvFocusRing { shown: row.activeFocus; radius: 14 }

    UserAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        radius: 22
        imageUrl: row.avatarUrl
        name: row.name
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: liveMark.visible ? liveMark.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 4
            Text {
                id: nameText
                objectName: "rowName"
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 4 : 0))
                text: row.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            VerifiedTick {
                id: badge
                anchors.verticalCenter: nameText.verticalCenter
                visible: row.partner || row.verified
                partner: row.partner
                streamer: false
            }
        }
        Text {
            objectName: "rowSubtitle"
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
    Text {
        id: liveMark
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: row.live
        text: "LIVE"
        color: AppTheme.live
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.ExtraBold
    }

    HoverHandler { id: hover }
    TapHandler { id: tap; onTapped: row.tapped() }
}
