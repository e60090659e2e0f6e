import QtQuick
import QtQuick.Controls
import Zelvane.Core
import Zelvane.Design
// The round translucent icon button over video: no blur, the same in every glass intensity.
//   GlassIconButton { icon: "\uf04b"; tooltip: S.play; onTap: player.play() }
// `icon` is a Font Awesome glyph (solid by default; set iconFamily to AppTheme.brandIconFamily and
// iconWeight to 400 for a brand mark).
Item {
    id: root

    property string icon
    property string tooltip
    property string iconFamily: AppTheme.iconFamily
    property int iconWeight: AppTheme.iconWeight
    property bool dark: AppTheme.isDark
    readonly property var look: GlassLooks.iconButton(dark)
    readonly property bool pressed: tapHandler.pressed
    readonly property bool hovered: hoverHandler.hovered
    property bool _longPressed: false
    // Once tapped, the label stays hidden until the pointer has left: what the tap opened lies over
    // it, or the label it had no longer says what the button does now.
    property bool _usedSinceHover: false

    signal tap()

    implicitWidth: look.diameter
    implicitHeight: look.diameter
    activeFocusOnTab: true

    // Presses and hovers count only inside the circle.
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = root.width / 2
            const dx = point.x - r
            const dy = point.y - root.height / 2
            return dx * dx + dy * dy <= r * r
        }
    }

    Rectangle {
        objectName: "glassIconFill"
        anchors.fill: parent
        radius: width / 2
        color: root.look.fill
        border.width: 1
        border.color: root.look.border
    }

    Rectangle {
        objectName: "glassIconHighlight"
        anchors.fill: parent
        radius: width / 2
        color: root.look.pressHighlight
        visible: root.pressed
    }

    Text {
        objectName: "glassIconGlyph"
        anchors.centerIn: parent
        text: root.icon
        color: root.look.icon
        font.family: root.iconFamily
        font.weight: root.iconWeight
        font.pixelSize: root.look.iconSize
        textFormat: Text.PlainText
    }

    TapHandler {
        id: tapHandler
        // Takes the press for itself, so whatever lies below (a player that toggles on taps) doesn't.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            root._usedSinceHover = true
            root.tap()
        }
        onLongPressed: root._longPressed = true
        onPressedChanged: if (!pressed && !root.hovered) root._longPressed = false
    }

    HoverHandler {
        id: hoverHandler
        // A use counts until the pointer next comes or goes (a tap with no hover before it included).
        onHoveredChanged: {
            if (!hovered)
                root._longPressed = false
            root._usedSinceHover = false
        }
    }

    Keys.onSpacePressed: root.tap()
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()

    ZvFocusRing { shown: root.activeFocus; radius: width / 2 }

    ToolTip.text: tooltip
    ToolTip.visible: tooltip.length > 0 && ((hovered && !_usedSinceHover) || _longPressed)
    ToolTip.delay: hovered && !_longPressed ? Qt.styleHints.mousePressAndHoldInterval : 0

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: root.tap()
}
