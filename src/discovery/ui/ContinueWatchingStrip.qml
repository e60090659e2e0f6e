pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The channels the viewer watched lately, newest first, as a row of tiles that reopen them. Takes
// no space while the list is empty.
Column {
    id: strip
    objectName: "continueWatchingStrip"

    readonly property bool shown: ContinueWatchingService.count > 0
    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 8

    Item {
        width: strip.width
        height: Math.max(title.implicitHeight, clearButton.implicitHeight)
        Text {
            id: title
            anchors.left: parent.left
            anchors.right: clearButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: S.continueWatching
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        ZvTextButton {
            id: clearButton
            objectName: "continueWatchingClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: S.clearRecent // "Clear", the same words as the recent searches' button
            onClicked: ContinueWatchingService.clear()
        }
    }

    ListView {
        id: tiles
        objectName: "continueWatchingTiles"
        width: strip.width
        height: 112
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: ContinueWatchingService.items
        delegate: Item {
            id: tile
            objectName: "continueTile"
            required property var modelData
            width: 148
            height: tiles.height
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name
            Keys.onReturnPressed: tile.open()
            Keys.onDeletePressed: ContinueWatchingService.remove(modelData.username)

            function open() {
                DiscoveryActions.prefetch(tile.modelData.username)
                Navigator.open(Routes.Live, { preview: tile.modelData })
            }

            Item {
                id: picture
                width: parent.width
                height: parent.height - 30
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.08)
                    visible: !thumb.ready
                    Text {
                        anchors.centerIn: parent
                        text: String.fromCodePoint(0xF26C) // tv
                        color: AppTheme.dark.muted
                        font.family: AppTheme.iconFamily
                        font.weight: AppTheme.iconWeight
                        font.pixelSize: 22
                    }
                }
                ZvRoundedImage {
                    id: thumb
                    anchors.fill: parent
                    radius: 14
                    url: tile.modelData.thumbnailUrl.trim()
                    decodeWidth: 320
                    visible: ready
                }
                Rectangle {
                    objectName: "continueLiveBadge"
                    visible: tile.modelData.isLive
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 6
                    width: liveText.implicitWidth + 10
                    height: liveText.implicitHeight + 4
                    radius: 6
                    color: AppTheme.live
                    Text {
                        id: liveText
                        anchors.centerIn: parent
                        text: S.liveNow
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                }
                ZvFocusRing { shown: tile.activeFocus; radius: 14 }
            }
            TapHandler {
                onTapped: tile.open()
                onLongPressed: ContinueWatchingService.remove(tile.modelData.username)
            }
            // Above the tile's own tap: the close button.
            Item {
                objectName: "continueRemove"
                anchors.right: picture.right
                anchors.top: picture.top
                width: 28
                height: 28
                Rectangle {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    radius: 12
                    color: Qt.rgba(0, 0, 0, 0.45)
                }
                Text {
                    anchors.centerIn: parent
                    text: String.fromCodePoint(0xF00D) // xmark
                    color: "white"
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 16
                }
                TapHandler { onTapped: ContinueWatchingService.remove(tile.modelData.username) }
            }
            Row {
                anchors.top: picture.bottom
                anchors.topMargin: 6
                width: parent.width
                spacing: 6
                UserAvatar {
                    id: avatar
                    radius: 9
                    imageUrl: tile.modelData.avatarUrl
                    name: tile.modelData.name
                }
                Text {
                    objectName: "continueName"
                    width: parent.width - avatar.width - 6
                    anchors.verticalCenter: avatar.verticalCenter
                    // Beside the avatar in either script.
                    horizontalAlignment: Text.AlignLeft
                    text: tile.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }
        }
    }
}
