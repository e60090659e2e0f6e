import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// A time picker over the page: hours and minutes on two wheels, each turned by a drag, the mouse
// wheel or a click on a time. ask() opens it at a time for one end of a range; the two ends under the
// title, each with its name, mark the one being picked. `picked` answers, and a cancel answers nothing.
Item {
    id: picker
    objectName: "quietTimePicker"
    signal picked(int hour, int minute)
    property string title: ""
    // Which end of the range is picked, and the other end's time as it stands ("HH:MM").
    property bool pickingEnd: false
    property string otherTime: ""
    readonly property string wheelTime: twoDigits(hours.currentIndex) + ":" + twoDigits(minutes.currentIndex)

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function ask(heading, hour, minute, end, other) {
        title = heading
        pickingEnd = end === true
        otherTime = other || ""
        hours.currentIndex = Math.max(0, Math.min(23, hour))
        minutes.currentIndex = Math.max(0, Math.min(59, minute))
        dialog.open()
    }
    function accept() {
        dialog.close()
        picked(hours.currentIndex, minutes.currentIndex)
    }

    component Wheel: Controls.Tumbler {
        id: wheel
        width: 64
        height: 150
        visibleItemCount: 5
        // Turn by the wheel or the touchpad, a notch a step; pressing and dragging stays the tumbler's.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            property real rest: 0
            onWheel: (event) => {
                rest += event.angleDelta.y
                while (Math.abs(rest) >= 120) {
                    const step = rest > 0 ? -1 : 1
                    rest -= rest > 0 ? 120 : -120
                    wheel.currentIndex = (wheel.currentIndex + step + wheel.count) % wheel.count
                }
            }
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

    // One end of the range: its name over its time, marked while it is the one being picked.
    component RangeEnd: Column {
        id: end
        property bool picking: false
        property alias label: name.text
        property alias text: time.text
        property alias font: time.font
        spacing: 2
        Text {
            id: name
            objectName: end.objectName + "Label"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            color: end.picking ? AppTheme.accent : AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: end.picking ? Font.Bold : Font.Normal
        }
        Text {
            id: time
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            color: end.picking ? AppTheme.accent : AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.weight: end.picking ? Font.Bold : Font.Normal
            font.underline: end.picking
        }
    }

    Controls.Dialog {
        id: dialog
        objectName: "quietTimeDialog"
        anchors.centerIn: parent
        modal: true
        padding: 20
        background: Rectangle { radius: 18; color: AppTheme.isDark ? "#1C1C22" : "#FFFFFF" }
        contentItem: Column {
            spacing: 12
            Text {
                objectName: "quietTimeTitle"
                text: picker.title
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            // Start, then end in the page's reading order; the end being picked follows the wheels.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 40
                // The dialog lies outside the page's mirroring.
                LayoutMirroring.enabled: S.isPersian
                RangeEnd {
                    objectName: "quietRangeStart"
                    label: S.quietStart
                    picking: !picker.pickingEnd
                    text: picking ? picker.wheelTime : picker.otherTime
                }
                RangeEnd {
                    objectName: "quietRangeEnd"
                    label: S.quietEnd
                    picking: picker.pickingEnd
                    text: picking ? picker.wheelTime : picker.otherTime
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                // Time reads hours first in both languages.
                LayoutMirroring.enabled: false
                Wheel { id: hours; objectName: "quietHoursWheel"; model: 24 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: AppTheme.text
                    font.pixelSize: 20
                }
                Wheel { id: minutes; objectName: "quietMinutesWheel"; model: 60 }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                ZvTextButton {
                    objectName: "quietTimeCancel"
                    text: S.close
                    onClicked: dialog.close()
                }
                ZvTextButton {
                    objectName: "quietTimeOk"
                    text: S.save
                    onClicked: picker.accept()
                }
            }
        }
    }
}
