import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The home tab: the channels live on the service's own platform.
Item {
    id: page
    objectName: "homeScreen"

    HomeScreenModel {
        id: model
        onOpenLive: (preview) => Navigator.open(Routes.Live, { preview: preview })
    }

    readonly property real barHeight: appBar.height
    // How much of the page's bottom the shell's floating bars (the tab bar, the mini player) cover.
    property real coveredBottom: 110

    // The header's stories row hears it (the list makes the header).
    signal storiesReloadRequested()

    // Retry, the pull and the empty state's refresh: the channels and the stories row both come again
    // (a start that failed left the row empty).
    function refresh() {
        model.refresh()
        storiesReloadRequested()
    }

    Item {
        id: body
        anchors.fill: parent

        ZvSkeletonList {
            objectName: "homeSkeleton"
            anchors.fill: parent
            // The cards' grid, as the loaded list will lay them out.
            columns: list.columns
            anchors.topMargin: page.barHeight
            visible: model.state === HomeScreenModel.Loading
        }

        // The pull's indicator under the bar: it follows the pull and turns to its full circle
        // where a release reloads.
        Rectangle {
            id: pullIndicator
            objectName: "pullIndicator"
            readonly property real progress: Math.min(1, list.pulled / list.pullToReload)
            readonly property bool armed: list.pulled >= list.pullToReload
            visible: list.visible && list.pulled > 1
            z: 1
            width: 40
            height: 40
            radius: 20
            anchors.horizontalCenter: parent.horizontalCenter
            y: page.barHeight + Math.min(list.pulled, list.pullToReload) / 2 - 8
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
            opacity: 0.3 + 0.7 * progress
            Text {
                anchors.centerIn: parent
                text: String.fromCodePoint(0xF2F9) // rotate-right
                rotation: 270 * pullIndicator.progress
                color: pullIndicator.armed ? AppTheme.focusedOutline : AppTheme.muted
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 18
            }
        }

        ZvNetworkErrorView {
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: model.state === HomeScreenModel.Failed
            error: model.error
            onRetry: page.refresh()
        }

        // One column of cards on a narrow window; on a wide one as many columns of at least 360 px as fit.
        GridView {
            id: list
            objectName: "liveList"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: model.state === HomeScreenModel.Loaded || model.state === HomeScreenModel.Empty
            topMargin: page.barHeight + 8
            bottomMargin: Math.max(110, page.coveredBottom + 16)
            readonly property int columns: Math.max(1, Math.floor(width / 360))
            cellWidth: width / columns
            cellHeight: (cellWidth - 16) / 1.7777777777777777 + 96 + 20
            cacheBuffer: 800
            boundsBehavior: Flickable.DragOverBounds
            reuseItems: true
            model: model.state === HomeScreenModel.Loaded ? model.cards : null

            // How far the list is pulled past its top (the header included); past `pullToReload` a
            // release reloads.
            readonly property real pullToReload: 80
            readonly property real pulled: Math.max(0, originY - topMargin - contentY)
            onDragEnded: if (pulled >= pullToReload) page.refresh()

            // A header that grows or shrinks (the continue-watching row coming back from a live, the
            // stories) moves the list's origin but not its position: a list at its top stays at its
            // top, so the header's top never ends up under the bar.
            // Brings a card the keys moved to fully into sight: below the app bar and above the
            // floating bars, which the view itself runs under.
            function reveal(item) {
                const top = item.y - page.barHeight - 8
                const bottom = item.y + item.height - (list.height - page.coveredBottom - 8)
                let y = list.contentY
                if (bottom > y)
                    y = bottom
                if (top < y)
                    y = top
                const least = list.originY - list.topMargin
                const most = Math.max(least, list.originY + list.contentHeight + list.bottomMargin - list.height)
                list.contentY = Math.max(least, Math.min(most, y))
            }

            property real headerShown: 0
            function headerResized(height) {
                const atTop = contentY <= -headerShown - topMargin + 1
                headerShown = height
                if (atTop && !moving)
                    contentY = -height - topMargin
            }

            // The list's header or footer: Qt 6.4's Bound breaks those, so this reads the file's ids unbound.
            // qmllint disable unqualified
            header: Item {
                width: list.width
                height: stories.height + (model.state === HomeScreenModel.Empty ? 280 : headerColumn.height + 16)
                onHeightChanged: list.headerResized(height)
                Component.onCompleted: list.headerResized(height)
                Connections {
                    target: page
                    function onStoriesReloadRequested() { stories.model.reload() }
                }
                // The first row: the stories.
                StoriesStrip {
                    id: stories
                    width: parent.width
                    height: implicitHeight
                    onSnack: (text) => homeSnack.show(text, page.barHeight)
                }
                Column {
                    id: headerColumn
                    y: stories.height
                    visible: model.state === HomeScreenModel.Loaded
                    x: 8
                    width: parent.width - 16
                    spacing: 2
                    ContinueWatchingStrip {
                        width: parent.width
                        bottomPadding: shown ? 16 : 0
                    }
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
                    anchors.topMargin: stories.height
                    visible: model.state === HomeScreenModel.Empty
                    icon: String.fromCodePoint(0xF26C) // tv
                    title: S.noOneLive
                    subtitle: S.noOneLiveHint
                    primaryLabel: S.refresh
                    secondaryLabel: S.explore
                    onPrimary: page.refresh()
                    onSecondary: Navigator.open(Routes.Tab, { index: Routes.ExploreTab })
                }
            }
            // qmllint enable unqualified

            // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
            // qmllint disable unqualified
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
                    onActiveFocusChanged: if (activeFocus) list.reveal(cell)
                }
            }
            // qmllint enable unqualified
        }
    }

    ZvTopSnackBar { id: homeSnack; anchors.fill: parent; z: 2 }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        title: BrandTitle { compact: true }
        actions: [
            ZvIconButton {
                objectName: "actionMembership"
                glyph: String.fromCodePoint(0xF3A5) // gem: membership
                implicitWidth: 40
                implicitHeight: 40
                glyphSize: 20
                onClicked: Navigator.open(Routes.Membership)
                Accessible.name: S.zeloMembership
                Controls.ToolTip.text: S.zeloMembership
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
            },
            ZvIconButton {
                objectName: "actionWheel"
                glyph: String.fromCodePoint(0xF522) // dice: lucky wheel
                implicitWidth: 40
                implicitHeight: 40
                glyphSize: 20
                onClicked: Navigator.open(Routes.Wheel)
                Accessible.name: S.wheelOfFortune
                Controls.ToolTip.text: S.wheelOfFortune
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.delay: 600
            },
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
            MenuAvatarButton { section: GlassMenu.Home }
        ]
    }
}
