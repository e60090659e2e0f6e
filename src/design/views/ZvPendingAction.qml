import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A header button whose page isn't part of the app yet: drawn disabled (faded, no hover, no focus)
// but still naming what it will open when the pointer rests on it.
//   ZvPendingAction { glyph: String.fromCodePoint(0xF3A5); tooltip: S.zeloMembership }
Item {
    id: root

    property string glyph: ""
    property string tooltip: ""
    property color foreground: AppTheme.text
    readonly property alias button: button

    implicitWidth: 40
    implicitHeight: 40

    ZvIconButton {
        id: button
        objectName: "pendingActionButton"
        anchors.fill: parent
        glyph: root.glyph
        glyphSize: 20
        foreground: root.foreground
        enabled: false
        opacity: 0.4
    }

    // The disabled button takes no hover; this item, still enabled, does.
    HoverHandler { id: hover }

    Controls.ToolTip.text: root.tooltip
    Controls.ToolTip.visible: hover.hovered && root.tooltip.length > 0
    Controls.ToolTip.delay: 600
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip
}
