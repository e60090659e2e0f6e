pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A modal glass panel over the window (a dialog or a sheet): a dimmed barrier, a frosted panel (opaque
// where it can't blur) as large as the popup, and the content over it, laid out from the language's
// side. Escape and a press outside close it; where it sits and how it comes in are the user's.
//   ZvGlassDialog { backdrop: page; width: 440; height: 400; Text { x: 14; y: 10; text: S.title } }
Controls.Popup {
    id: dialog

    // What the glass blurs.
    property Item backdrop: null
    property alias radius: panel.radius
    property alias fillOpacity: panel.fillOpacity
    default property alias content: body.data

    modal: true
    dim: true
    focus: true
    padding: 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    background: Item {}

    // Over the window's overlay, outside the app's mirrored root: Persian lays it out right to left here.
    contentItem: Item {
        id: body
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true
        ZvGlassBacking { surface: panel }
        GlassPanel {
            id: panel
            anchors.fill: parent
            radius: 22
            fillOpacity: 0.55
            backdrop: dialog.backdrop
            padding: 0
        }
    }
}
