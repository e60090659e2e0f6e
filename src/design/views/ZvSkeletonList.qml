pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of the stream lists (home, explore by category): four cards with a 16:9
// picture and an avatar with two lines beside it. On a wide window, whose list is a grid, `columns`
// lays the cards out the same way: two rows of that many cards, 16 px apart.
Flickable {
    id: root

    property int columns: 1
    readonly property int count: columns > 1 ? 2 * columns : 4
    readonly property real cardWidth: (width - 32 - 16 * (columns - 1)) / Math.max(1, columns)
    // The measures follow the width of one card's column, the screen's width in a single column.
    readonly property real textWidth: ZvWidgets.skeletonTextWidth(cardWidth + 32)
    function wFraction(f) {
        return ZvWidgets.skeletonFraction(cardWidth + 32, f)
    }

    ZvScrollBehavior.enabled: true
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: column.height + 8 + 110
    clip: true

    Grid {
        id: column
        x: 16
        y: 8
        width: root.width - 32
        columns: Math.max(1, root.columns)
        columnSpacing: 16
        rowSpacing: 20

        Repeater {
            model: root.count

            Column {
                objectName: "skeletonListCard"
                width: root.cardWidth
                spacing: 12

                ZvSkeletonBox {
                    objectName: "skeletonPicture"
                    width: parent.width
                    height: width * 9 / 16
                    radius: 16
                }
                Row {
                    anchors.left: parent.left
                    spacing: 12

                    ZvSkeletonBox {
                        width: 36
                        height: 36
                        radius: 18
                    }
                    Column {
                        spacing: 8

                        ZvSkeletonBox {
                            objectName: "skeletonTitleBar"
                            anchors.left: parent.left
                            width: root.wFraction(0.55)
                            height: 14
                            radius: 8
                        }
                        ZvSkeletonBox {
                            anchors.left: parent.left
                            width: root.wFraction(0.35)
                            height: 12
                            radius: 8
                        }
                    }
                }
            }
        }
    }
}
