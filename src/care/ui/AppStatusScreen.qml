pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// "App insights": who runs the app now and how many installed it, for the site administrator.
Item {
    id: page
    objectName: "appStatusScreen"

    property alias model: vm
    readonly property int stackIndex: Controls.StackView.index

    AppStatusScreenModel { id: vm }

    function leave() {
        Navigator.close(page)
    }
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            event.accepted = true
            page.leave()
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page.leave()
    }

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    Item {
        id: body
        anchors.fill: parent

        ZvSkeletonCards {
            objectName: "appStatusSkeleton"
            visible: vm.loading && !vm.hasStats
            anchors.fill: parent
            anchors.topMargin: appBar.height
            count: 4
        }

        Flickable {
            id: scroller
            objectName: "appStatusList"
            visible: !(vm.loading && !vm.hasStats)
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + appBar.height + 40
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            ZvScrollBehavior.enabled: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            readonly property real pulled: Math.max(0, -contentY)
            onDragEnded: if (pulled >= 80 && !vm.loading) vm.refresh()

            Column {
                id: column
                y: appBar.height + 12
                width: Math.min(scroller.width - 32, 640)
                x: (scroller.width - width) / 2
                spacing: 14

                Text {
                    objectName: "appStatusError"
                    visible: vm.error !== ""
                    width: parent.width
                    text: vm.error
                    color: AppTheme.danger
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    textFormat: Text.PlainText
                }
                Text {
                    width: parent.width
                    text: S.appStatusHint
                    color: AppTheme.muted
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }

                Grid {
                    id: tiles
                    objectName: "appStatusTiles"
                    visible: vm.hasStats
                    width: parent.width
                    columns: 2
                    spacing: 12
                    Repeater {
                        model: vm.tiles
                        GlassPanel {
                            id: tile
                            required property var modelData
                            backdrop: null
                            radius: 18
                            width: (tiles.width - tiles.spacing) / 2
                            height: 124
                            Column {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 32
                                spacing: 6
                                // Glyph and figure have no direction of their own: they start on the language's side.
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft // mirrored to the right in Persian
                                    text: tile.modelData.glyph
                                    color: tile.modelData.tint
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 20
                                }
                                Text {
                                    objectName: "appStatusValue_" + tile.modelData.label
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft // mirrored to the right in Persian
                                    text: tile.modelData.value
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 28
                                    font.weight: Font.Bold
                                }
                                Text {
                                    width: parent.width
                                    text: S[tile.modelData.label]
                                    color: AppTheme.muted
                                    elide: Text.ElideRight
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                }
                            }
                        }
                    }
                }

                GlassPanel {
                    objectName: "appStatusMore"
                    visible: vm.hasStats
                    backdrop: null
                    radius: 18
                    width: parent.width
                    height: more.implicitHeight + 28

                    Column {
                        id: more
                        x: 16; y: 14
                        width: parent.width - 32
                        spacing: 10
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft // mirrored to the right in Persian
                            text: S.statusMore
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        Repeater {
                            model: vm.moreRows
                            Item {
                                id: row
                                required property var modelData
                                objectName: "appStatusRow_" + modelData.label
                                width: more.width
                                height: 24
                                Text {
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: S[row.modelData.label]
                                    color: AppTheme.muted
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                }
                                Text {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.value
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    textFormat: Text.PlainText
                                }
                            }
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
        titleText: S.appStatus
        stackIndex: page.stackIndex
        actions: [
            ZvIconButton {
                objectName: "appStatusRefresh"
                enabled: !vm.loading
                glyph: String.fromCodePoint(0xF021)
                onClicked: vm.refresh()
            }
        ]
    }
}
