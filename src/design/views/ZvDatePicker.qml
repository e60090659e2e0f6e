import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A date picker over the page: one month at a time, its days under the week's day names, between
// `earliest` and `latest` ("yyyy-MM-dd"). ask(day) opens it on a day; `picked` answers, and closing
// it any other way answers nothing (`dismissed`). Keyboard: the arrows move the marked day (mirrored
// in Persian), Page Up and Page Down the month, Enter picks, Escape closes.
Controls.Popup {
    id: picker
    objectName: "datePicker"

    property string earliest: ""
    property string latest: ""
    signal picked(int year, int month, int day)
    signal dismissed()

    // The marked day; the month shown follows it.
    property int year: 2000
    property int month: 1 // 1 to 12
    property int day: 1
    property bool answered: false

    readonly property var calendarLocale: Qt.locale(S.isPersian ? "fa_IR" : "en_US")
    readonly property string marked: dayText(year, month, day)

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function dayText(y, m, d) { return y + "-" + twoDigits(m) + "-" + twoDigits(d) }
    function allowed(text) { return (earliest === "" || text >= earliest) && (latest === "" || text <= latest) }
    function parts(text) {
        const p = text.split("-")
        return { y: parseInt(p[0], 10), m: parseInt(p[1], 10), d: parseInt(p[2], 10) }
    }
    function mark(y, m, d) {
        // Through a date at noon, so a month's end or a year's turn comes out right.
        const at = new Date(y, m - 1, d, 12)
        const text = dayText(at.getFullYear(), at.getMonth() + 1, at.getDate())
        if (!allowed(text))
            return
        year = at.getFullYear()
        month = at.getMonth() + 1
        day = at.getDate()
    }
    function moveDays(n) { mark(year, month, day + n) }
    function moveMonths(n) {
        const last = new Date(year, month - 1 + n + 1, 0, 12).getDate()
        const target = new Date(year, month - 1 + n, Math.min(day, last), 12)
        let text = dayText(target.getFullYear(), target.getMonth() + 1, target.getDate())
        // Past either end: the end itself.
        if (earliest !== "" && text < earliest) text = earliest
        if (latest !== "" && text > latest) text = latest
        const p = parts(text)
        mark(p.y, p.m, p.d)
    }
    function ask(text) {
        const p = parts(text)
        year = p.y
        month = p.m
        day = p.d
        answered = false
        open()
        grid.forceActiveFocus()
    }
    function accept() {
        answered = true
        close()
        picked(year, month, day)
    }

    modal: true
    dim: true
    focus: true
    padding: 16
    width: Math.min(parent ? parent.width - 24 : 360, 360)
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
        spacing: 10
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true

        Text {
            objectName: "datePickerTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: S.pickDate
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }

        Item {
            width: parent.width
            height: 40
            ZvIconButton {
                id: previous
                objectName: "datePickerPrevious"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                // Back in time points to where the text starts.
                glyph: String.fromCodePoint(S.isPersian ? 0xF054 : 0xF053)
                glyphSize: 14
                // A click leaves the focus on the days, where Enter picks; Tab still reaches it.
                focusPolicy: Qt.TabFocus
                enabled: picker.earliest === "" || picker.dayText(picker.year, picker.month, 1) > picker.earliest
                onClicked: picker.moveMonths(-1)
                Accessible.name: S.previousMonth
            }
            Text {
                objectName: "datePickerMonth"
                anchors.centerIn: parent
                text: picker.calendarLocale.standaloneMonthName(picker.month - 1, Locale.LongFormat) + " " + picker.year
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            ZvIconButton {
                objectName: "datePickerNext"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: String.fromCodePoint(S.isPersian ? 0xF053 : 0xF054)
                glyphSize: 14
                focusPolicy: Qt.TabFocus
                enabled: picker.latest === "" || picker.dayText(picker.year, picker.month, 31) < picker.latest
                onClicked: picker.moveMonths(1)
                Accessible.name: S.nextMonth
            }
        }

        Controls.DayOfWeekRow {
            id: weekDays
            width: parent.width
            locale: picker.calendarLocale
            spacing: 2
            // A calendar row's delegate: Qt 6.4's Bound breaks those, so this reads the picker's ids unbound.
            // qmllint disable unqualified
            delegate: Text {
                required property string narrowName
                width: (weekDays.availableWidth - 6 * weekDays.spacing) / 7
                text: narrowName
                color: AppTheme.muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
            // qmllint enable unqualified
        }

        Controls.MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            width: parent.width
            month: picker.month - 1
            year: picker.year
            locale: picker.calendarLocale
            spacing: 2
            focus: true
            activeFocusOnTab: true
            // In Persian the week runs right to left: the right arrow goes back a day.
            Keys.onLeftPressed: picker.moveDays(S.isPersian ? 1 : -1)
            Keys.onRightPressed: picker.moveDays(S.isPersian ? -1 : 1)
            Keys.onUpPressed: picker.moveDays(-7)
            Keys.onDownPressed: picker.moveDays(7)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp) { picker.moveMonths(-1); event.accepted = true }
                else if (event.key === Qt.Key_PageDown) { picker.moveMonths(1); event.accepted = true }
            }
            Keys.onReturnPressed: picker.accept()
            Keys.onEnterPressed: picker.accept()
            onClicked: (date) => {
                const text = picker.dayText(date.getFullYear(), date.getMonth() + 1, date.getDate())
                grid.forceActiveFocus()
                if (date.getMonth() !== grid.month || !picker.allowed(text))
                    return
                picker.mark(date.getFullYear(), date.getMonth() + 1, date.getDate())
            }
            // A calendar row's delegate: Qt 6.4's Bound breaks those, so this reads the picker's ids unbound.
            // qmllint disable unqualified
            delegate: Item {
                id: cell
                required property int day
                required property int month
                required property int year
                required property bool today
                readonly property string text: picker.dayText(year, month + 1, day)
                readonly property bool inMonth: month === grid.month
                readonly property bool usable: inMonth && picker.allowed(text)
                readonly property bool isMarked: text === picker.marked
                implicitWidth: (grid.availableWidth - 6 * grid.spacing) / 7
                implicitHeight: 38
                objectName: "dateCell_" + text
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 36)
                    height: width
                    radius: width / 2
                    color: cell.isMarked ? AppTheme.accent : "transparent"
                    border.width: cell.today && !cell.isMarked ? 1 : 0
                    border.color: AppTheme.accent
                    ZvFocusRing { shown: cell.isMarked && grid.activeFocus; radius: width / 2 }
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.day
                    visible: cell.inMonth
                    color: cell.isMarked ? AppTheme.onPrimary : AppTheme.text
                    opacity: cell.usable ? 1 : 0.3
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: cell.isMarked ? Font.Bold : Font.Normal
                }
            }
            // qmllint enable unqualified
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            ZvTextButton {
                objectName: "datePickerCancel"
                text: S.cancel
                onClicked: picker.close()
            }
            ZvTextButton {
                objectName: "datePickerOk"
                text: S.done
                onClicked: picker.accept()
            }
        }
    }
}
