import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// Explore by category: the live channels of every platform, filtered by the category strip and
// ordered by the sort chip. The shell's Explore tab, and the page a stream's category opens.
Item {
    id: page
    objectName: "exploreScreen"

    // What the page opens with: the category to choose, and whether it was pushed over the shell.
    property string category: ""
    property bool pushed: true
    property alias model: vm

    ExploreScreenModel {
        id: vm
        category: page.category
        pushed: page.pushed
        onOpenLive: (preview) => Navigator.open(Routes.Live, { preview: preview })
        // A new list starts at its top, once it is laid out.
        onLoaded: Qt.callLater(list.toTop)
    }

    readonly property real barHeight: appBar.height

    // Escape and the mouse's back button close the pushed page.
    focus: pushed
    Keys.onEscapePressed: (event) => { if (page.pushed) { event.accepted = true; Navigator.back() } }

    Item {
        id: body
        anchors.fill: parent

        ZvSkeletonList {
            objectName: "exploreSkeleton"
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            columns: list.columns
            visible: vm.state === ExploreScreenModel.Loading
        }

        PullIndicator { view: list; pulled: list.pulled; pullToReload: list.pullToReload; topOffset: page.barHeight }

        ZvNetworkErrorView {
            anchors.fill: parent
            anchors.topMargin: page.barHeight
            visible: vm.state === ExploreScreenModel.Failed
            error: vm.error
            onRetry: vm.refresh()
        }

        GridView {
            id: list
            objectName: "exploreList"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: vm.state === ExploreScreenModel.Loaded || vm.state === ExploreScreenModel.Empty
            topMargin: page.barHeight + 8
            bottomMargin: 110
            readonly property int columns: Math.max(1, Math.floor(width / 360))
            cellWidth: width / columns
            cellHeight: (cellWidth - 16) / 1.7777777777777777 + 96 + 16
            cacheBuffer: 800
            boundsBehavior: Flickable.DragOverBounds
            reuseItems: true
            model: vm.state === ExploreScreenModel.Loaded ? vm.cards : null

            // The header's top right under the bar (positionViewAtBeginning leaves the margin out).
            function toTop() { contentY = originY - topMargin }

            readonly property real pullToReload: 80
            readonly property real pulled: Math.max(0, originY - topMargin - contentY)
            onDragEnded: if (pulled >= pullToReload) vm.refresh()

            // The list's header or footer: Qt 6.4's Bound breaks those, so this reads the file's ids unbound.
            // qmllint disable unqualified
            header: Item {
                width: list.width
                // The strip arrives with the first list and the view keeps its offset: without this
                // the header would stand half under the bar.
                onHeightChanged: if (!list.dragging && !list.flicking) Qt.callLater(list.toTop)
                height: vm.state === ExploreScreenModel.Empty ? Math.max(280, list.height - list.topMargin - list.bottomMargin)
                                                                  : headerColumn.height + 12

                // Nobody live and no category to choose from.
                Column {
                    objectName: "exploreEmpty"
                    anchors.centerIn: parent
                    visible: vm.state === ExploreScreenModel.Empty
                    spacing: 12
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: String.fromCodePoint(0xF26C) // tv
                        color: AppTheme.muted
                        font.family: AppTheme.iconFamily
                        font.weight: AppTheme.iconWeight
                        font.pixelSize: 48
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: S.noOneLive
                        textFormat: Text.PlainText
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                }

                Column {
                    id: headerColumn
                    visible: vm.state === ExploreScreenModel.Loaded
                    width: parent.width
                    spacing: 8

                    ListView {
                        id: strip
                        objectName: "categoryStrip"
                        width: parent.width
                        height: vm.categories.length > 0 ? 108 : 0
                        visible: height > 0
                        orientation: ListView.Horizontal
                        spacing: 10
                        leftMargin: 8
                        rightMargin: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: vm.categories.length > 0 ? [""].concat(vm.categories) : []
                        delegate: CategoryChip {
                            required property var modelData
                            required property int index
                            readonly property bool all: index === 0
                            objectName: all ? "chipAll" : "categoryChip"
                            label: all ? S.filterAll : modelData.name
                            imageUrl: all ? "" : modelData.imageUrl
                            count: all ? 0 : modelData.count
                            icon: all ? String.fromCodePoint(0xF00A) /* grid */ : String.fromCodePoint(0xF11B) /* gamepad */
                            selected: vm.selected.length >= 0 && vm.isSelected(all ? "" : modelData.name)
                            onTapped: vm.selectCategory(all ? "" : modelData.name)
                        }
                    }

                    Item {
                        x: 8
                        width: parent.width - 16
                        height: Math.max(titles.height, sortChip.height)
                        Column {
                            id: titles
                            anchors.left: parent.left
                            anchors.right: sortChip.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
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
                                objectName: "exploreCount"
                                width: parent.width
                                text: S.channelsLiveOnZelvane(vm.cards.count)
                                textFormat: Text.PlainText
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                        Item {
                            id: sortChip
                            objectName: "sortChip"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: sortRow.implicitWidth + 24
                            height: 36
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: vm.sortLabel
                            Keys.onReturnPressed: vm.cycleSort()
                            Keys.onSpacePressed: vm.cycleSort()
                            ZvGlassBox { anchors.fill: parent; radius: 20 }
                            ZvFocusRing { shown: sortChip.activeFocus; radius: 20 }
                            Row {
                                id: sortRow
                                anchors.centerIn: parent
                                spacing: 6
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(0xF0DC) // sort
                                    color: AppTheme.dark.accent
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 16
                                }
                                Text {
                                    objectName: "sortLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.sortLabel
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                }
                            }
                            TapHandler { onTapped: vm.cycleSort() }
                        }
                    }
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
                    onPressedDown: vm.prefetch(cell.preview.username)
                    onTapped: vm.open(cell.index)
                    onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(cell.index, GridView.Contain)
                }
            }
            // qmllint enable unqualified
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        stackIndex: page.pushed ? page.Controls.StackView.index : -1
        title: BrandTitle { title: vm.title }
        actions: [ MenuAvatarButton { visible: !page.pushed; section: GlassMenu.Explore } ]
    }
}
