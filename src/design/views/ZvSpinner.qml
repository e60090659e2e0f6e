import QtQuick
import QtQuick.Controls.Basic as Controls
// The app's busy spinner: Basic's ring of dots in the palette's dark colour, or white over pictures,
// video and filled buttons (`light`); `arc` draws the thin open white ring that takes a button's label
// place instead.
//   ZvSpinner { anchors.centerIn: parent; running: vm.loading; visible: running; light: true }
Controls.BusyIndicator {
    id: spinner

    property bool light: false
    property bool arc: false

    padding: arc ? 0 : 6
    // The dots take the palette's dark colour: white when light; none under the arc.
    Binding {
        target: spinner
        property: "palette.dark"
        value: spinner.arc ? "transparent" : "white"
        when: spinner.arc || spinner.light
    }

    Canvas {
        anchors.fill: parent
        visible: spinner.arc
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.strokeStyle = "white"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
            running: spinner.arc && spinner.running
        }
    }
}
