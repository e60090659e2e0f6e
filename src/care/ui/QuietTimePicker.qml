pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The quiet range's picker over the page: hours and minutes on two wheels, each turned by a drag,
// the mouse wheel or a click on a time, for one end of the range at a time. The two ends under the
// title, each with its name and time, mark the one the wheels edit; a click on either edits that one.
// ask() opens it on the start; Save there goes on to the end, and Save on the end answers both ends
// with `picked`. A cancel answers nothing.
Item {
    id: picker
    objectName: "quietTimePicker"
    signal picked(int startHour, int startMinute, int endHour, int endMinute)
    property string title: ""
    // Which end the wheels edit, and both ends as they stand.
    property bool pickingEnd: false
    property int startHour: 0
    property int startMinute: 0
    property int endHour: 0
    property int endMinute: 0
    readonly property string startTime: twoDigits(startHour) + ":" + twoDigits(startMinute)
    readonly property string endTime: twoDigits(endHour) + ":" + twoDigits(endMinute)

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function clampHour(h) { return Math.max(0, Math.min(23, h)) }
    function clampMinute(m) { return Math.max(0, Math.min(59, m)) }
    function ask(heading, fromHour, fromMinute, toHour, toMinute) {
        title = heading
        startHour = clampHour(fromHour)
        startMinute = clampMinute(fromMinute)
        endHour = clampHour(toHour)
        endMinute = clampMinute(toMinute)
        pick(false)
        dialog.open()
    }
    // The wheels edit the start (false) or the end (true) from now on, from that end's time.
    property bool _setting: false
    function pick(end) {
        const hour = end ? endHour : startHour
        const minute = end ? endMinute : startMinute
        _setting = true
        pickingEnd = end
        hours.currentIndex = hour
        minutes.currentIndex = minute
        _setting = false
    }
    // The wheels turned: the end they edit takes their time.
    function wheelsTurned() {
        if (_setting)
            return
        if (pickingEnd) {
            endHour = hours.currentIndex
            endMinute = minutes.currentIndex
        } else {
            startHour = hours.currentIndex
            startMinute = minutes.currentIndex
        }
    }
    function accept() {
        if (!pickingEnd) {
            pick(true)
            return
        }
        dialog.close()
        picked(startHour, startMinute, endHour, endMinute)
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

    // One end of the range: its name over its time, marked while the wheels edit it; a click (or the
    // keys: Tab, then Space or Enter) lets the wheels edit it.
    component RangeEnd: Controls.AbstractButton {
        id: end
        property bool picking: false
        property alias label: name.text
        property alias time: timeText.text
        implicitWidth: ends.implicitWidth + 16
        implicitHeight: ends.implicitHeight + 8
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Keys.onReturnPressed: end.clicked()
        Keys.onEnterPressed: end.clicked()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        ZvFocusRing { shown: end.visualFocus; radius: 10 }
        background: Rectangle {
            radius: 10
            color: AppTheme.text
            opacity: end.down ? 0.10 : end.hovered ? 0.05 : 0
        }
        contentItem: Column {
            id: ends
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
                id: timeText
                objectName: end.objectName + "Time"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                color: end.picking ? AppTheme.accent : AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: end.picking ? Font.Bold : Font.Normal
                font.underline: end.picking
            }
        }
    }

    Controls.Dialog {
        id: dialog
        objectName: "quietTimeDialog"
        // A hidden tumbler has no items to turn: the wheels take the end's time once they are shown.
        onOpened: picker.pick(picker.pickingEnd)
        anchors.centerIn: parent
        modal: true
        padding: 20
        background: Rectangle { radius: 18; color: AppTheme.dialogSurface }
        contentItem: Column {
            spacing: 12
            // The dialog lies outside the page's mirroring: its title and buttons keep to the reading
            // side here.
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            Text {
                objectName: "quietTimeTitle"
                // As wide as the widest row, so it can keep to either side.
                width: Math.max(implicitWidth, quietEnds.width, quietWheels.width, quietButtons.width)
                horizontalAlignment: Text.AlignLeft
                text: picker.title
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            // Start, then end in the page's reading order; the end being picked follows the wheels.
            Row {
                id: quietEnds
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 40
                RangeEnd {
                    objectName: "quietRangeStart"
                    label: S.quietStart
                    picking: !picker.pickingEnd
                    time: picker.startTime
                    onClicked: picker.pick(false)
                }
                RangeEnd {
                    objectName: "quietRangeEnd"
                    label: S.quietEnd
                    picking: picker.pickingEnd
                    time: picker.endTime
                    onClicked: picker.pick(true)
                }
            }
            Row {
                id: quietWheels
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                // Time reads hours first in both languages.
                LayoutMirroring.enabled: false
                Wheel { id: hours; objectName: "quietHoursWheel"; model: 24; onCurrentIndexChanged: picker.wheelsTurned() }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: AppTheme.text
                    font.pixelSize: 20
                }
                Wheel { id: minutes; objectName: "quietMinutesWheel"; model: 60; onCurrentIndexChanged: picker.wheelsTurned() }
            }
            Row {
                id: quietButtons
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
