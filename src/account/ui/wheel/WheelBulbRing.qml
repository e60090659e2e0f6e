pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Design
// The ring of lights around the prize wheel: a dark band and 14 bulbs on it, amber and pale in turn,
// bulb 0 at the top. It does not animate.
Item {
    id: ring

    readonly property real bandRadius: width / 2 - 4

    implicitWidth: 288
    implicitHeight: 288

    Rectangle {
        objectName: "wheelBand"
        // A 10 px stroke centred on the band's circle.
        x: ring.width / 2 - ring.bandRadius - 5
        y: ring.height / 2 - ring.bandRadius - 5
        width: 2 * ring.bandRadius + 10
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 10
        border.color: "#1A1F2C"
    }

    Repeater {
        model: 14
        Rectangle {
            required property int index
            readonly property real at: index * 2 * Math.PI / 14 - Math.PI / 2
            x: ring.width / 2 + ring.bandRadius * Math.cos(at) - width / 2
            y: ring.height / 2 + ring.bandRadius * Math.sin(at) - height / 2
            width: 6.4
            height: 6.4
            radius: 3.2
            color: index % 2 === 0 ? AppTheme.gold : "#FFF3C4"
        }
    }
}
