import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A compact round icon button with a Font Awesome solid glyph in the theme's text colour.
Controls.AbstractButton {
    id: root

    property string glyph: ""
    property real glyphSize: 18
    property color foreground: AppTheme.text

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Controls take Space; Enter activates a focused button as well.
    Keys.onReturnPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }
    Keys.onEnterPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }

    ZvFocusRing { shown: root.visualFocus; radius: width / 2 }

    background: Rectangle {
        radius: width / 2
        color: root.foreground
        opacity: root.down ? 0.14 : root.hovered ? 0.07 : 0
    }

    contentItem: Text {
        text: root.glyph
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.foreground
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: root.glyphSize
    }
}
