import QtQuick
import QtQuick.Controls
import QtTest
import Zelvane.Core
import Zelvane.Design
// The icon buttons' labels: shown while the pointer rests on the button, hidden once it is clicked
// (what the click opened lies over it, or its text is out of date) until the pointer has left, and
// with the button's text of that moment when it shows again.
Item {
    id: top
    width: 300
    height: 200

    Component {
        id: sceneComponent
        Item {
            width: 300
            height: 200
            property alias round: round
            property alias glass: glass
            property bool playing: false
            ZvIconButton {
                id: round
                x: 20
                y: 20
                glyph: ZvGlyphs.play
                tooltip: parent.playing ? S.pause : S.miniPlayerResume
                onClicked: parent.playing = !parent.playing
            }
            GlassIconButton {
                id: glass
                x: 150
                y: 20
                icon: ZvGlyphs.play
                tooltip: parent.playing ? S.pause : S.miniPlayerResume
                onTap: parent.playing = !parent.playing
            }
        }
    }

    TestCase {
        name: "Tooltips"
        when: windowShown

        function test_hiddenOnceUsedThenFresh_data() {
            return [ { tag: "icon button", button: "round" }, { tag: "glass button", button: "glass" } ]
        }
        function test_hiddenOnceUsedThenFresh(data) {
            const scene = createTemporaryObject(sceneComponent, top)
            const button = scene[data.button]
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function() { return button.ToolTip.visible }, 3000, "the label shows on hover")
            compare(button.ToolTip.text, S.miniPlayerResume)
            // A click before the label's delay has run out, and one after it: either way no label
            // stays with the old text.
            mouseClick(button, button.width / 2, button.height / 2)
            verify(scene.playing)
            verify(!button.ToolTip.visible, "hidden once used")
            wait(900)
            verify(!button.ToolTip.visible, "still hidden while the pointer stays")
            mouseMove(scene, 280, 180)
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function() { return button.ToolTip.visible }, 3000, "back once the pointer came back")
            compare(button.ToolTip.text, S.pause)
            const shared = button.ToolTip.toolTip
            compare(shared.text, S.pause)
        }
    }
}
