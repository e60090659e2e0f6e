pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The frame both update dialogs share: a dimmed barrier and a frosted (or, without blur, opaque) card centred in the window that
// fades in while it grows from 0.94 to full size. `dismissible` lets a tap outside and Escape close it.
Controls.Popup {
    id: dialog

    property Item backdrop: null
    property bool dismissible: true
    property real maxHeightRatio: 0.72
    property int transitionMs: 260
    default property alias content: inner.data

    modal: true
    dim: true
    focus: true
    padding: 0
    margins: 18
    width: Math.min(400, (parent ? parent.width : 400) - 36)
    height: Math.min(inner.implicitHeight, (parent ? parent.height : 800) * maxHeightRatio)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: dismissible ? (Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside) : Controls.Popup.NoAutoClose

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: dialog.transitionMs; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: dialog.transitionMs; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 140 } }

    // Where the glass can't blur, an opaque card beneath it keeps the page out of the text.
    background: Item {
        ZvGlassBacking { objectName: "careDialogBacking"; surface: glass }
        GlassPanel {
            id: glass
            anchors.fill: parent
            backdrop: dialog.backdrop
            radius: 22
        }
    }

    contentItem: Item {
        implicitHeight: inner.implicitHeight
        // The overlay is outside the app view's mirroring: the card takes the language's direction itself.
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true
        Column {
            id: inner
            width: parent.width
            height: Math.min(implicitHeight, dialog.height)
        }
    }
}
