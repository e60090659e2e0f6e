pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A time picker over the page: hours and minutes on two wheels. ask(hour, minute) opens it;
// `picked` answers, and closing it any other way answers nothing (`dismissed`). Keyboard: Tab moves
// between the wheels, Up and Down turn the focused one, Enter picks, Escape closes. A time reads hours
// first in both languages.
Controls.Popup {
    id: picker
    objectName: "timePicker"

    signal picked(int hour, int minute)
    signal dismissed()
    property bool answered: false

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    // The time asked for: the wheels are turned to it once they are shown (a hidden tumbler has no
    // items to turn).
    property int askedHour: 0
    property int askedMinute: 0
    function ask(hour, minute) {
        askedHour = Math.max(0, Math.min(23, hour))
        askedMinute = Math.max(0, Math.min(59, minute))
        answered = false
        open()
    }
    onOpened: {
        hours.currentIndex = askedHour
        minutes.currentIndex = askedMinute
        hours.forceActiveFocus()
    }
    function accept() {
        answered = true
        close()
        picked(hours.currentIndex, minutes.currentIndex)
    }

    component Wheel: Controls.Tumbler {
        id: wheel
        width: 72
        height: 160
        visibleItemCount: 5
        activeFocusOnTab: true
        function turn(step) { currentIndex = (currentIndex + step + count) % count }
        Keys.onUpPressed: turn(-1)
        Keys.onDownPressed: turn(1)
        Keys.onReturnPressed: picker.accept()
        Keys.onEnterPressed: picker.accept()
        // The mouse wheel or the touchpad: a notch a step.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            property real rest: 0
            onWheel: (event) => {
                rest += event.angleDelta.y
                while (Math.abs(rest) >= 120) {
                    wheel.turn(rest > 0 ? -1 : 1)
                    rest -= rest > 0 ? 120 : -120
                }
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: parent.height / parent.visibleItemCount
            radius: 10
            color: AppTheme.sheetFieldFill
            border.width: wheel.activeFocus ? 2 : 0
            border.color: AppTheme.accent
            z: -1
        }
        delegate: Component {
            Text {
                required property int index
                required property var modelData
                text: picker.twoDigits(modelData)
                color: AppTheme.text
                opacity: 1.0 - Math.abs(Controls.Tumbler.displacement) / 3
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                // A click on a time picks it.
                TapHandler { onTapped: wheel.currentIndex = parent.index }
            }
        }
    }

    modal: true
    dim: true
    focus: true
    padding: 20
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? Math.max(12, (parent.height - height) / 2) : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    onClosed: if (!answered) dismissed()

    background: Rectangle {
        radius: 18
        color: AppTheme.dialogSurface
        border.width: 1
        border.color: AppTheme.divider
    }

    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true
        Text {
            objectName: "timePickerTitle"
            width: Math.max(implicitWidth, wheels.width)
            horizontalAlignment: Text.AlignLeft
            text: S.pickTime
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Row {
            id: wheels
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            LayoutMirroring.enabled: false
            Wheel {
                id: hours
                objectName: "timePickerHours"
                model: 24
                Accessible.name: S.hour
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                color: AppTheme.text
                font.pixelSize: 22
            }
            Wheel {
                id: minutes
                objectName: "timePickerMinutes"
                model: 60
                Accessible.name: S.minute
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ZvTextButton {
                objectName: "timePickerCancel"
                text: S.cancel
                onClicked: picker.close()
            }
            ZvTextButton {
                objectName: "timePickerOk"
                text: S.done
                onClicked: picker.accept()
            }
        }
    }
}
