pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// Loading placeholder of card lists (purchases, memberships, activity, tickets): a title bar and
// `count` wide cards.
Flickable {
    id: root

    property int count: 4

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

        Repeater {
            model: root.count

            Column {
                id: card
                required property int index
                width: column.width
                spacing: 12
                bottomPadding: 14

                ZvSkeletonBox {
                    objectName: "skeletonTitleBar"
                    visible: card.index === 0
                    anchors.left: parent.left
                    width: 140
                    height: 16
                    radius: 8
                }
                ZvSkeletonBox {
                    objectName: "skeletonCard"
                    width: parent.width
                    height: 72
                    radius: 16
                }
            }
        }
    }
}
