import QtQuick
import Zelvane.Core
import Zelvane.Design
// The mark after a channel's name: the partner seal, else the streamer pill, else nothing.
Item {
    id: root

    property bool partner: false
    property bool streamer: false

    implicitWidth: mark.item ? (mark.item as Item).implicitWidth : 0
    implicitHeight: mark.item ? (mark.item as Item).implicitHeight : 0

    Loader {
        id: mark
        anchors.centerIn: parent
        sourceComponent: root.partner ? partnerMark : root.streamer ? streamerMark : null
    }
    Component {
        id: partnerMark
        PartnerBadge { objectName: "partnerBadge"; size: 15 }
    }
    Component {
        id: streamerMark
        StreamerBadge { objectName: "streamerBadge" }
    }
}
