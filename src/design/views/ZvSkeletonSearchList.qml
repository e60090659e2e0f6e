pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of user lists (search, comments, support): `count` rows of an avatar and two
// lines. It is a plain column: the screen around it scrolls.
Column {
    id: root

    property int count: 5
    // The width of the page the rows stand on.
    property real screenWidth: parent ? parent.width : 0
    function wFraction(f) {
        return ZvWidgets.skeletonFraction(screenWidth, f)
    }

    width: parent ? parent.width : 0
    spacing: 16
    bottomPadding: 16

    Repeater {
        model: root.count

        Row {
            objectName: "skeletonRow"
            anchors.left: parent ? parent.left : undefined
            spacing: 12

            ZvSkeletonBox {
                width: 44
                height: 44
                radius: 22
            }
            Column {
                spacing: 8

                ZvSkeletonBox {
                    anchors.left: parent.left
                    width: root.wFraction(0.40)
                    height: 14
                    radius: 8
                }
                ZvSkeletonBox {
                    anchors.left: parent.left
                    width: root.wFraction(0.28)
                    height: 12
                    radius: 8
                }
            }
        }
    }
}
