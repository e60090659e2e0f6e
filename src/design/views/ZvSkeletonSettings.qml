pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of a settings-like page: section headers and tiles, a header every fourth block.
Flickable {
    id: root

    ZvScrollBehavior.enabled: true
    flickableDirection: Flickable.VerticalFlick
    contentWidth: width
    contentHeight: column.height + 12 + 32
    clip: true

    Column {
        id: column
        x: 16
        y: 12
        width: root.width - 32
        spacing: 12
        bottomPadding: 12

        Repeater {
            model: 6

            ZvSkeletonBox {
                required property int index
                readonly property bool header: index % 4 === 0
                objectName: header ? "skeletonHeader" : "skeletonTile"
                width: column.width
                height: header ? 22 : 58
                radius: header ? 8 : 16
            }
        }
    }
}
