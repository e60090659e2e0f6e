import QtQuick
import Zelvane.Core
import Zelvane.Design
// The no-connection mark. Font Awesome Free has no crossed-out Wi-Fi: the Wi-Fi glyph with a stroke
// across it, cut out of the glyph in `cutColor` (the colour of what lies behind).
Item {
    id: root

    property real size: 40
    property color color: AppTheme.dark.accent
    property color cutColor: AppTheme.background

    width: size
    height: size

    Text {
        anchors.centerIn: parent
        text: ZvGlyphs.wifi
        textFormat: Text.PlainText
        color: root.color
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: root.size
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size * 1.25
        height: root.size * 0.2
        radius: height / 2
        rotation: 45
        color: root.cutColor
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size * 1.2
        height: root.size * 0.0875
        radius: height / 2
        rotation: 45
        color: root.color
    }
}
