import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// The date and time pickers as the creator's schedule uses them: the month's arrows point the way
// they go in either language, the marked day follows the month across the year's turn, and the time
// wheels take the mouse wheel.
Item {
    id: top
    width: 480
    height: 640

    Component {
        id: dateComponent
        Item {
            anchors.fill: parent
            property alias picker: picker
            ZvDatePicker {
                id: picker
                earliest: "2026-01-01"
                latest: "2027-12-31"
            }
        }
    }
    Component {
        id: timeComponent
        Item {
            anchors.fill: parent
            property alias picker: picker
            ZvTimePicker { id: picker }
        }
    }

    TestCase {
        name: "Pickers"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
        }

        function markedCells(grid) {
            const out = []
            for (let y = 5; y < grid.height; y += 10) {
                for (let x = 5; x < grid.width; x += 10) {
                    const cell = grid.contentItem.childAt(x, y)
                    if (cell && cell.isMarked && cell.inMonth && out.indexOf(cell.text) < 0)
                        out.push(cell.text)
                }
            }
            return out
        }

        function test_monthArrows_data() {
            return [ { tag: "en", persian: false }, { tag: "fa", persian: true } ]
        }
        function test_monthArrows(data) {
            LocaleState.isPersian = data.persian
            const scene = createTemporaryObject(dateComponent, top)
            const picker = scene.picker
            picker.ask("2026-12-15")
            tryCompare(picker, "opened", true)
            const previous = findChild(picker.contentItem, "datePickerPrevious")
            const next = findChild(picker.contentItem, "datePickerNext")
            const px = previous.mapToItem(picker.contentItem, 0, 0).x
            const nx = next.mapToItem(picker.contentItem, 0, 0).x
            // Later months lie where the text goes on: right in English, left in Persian; each
            // arrow points away from the month's name, towards its side.
            verify(data.persian ? nx < px : px < nx, "the next month on the reading side's end")
            const right = String.fromCodePoint(0xF054), left = String.fromCodePoint(0xF053)
            compare(next.glyph, data.persian ? left : right)
            compare(previous.glyph, data.persian ? right : left)

            // Across the year's turn the marked day is the one asked for, in the month shown.
            const grid = findChild(picker.contentItem, "datePickerGrid")
            waitForRendering(grid)
            compare(markedCells(grid), ["2026-12-15"])
            mouseClick(next)
            compare(picker.marked, "2027-01-15")
            waitForRendering(grid)
            compare(markedCells(grid), ["2027-01-15"])
            mouseClick(findChild(grid, "dateCell_2027-01-20"))
            compare(picker.marked, "2027-01-20")
            waitForRendering(grid)
            compare(markedCells(grid), ["2027-01-20"])
            mouseClick(previous)
            waitForRendering(grid)
            compare(markedCells(grid), [picker.marked])
            compare(picker.month, 12)
        }

        // A month arrow clicked with the mouse leaves Enter to pick the marked day, not to turn the
        // month once more.
        function test_enterAfterArrow_data() {
            return [ { tag: "next", arrow: "datePickerNext", day: [2027, 1, 15] },
                     { tag: "previous", arrow: "datePickerPrevious", day: [2026, 11, 15] } ]
        }
        function test_enterAfterArrow(data) {
            const scene = createTemporaryObject(dateComponent, top)
            const picker = scene.picker
            let answer = null
            picker.picked.connect(function(y, m, d) { answer = [y, m, d] })
            picker.ask("2026-12-15")
            tryCompare(picker, "opened", true)
            const grid = findChild(picker.contentItem, "datePickerGrid")
            tryCompare(grid, "activeFocus", true)
            mouseClick(findChild(picker.contentItem, data.arrow))
            verify(grid.activeFocus, "the days keep the focus")
            keyClick(Qt.Key_Return)
            compare(answer, data.day)
            verify(!picker.visible)
        }

        function test_timeWheels() {
            const scene = createTemporaryObject(timeComponent, top)
            const picker = scene.picker
            picker.ask(18, 30)
            tryCompare(picker, "opened", true)
            const hours = findChild(picker.contentItem, "timePickerHours")
            const minutes = findChild(picker.contentItem, "timePickerMinutes")
            tryCompare(hours, "currentIndex", 18)
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, -120)
            tryCompare(hours, "currentIndex", 19)
            mouseWheel(minutes, minutes.width / 2, minutes.height / 2, 0, 120)
            tryCompare(minutes, "currentIndex", 29)
            let answer = null
            picker.picked.connect(function(h, m) { answer = [h, m] })
            mouseClick(findChild(picker.contentItem, "timePickerOk"))
            compare(answer, [19, 29])
        }
    }
}
