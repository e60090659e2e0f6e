import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The app's switch, the same everywhere: an accent track when on, a grey one when off, a white knob.
// The knob goes to the end of the reading direction when on (the right in English, the left in
// Persian), as the switch mirrors with the rest of the row. A label, when given, stands at the start.
Controls.Switch {
    id: sw

    // Room for the track: the label (with its room for the track) or the track alone.
    implicitWidth: Math.max(implicitContentWidth, implicitIndicatorWidth) + leftPadding + rightPadding

    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    spacing: 10

    indicator: Rectangle {
        objectName: sw.objectName + "Track"
        implicitWidth: 44
        implicitHeight: 26
        x: sw.text === "" ? sw.leftPadding : (sw.mirrored ? sw.leftPadding : sw.width - width - sw.rightPadding)
        y: sw.topPadding + (sw.availableHeight - height) / 2
        radius: 13
        color: sw.checked ? AppTheme.accent : Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.35)
        opacity: sw.enabled ? 1 : 0.5
        Rectangle {
            objectName: sw.objectName + "Knob"
            // visualPosition runs 0 to 1 from off to on, mirrored in a right-to-left layout.
            x: 3 + sw.visualPosition * (parent.width - width - 6)
            y: 3
            width: 20
            height: 20
            radius: 10
            color: "white"
            Behavior on x { enabled: !sw.down; NumberAnimation { duration: 120 } }
        }
        ZvFocusRing { objectName: sw.objectName + "Ring"; shown: sw.visualFocus; radius: 15 }
    }
    contentItem: Text {
        // Clear of the knob's track at the end of the row.
        leftPadding: sw.text !== "" && sw.mirrored ? sw.indicator.width + sw.spacing : 0
        rightPadding: sw.text !== "" && !sw.mirrored ? sw.indicator.width + sw.spacing : 0
        text: sw.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.text
        font: sw.font
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
    }
}
