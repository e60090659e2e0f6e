import QtQuick
import Qt5Compat.GraphicalEffects
import Zelvane.Core
import Zelvane.Design
// The streamer's gold pill with an award ribbon. Its gradient runs from left to right in both
// directions.
Item {
    id: root

    implicitWidth: pill.width
    implicitHeight: pill.height

    RectangularGlow {
        x: pill.x
        y: pill.y + 1
        width: pill.width
        height: pill.height
        glowRadius: 2
        spread: 0
        cornerRadius: pill.radius + glowRadius
        color: Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.28)
    }
    Rectangle {
        id: pill
        objectName: "streamerPill"
        width: ribbon.implicitWidth + 8
        height: 11 + 3
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.amber }
            GradientStop { position: 1; color: "#F59E0B" }
        }

        Text {
            id: ribbon
            anchors.centerIn: parent
            text: ZvGlyphs.award
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 11
        }
    }
}
