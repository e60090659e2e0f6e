import QtQuick
import Zelvane.Core
import Zelvane.Design
// The one keyboard focus ring of the app: a 2 px outline in the theme's focus colour just outside its parent, shown while
// the parent holds focus that came from the keyboard (a Control's visualFocus; plain items pass
// their activeFocus). Put it inside the control it rings.
//   Controls.AbstractButton { id: b; ZvFocusRing { shown: b.visualFocus; radius: b.height / 2 } }
Rectangle {
    id: ring
    objectName: "focusRing"

    property bool shown: false
    property real gap: 2

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: AppTheme.focusedOutline
    radius: 8
    z: 100
}
