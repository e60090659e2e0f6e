pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder inside a sheet: four lines of text, the last one short.
Column {
    id: root

    // The width of the screen the sheet stands on.
    property real screenWidth: parent ? parent.width : 0

    width: parent ? parent.width : 0
    spacing: 10

    Repeater {
        model: 4

        ZvSkeletonBox {
            required property int index
            anchors.left: parent ? parent.left : undefined
            width: index < 3 ? root.width : ZvWidgets.skeletonFraction(root.screenWidth, 0.45)
            height: 14
            radius: 8
        }
    }
}
