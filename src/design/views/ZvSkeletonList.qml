import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of the stream lists (home, explore by category): four cards with a 16:9
// picture and an avatar with two lines beside it.
Flickable {
    id: root

    // The measures follow the width the layout is given, the screen's width where it fills a page.
    readonly property real textWidth: ZvWidgets.skeletonTextWidth(width)
    function wFraction(f) {
        return ZvWidgets.skeletonFraction(width, f)
    }

    ZvScrollBehavior.enabled: true
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: column.height + 8 + 110
    clip: true

    Column {
        id: column
        x: 16
        y: 8
        width: root.width - 32
        spacing: 20

        Repeater {
            model: 4

            Column {
                width: column.width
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
