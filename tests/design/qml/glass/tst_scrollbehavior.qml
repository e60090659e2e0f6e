import QtQuick
import QtTest
import Zelvane.Design
// Lists with the app's scroll behaviour: dragged with the mouse, bouncing at the ends and springing
// back, even when shorter than their view.
Item {
    id: top
    width: 300
    height: 400

    Component {
        id: listComponent
        ListView {
            width: 300
            height: 400
            ZvScrollBehavior.enabled: true
            model: 2
            delegate: Rectangle {
                width: ListView.view.width
                height: 60
                color: index % 2 ? "#333" : "#666"
            }
        }
    }

    Component {
        id: gridComponent
        GridView {
            width: 300
            height: 400
            flow: GridView.FlowTopToBottom
            ZvScrollBehavior.enabled: true
        }
    }

    TestCase {
        name: "ScrollBehavior"
        when: windowShown

        function drag(list, dy) {
            const x = list.width / 2
            const y = list.height / 2
            mousePress(list, x, y)
            for (let step = 1; step <= 10; ++step)
                mouseMove(list, x, y + dy * step / 10, 16)
        }

        function test_settings() {
            const list = createTemporaryObject(listComponent, top)
            compare(list.boundsBehavior, Flickable.DragAndOvershootBounds)
            compare(list.boundsMovement, Flickable.FollowBoundsBehavior)
            compare(list.flickDeceleration, list.ZvScrollBehavior.flickDeceleration)
            verify(list.flickDeceleration > 1500) // faster than Qt's own
            compare(list.flickableDirection, Flickable.VerticalFlick)
            const devices = list.ZvScrollBehavior.dragDevices
            for (const kind of [PointerDevice.Mouse, PointerDevice.TouchScreen, PointerDevice.Stylus, PointerDevice.TouchPad])
                verify(devices & kind)

            const grid = createTemporaryObject(gridComponent, top)
            compare(grid.flickableDirection, Flickable.HorizontalFlick)
        }

        function test_shortListPullsAndSpringsBack() {
            const list = createTemporaryObject(listComponent, top)
            waitForRendering(list)
            const rest = list.contentY
            drag(list, 150)
            verify(list.contentY < rest - 50, "pulled past its top: " + list.contentY)
            mouseRelease(list, list.width / 2, list.height / 2 + 150)
            tryCompare(list, "contentY", rest)
            verify(!list.moving)
        }

        function test_mouseDragScrolls() {
            const list = createTemporaryObject(listComponent, top, { model: 50 })
            waitForRendering(list)
            const rest = list.contentY
            drag(list, -200)
            mouseRelease(list, list.width / 2, list.height / 2 - 200)
            verify(list.contentY > rest + 100, "scrolled: " + list.contentY)
            tryCompare(list, "moving", false)
            verify(list.contentY > rest + 100)
        }
    }
}
