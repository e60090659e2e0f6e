import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
// The shared buttons from the keyboard: Tab gives each the one focus ring, Enter and Space press it;
// a mouse click shows no ring. A header action whose page isn't there is out of the Tab order but
// still names itself on hover.
Item {
    id: top
    width: 600
    height: 300

    Component {
        id: rowComponent
        Rectangle {
            width: 600
            height: 300
            color: AppTheme.background
            property int clicks: 0
            property int taps: 0
            property alias first: icon
            Row {
                x: 20; y: 20
                spacing: 16
                ZvIconButton { id: icon; objectName: "icon"; glyph: String.fromCodePoint(0xF015); onClicked: clicks++ }
                ZvFilledButton { objectName: "filled"; text: "Refresh"; onClicked: clicks++ }
                ZvTextButton { objectName: "text"; text: "Explore"; onClicked: clicks++ }
                GlassIconButton { objectName: "glass"; icon: String.fromCodePoint(0xF04B); onTap: taps++ }
                ZvPendingAction { objectName: "pending"; glyph: String.fromCodePoint(0xF3A5); tooltip: "Zelo Membership" }
                ZvIconButton { objectName: "last"; glyph: String.fromCodePoint(0xF002) }
            }
        }
    }

    TestCase {
        name: "Focus"
        when: windowShown

        function ringOf(item) {
            for (let i = 0; i < item.children.length; ++i)
                if (item.children[i].objectName === "focusRing")
                    return item.children[i]
            return null
        }

        function test_tabWalksTheButtonsWithTheRing() {
            const scene = createTemporaryObject(rowComponent, top)
            waitForRendering(scene)
            scene.first.forceActiveFocus(Qt.TabFocusReason)
            const order = []
            for (let i = 0; i < 5; ++i) {
                const item = scene.Window.activeFocusItem
                order.push(item.objectName)
                const ring = ringOf(item)
                verify(ring, item.objectName)
                verify(ring.visible, item.objectName + " shows no ring")
                keyClick(Qt.Key_Tab)
            }
            // The pending action is skipped.
            compare(order, ["icon", "filled", "text", "glass", "last"])
            grabImage(scene).save(screenshotDir + "/widgets_focus_ring.png")
        }

        function test_enterAndSpacePress_data() {
            return [
                { tag: "icon-enter", name: "icon", key: Qt.Key_Return },
                { tag: "icon-space", name: "icon", key: Qt.Key_Space },
                { tag: "filled-enter", name: "filled", key: Qt.Key_Return },
                { tag: "filled-keypad", name: "filled", key: Qt.Key_Enter },
                { tag: "text-enter", name: "text", key: Qt.Key_Return },
                { tag: "glass-enter", name: "glass", key: Qt.Key_Return },
                { tag: "glass-keypad", name: "glass", key: Qt.Key_Enter }
            ]
        }

        function test_enterAndSpacePress(data) {
            const scene = createTemporaryObject(rowComponent, top)
            const button = findChild(scene, data.name)
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            compare(scene.clicks + scene.taps, 1)
        }

        function test_mouseShowsNoRing() {
            const scene = createTemporaryObject(rowComponent, top)
            const button = findChild(scene, "filled")
            mouseClick(button)
            compare(scene.clicks, 1)
            verify(!ringOf(button).visible)
        }

        function test_pendingActionNamesItselfOnHover() {
            const scene = createTemporaryObject(rowComponent, top)
            const pending = findChild(scene, "pending")
            compare(pending.button.enabled, false)
            verify(pending.button.opacity < 0.5)
            mouseMove(pending, pending.width / 2, pending.height / 2)
            tryVerify(() => pending.ToolTip.visible)
            compare(pending.ToolTip.text, "Zelo Membership")
        }
    }
}
