import QtQuick
import QtQuick.Controls.Basic as T
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The home tab: the channels live on the service's own platform.
Item {
    id: page
    objectName: "exploreScreen"

    ExploreScreenModel {
        id: model
        onOpenLive: (preview) => Navigator.open(Routes.Live, { preview: preview })
    }

    readonly property real barHeight: appBar.height

    Item {
        id: body
        anchors.fill: parent

        ZvSkeletonList {
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: model.state === ExploreScreenModel.Loading
        }

        ZvNetworkErrorView {
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: model.state === ExploreScreenModel.Failed
            error: model.error
            onRetry: model.refresh()
        }

        // One column of cards on a narrow window; on a wide one as many columns of at least 360 px as fit.
        GridView {
            id: list
            objectName: "liveList"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: model.state === ExploreScreenModel.Loaded || model.state === ExploreScreenModel.Empty
            topMargin: page.barHeight + 8
            bottomMargin: 110
            readonly property int columns: Math.max(1, Math.floor(width / 360))
            cellWidth: width / columns
            cellHeight: (cellWidth - 16) / 1.7777777777777777 + 96 + 20
            cacheBuffer: 800
            boundsBehavior: Flickable.DragOverBounds
            reuseItems: true
            model: model.state === ExploreScreenModel.Loaded ? model.cards : null

            // Pull past the top to reload.
            onDragEnded: if (contentY < -topMargin - 80) model.refresh()

            header: Item {
                width: list.width
                height: model.state === ExploreScreenModel.Empty ? 280 : headerColumn.height + 16
                Column {
                    id: headerColumn
                    visible: model.state === ExploreScreenModel.Loaded
                    x: 8
                    width: parent.width - 16
                    spacing: 2
                    Text {
                        width: parent.width
                        text: S.liveNow
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Bold
                    }
                    Text {
                        width: parent.width
                        objectName: "liveCount"
                        text: S.channelsLiveOnZelvane(model.cards.count)
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
                ZvEmptyState {
                    anchors.fill: parent
                    visible: model.state === ExploreScreenModel.Empty
                    icon: String.fromCodePoint(0xF26C) // tv
                    title: S.noOneLive
                    subtitle: S.noOneLiveHint
                    primaryLabel: S.refresh
                    secondaryLabel: S.explore
                    onPrimary: model.refresh()
                    onSecondary: ShellTabController.go(1)
                }
            }

            delegate: Item {
                id: cell
                required property int index
                required property var preview
                width: list.cellWidth
                height: list.cellHeight
                StreamCard {
                    x: 8
                    width: cell.width - 16
                    preview: cell.preview
                    onPressedDown: model.prefetch(cell.preview.username)
                    onTapped: model.open(cell.index)
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        title: BrandTitle { compact: true }
        actions: [
            ZvIconButton {
                implicitWidth: 40; implicitHeight: 40
                glyph: String.fromCodePoint(0xF3A5) // gem: membership
                glyphSize: 20
                enabled: false
                opacity: 0.5
                T.ToolTip.text: S.zeloMembership
            },
            ZvIconButton {
                implicitWidth: 40; implicitHeight: 40
                glyph: String.fromCodePoint(0xF522) // dice: lucky wheel
                glyphSize: 20
                enabled: false
                opacity: 0.5
                T.ToolTip.text: S.wheelOfFortune
            },
            ZvIconButton {
                implicitWidth: 40; implicitHeight: 40
                glyph: String.fromCodePoint(0xF0E7) // bolt: buy Zelo
                glyphSize: 20
                foreground: "#FFB020"
                enabled: false
                opacity: 0.5
                T.ToolTip.text: S.buyZelo
            },
            MenuAvatarButton { section: GlassMenu.Home }
        ]
    }
}
