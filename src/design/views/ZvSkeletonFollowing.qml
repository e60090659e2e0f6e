pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of the followed channels: two filter pills, a section title, one live card,
// another section title and four channel rows.
Flickable {
    id: root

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

        Row {
            anchors.left: parent.left
            spacing: 8
            ZvSkeletonBox { width: 96; height: 28; radius: 999 }
            ZvSkeletonBox { width: 88; height: 28; radius: 999 }
        }
        Item { width: 1; height: 16 }
        ZvSkeletonBox { anchors.left: parent.left; width: 72; height: 16; radius: 8 }
        Item { width: 1; height: 12 }
        ZvSkeletonBox {
            objectName: "skeletonPicture"
            width: parent.width
            height: width * 9 / 16
            radius: 16
        }
        Item { width: 1; height: 12 }
        Row {
            anchors.left: parent.left
            spacing: 12
            ZvSkeletonBox { width: 36; height: 36; radius: 18 }
            Column {
                spacing: 8
                ZvSkeletonBox { anchors.left: parent.left; width: root.wFraction(0.40); height: 14; radius: 8 }
                ZvSkeletonBox { anchors.left: parent.left; width: root.wFraction(0.28); height: 12; radius: 8 }
            }
        }
        Item { width: 1; height: 22 }
        ZvSkeletonBox { anchors.left: parent.left; width: 80; height: 16; radius: 8 }
        Item { width: 1; height: 12 }

        Repeater {
            model: 4

            Item {
                objectName: "skeletonRow"
                width: column.width
                height: 44 + 14

                ZvSkeletonBox {
                    id: avatar
                    anchors.left: parent.left
                    width: 44
                    height: 44
                    radius: 22
                }
                // The two lines take the free width; the trailing bar sits at the far end.
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: trailing.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: avatar.verticalCenter
                    spacing: 8
                    ZvSkeletonBox { anchors.left: parent.left; width: Math.min(140, parent.width); height: 14; radius: 8 }
                    ZvSkeletonBox { anchors.left: parent.left; width: Math.min(90, parent.width); height: 12; radius: 8 }
                }
                ZvSkeletonBox {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: avatar.verticalCenter
                    width: 48
                    height: 12
                    radius: 6
                }
            }
        }
    }
}
