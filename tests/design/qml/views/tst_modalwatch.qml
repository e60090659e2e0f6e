import QtQuick
import QtQuick.Controls
import QtTest
import Zelvane.Core
import Zelvane.Design
// The watch over a window's popups: it tells while a modal sheet or dialog is open (not for a popup
// that lets the page be used) and closes them all on request.
Item {
    id: top
    width: 400
    height: 300

    ZvModalWatch {
        id: watch
        item: top
    }
    Popup {
        id: sheet
        modal: true
        dim: true
        width: 200
        height: 100
    }
    Popup {
        id: hint
        modal: false
        width: 100
        height: 40
    }

    TestCase {
        name: "ModalWatch"
        when: windowShown

        function test_modalOpenAndCloseAll() {
            verify(!watch.modalOpen)
            hint.open()
            tryCompare(hint, "opened", true)
            verify(!watch.modalOpen, "a modeless popup is no modal")
            sheet.open()
            tryCompare(watch, "modalOpen", true)
            watch.closeAll()
            tryCompare(sheet, "visible", false)
            tryCompare(hint, "visible", false)
            tryCompare(watch, "modalOpen", false)
            // A second opening is seen too.
            sheet.open()
            tryCompare(watch, "modalOpen", true)
            sheet.close()
            tryCompare(watch, "modalOpen", false)
        }
    }
}
