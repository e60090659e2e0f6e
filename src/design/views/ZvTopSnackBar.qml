import QtQuick
import Zelvane.Core
import Zelvane.Design
// A page's host for short confirmations: show(text, topInset) floats a snack bar near the top of
// the page for 3 s, replacing the one shown before. A swipe upwards dismisses it early.
//   ZvTopSnackBar { id: snack; anchors.fill: parent }  ...  snack.show(S.signedInAs(name), 0)
// `held`: its owner keeps the time and hides it; the bar only says when a swipe dismissed it.
Item {
    id: root

    property int duration: 3000
    property bool held: false
    readonly property bool showing: bar.message !== ""
    readonly property string text: bar.message

    signal dismissed()

    function show(text, topInset) {
        // The previous confirmation goes at once; the new one gets its full time.
        hide()
        bar.topInset = topInset === undefined ? 0 : topInset
        bar.message = text
        bar.dragOffset = 0
        if (!root.held)
            timer.restart()
    }

    function hide() {
        timer.stop()
        bar.message = ""
    }

    Timer {
        id: timer
        interval: root.duration
        onTriggered: root.hide()
    }

    Rectangle {
        id: bar
        objectName: "snackBar"

        property string message: ""
        property real topInset: 0
        property real dragOffset: 0

        visible: message !== ""
        // The in-app banner keeps below it.
        Component.onCompleted: ZvNoticeArea.watch(bar)
        x: 16
        y: topInset + 10 + Math.min(0, dragOffset)
        width: root.width - 32
        height: label.implicitHeight + 28
        radius: 4
        // The inverted surface of the theme, as floating snack bars have it.
        color: AppTheme.snackBar
        opacity: 1 + Math.min(0, dragOffset) / Math.max(1, height)

        Text {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            text: bar.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: 14 * 1.35
            color: AppTheme.snackBarText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        DragHandler {
            id: swipe
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onTranslationChanged: bar.dragOffset = translation.y
            onActiveChanged: {
                if (active)
                    return
                if (bar.dragOffset < -bar.height / 3) {
                    root.hide()
                    root.dismissed()
                }
                bar.dragOffset = 0
            }
        }
    }
}
