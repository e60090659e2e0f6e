import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// The app's one switch in both languages and themes: the accent track when on, the grey one when off,
// the knob at the end of the reading direction when on (the right in English, the left in Persian),
// a click turning it over; the menu rows readable when picked and highlighted.
Item {
    id: top
    width: 480
    height: 320

    Component {
        id: sceneComponent
        Rectangle {
            width: 480
            height: 320
            color: AppTheme.background
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            property alias bare: bare
            property alias labelled: labelled
            Column {
                x: 20; y: 20
                width: 440
                spacing: 16
                ZvSwitch { id: bare; objectName: "bare" }
                ZvSwitch { id: labelled; objectName: "labelled"; width: parent.width; text: "Goal shown on the stream" }
            }
        }
    }
    Component {
        id: itemComponent
        ZvMenuItem {}
    }

    TestCase {
        name: "Switch"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        function test_onIsTheAccentAndTheEnd_data() {
            var out = []
            for (var persian of [false, true])
                for (var mode of [ThemeState.Dark, ThemeState.Light])
                    out.push({ tag: (mode === ThemeState.Dark ? "dark" : "light") + "-" + (persian ? "fa" : "en"),
                               persian: persian, mode: mode })
            return out
        }

        function test_onIsTheAccentAndTheEnd(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            var scene = createTemporaryObject(sceneComponent, top)
            for (var sw of [scene.bare, scene.labelled]) {
                var track = findChild(sw, sw.objectName + "Track")
                var knob = findChild(sw, sw.objectName + "Knob")
                verify(!sw.checked)
                verify(!Qt.colorEqual(track.color, AppTheme.accent), "off is not the accent")
                // The track lies inside the switch, so a switch anchored to a row's end stays in it.
                verify(track.x >= 0 && track.x + track.width <= sw.width,
                       "track " + track.x + " + " + track.width + " inside " + sw.width)
                var offX = knob.mapToItem(scene, 0, 0).x
                mouseClick(sw)
                verify(sw.checked, "a click turns it on")
                verify(Qt.colorEqual(track.color, AppTheme.accent), "on is the accent")
                tryVerify(function() { return Math.abs(knob.mapToItem(scene, 0, 0).x - offX) > 15 }, 1000, "the knob moved")
                var onX = knob.mapToItem(scene, 0, 0).x
                compare(onX < offX, data.persian, "on is at the reading direction's end")
                // The labelled one keeps its track at the row's end, its label at the start.
                if (sw === scene.labelled) {
                    var trackX = track.mapToItem(scene, 0, 0).x
                    compare(trackX < scene.width / 2, data.persian, "the track at the row's end")
                }
            }
            waitForRendering(scene)
            grabImage(scene).save(screenshotDir + "/switch_" + data.tag + ".png")
        }

        // A picked row of a menu or a drop-down reads in the theme's colours, highlighted or not.
        function test_menuRowsStayReadable_data() { return test_onIsTheAccentAndTheEnd_data() }
        function test_menuRowsStayReadable(data) {
            ThemeState.mode = data.mode
            var row = createTemporaryObject(itemComponent, top, { text: "Off", current: true, highlighted: true })
            var label = row.contentItem
            verify(!Qt.colorEqual(label.color, row.background.color), "the label is not the fill")
            verify(Qt.colorEqual(label.color, AppTheme.accent))
            verify(row.background.color.a < 0.5, "a tint, not a solid fill the label could vanish in")
        }
    }
}
