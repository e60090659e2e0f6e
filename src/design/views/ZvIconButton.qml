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
    // The label shown while the pointer rests on the button. Once clicked it stays hidden until the
    // pointer has left: what the click opened lies over it, or its text no longer says what the
    // button does now (play that became pause).
    property string tooltip: ""
    property bool usedSinceHover: false
    onHoveredChanged: if (!hovered) usedSinceHover = false
    onPressed: usedSinceHover = true
    Controls.ToolTip.text: tooltip
    Controls.ToolTip.visible: tooltip !== "" && hovered && !usedSinceHover
    Controls.ToolTip.delay: 600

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
