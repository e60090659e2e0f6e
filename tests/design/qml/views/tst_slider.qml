import QtQuick
import QtTest
import Zelvane.Design
// The slider's track is filled from the start of the reading direction up to the handle, in a
// mirrored (Persian) layout as well.
Item {
    id: top
    width: 400
    height: 100

    Component {
        id: sceneComponent
        Item {
            anchors.fill: parent
            property alias slider: slider
            LayoutMirroring.childrenInherit: true
            ZvSlider {
                id: slider
                width: 300
                from: 0
                to: 10
                stepSize: 1
                value: 3
            }
        }
    }

    TestCase {
        name: "Slider"
        when: windowShown

        function test_fillRunsFromTheReadingStart_data() {
            return [ { tag: "en", mirrored: false }, { tag: "fa", mirrored: true } ]
        }
        function test_fillRunsFromTheReadingStart(data) {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.LayoutMirroring.enabled = data.mirrored
            const slider = scene.slider
            compare(slider.mirrored, data.mirrored)
            const track = slider.background
            const fill = findChild(slider, "sliderFill")
            const handle = slider.handle
            const handleCentre = handle.x + handle.width / 2 - track.x
            if (data.mirrored) {
                fuzzyCompare(fill.x + fill.width, track.width, 0.5)
                fuzzyCompare(fill.x, handleCentre, handle.width / 2)
            } else {
                fuzzyCompare(fill.x, 0, 0.5)
                fuzzyCompare(fill.x + fill.width, handleCentre, handle.width / 2)
            }
            // A value moved by the keys moves the fill's end with the handle.
            slider.forceActiveFocus()
            keyClick(data.mirrored ? Qt.Key_Left : Qt.Key_Right)
            compare(slider.value, 4)
            const moved = handle.x + handle.width / 2 - track.x
            fuzzyCompare(data.mirrored ? fill.x : fill.x + fill.width, moved, handle.width / 2)
        }
    }
}
