import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of a profile: banner with the avatar over its lower edge, name and handle,
// two buttons, two wide bars and a row of four round counters.
Flickable {
    id: root

    ZvScrollBehavior.enabled: true
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: column.height
    clip: true

    Column {
        id: column
        width: root.width

        Item {
            width: parent.width
            height: 210

            ZvSkeletonBox {
                objectName: "skeletonBanner"
                width: parent.width
                height: 150
                radius: 0
            }
            ZvSkeletonBox {
                objectName: "skeletonAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: 96
                height: 96
                radius: 48
            }
        }
        Item { width: 1; height: 16 }
        ZvSkeletonBox { anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 22; radius: 10 }
        Item { width: 1; height: 10 }
        ZvSkeletonBox { anchors.horizontalCenter: parent.horizontalCenter; width: 110; height: 14; radius: 8 }
        Item { width: 1; height: 18 }
        Row {
            x: 40
            spacing: 10
            ZvSkeletonBox { width: (root.width - 90) / 2; height: 36; radius: 18 }
            ZvSkeletonBox { width: (root.width - 90) / 2; height: 36; radius: 18 }
        }
        Item { width: 1; height: 20 }
        ZvSkeletonBox { x: 28; width: root.width - 56; height: 48; radius: 14 }
        Item { width: 1; height: 12 }
        ZvSkeletonBox { x: 28; width: root.width - 56; height: 48; radius: 14 }
        Item { width: 1; height: 28 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Repeater {
                model: 4
                ZvSkeletonBox { width: 48; height: 48; radius: 24 }
            }
        }
    }
}
