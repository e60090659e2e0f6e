pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Zelvane.Design
// The prize wheel's disc: `segments` sectors clockwise from the top in the palette's colours, a faint
// rim, and each segment's label across its radius, top towards the rim. The disc itself does not turn:
// its parent rotates it.
Item {
    id: disc

    property int segments: 7
    property var labels: []
    readonly property real radius: width / 2
    readonly property real seg: 2 * Math.PI / Math.max(1, segments)
    readonly property var colors: ["#3B4A6B", "#4A5568", "#5B6B8A", "#364152", "#6B7C9A", "#2F3A4F", "#556478"]

    implicitWidth: 248
    implicitHeight: 248
    // Drawn once into a smoothed texture that the spin only turns.
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    Repeater {
        model: disc.segments
        Shape {
            id: sector
            required property int index
            anchors.fill: parent
            ShapePath {
                fillColor: disc.colors[sector.index % 7]
                strokeWidth: -1
                startX: disc.radius
                startY: disc.radius
                PathAngleArc {
                    centerX: disc.radius
                    centerY: disc.radius
                    radiusX: disc.radius
                    radiusY: disc.radius
                    // Degrees, clockwise from the right-hand horizontal: segment 0 starts at the top.
                    startAngle: (sector.index * disc.seg - Math.PI / 2) * 180 / Math.PI
                    sweepAngle: disc.seg * 180 / Math.PI
                }
                PathLine { x: disc.radius; y: disc.radius }
            }
        }
    }

    Rectangle {
        objectName: "wheelRim"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(1, 1, 1, 0.22)
    }

    Repeater {
        objectName: "wheelLabels"
        model: disc.labels
        Item {
            id: label
            required property int index
            required property string modelData
            readonly property real middle: index * disc.seg - Math.PI / 2 + disc.seg / 2
            visible: index < disc.segments && modelData !== ""
            x: disc.radius + 0.62 * disc.radius * Math.cos(middle)
            y: disc.radius + 0.62 * disc.radius * Math.sin(middle)
            rotation: (middle + Math.PI / 2) * 180 / Math.PI
            Text {
                objectName: "wheelLabel"
                x: -width / 2
                y: -height / 2
                width: Math.min(implicitWidth, disc.radius / 2)
                text: label.modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                font.weight: Font.ExtraBold
            }
        }
    }
}
