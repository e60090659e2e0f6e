import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// Network pictures cut to rounded corners, by the shader and by the painter (the software renderer):
// the picture keeps its fill (crop, fit, stretch), nothing is drawn outside the rounded box, and a
// fitted picture draws nothing beside itself.
Item {
    id: top
    width: 300
    height: 200

    Component {
        id: sceneComponent
        Rectangle {
            property alias picture: picture
            width: 120
            height: 120
            color: "#FF00FF"
            ZvRoundedImage {
                id: picture
                anchors.fill: parent
                radius: 30
                decodeWidth: 320
            }
        }
    }

    TestCase {
        name: "RoundedImage"
        when: windowShown

        // Points of the 120 px box: where the picture's colour shows and where the background does.
        // The square picture is green with a white band along its rising diagonal (x + y = 120 here);
        // the wide one is all blue.
        // Each case twice: through the shader, and painted as on the software renderer.
        function test_drawing_data() {
            const rows = []
            for (const row of drawings())
                for (const software of [false, true])
                    rows.push(Object.assign({}, row, { tag: row.tag + (software ? ", painted" : ", shader"),
                                                       software: software }))
            return rows
        }
        function drawings() {
            return [
                { tag: "square, cropped", url: "/avatar.png", fill: Image.PreserveAspectCrop, colour: "green",
                  picture: [[30, 30], [90, 90], [60, 2], [2, 60]], background: [[2, 2], [117, 117], [117, 2]] },
                { tag: "wide, cropped", url: "/wide.png", fill: Image.PreserveAspectCrop, colour: "blue",
                  picture: [[60, 2], [2, 60], [117, 60], [60, 117]], background: [[2, 2], [117, 117]] },
                { tag: "wide, fitted", url: "/wide.png", fill: Image.PreserveAspectFit, colour: "blue",
                  picture: [[60, 60], [3, 60], [116, 60], [60, 33], [60, 86]], background: [[60, 10], [60, 110], [2, 2], [3, 20]] },
                { tag: "wide, stretched", url: "/wide.png", fill: Image.Stretch, colour: "blue",
                  picture: [[60, 2], [60, 117], [2, 60], [60, 60]], background: [[2, 2], [117, 117]] },
            ]
        }
        function test_drawing(data) {
            const scene = createTemporaryObject(sceneComponent, top, { x: 20, y: 20 })
            scene.picture.software = data.software
            scene.picture.fillMode = data.fill
            scene.picture.url = siteUrl + data.url
            tryVerify(() => scene.picture.ready, 10000, "the picture arrives from the fake site")
            if (data.software) {
                const painted = findChild(scene.picture, "roundedPicture")
                tryVerify(() => painted !== null && painted.loaded, 10000, "the painted picture has it")
            }
            waitForRendering(scene)
            const shot = grabImage(scene)
            const k = shot.width / scene.width
            function at(p) { return shot.pixel(Math.floor((p[0] + 0.5) * k), Math.floor((p[1] + 0.5) * k)) }
            for (const p of data.picture) {
                const c = at(p)
                const ok = data.colour === "green" ? c.g > 0.5 && c.r < 0.3 && c.b < 0.5
                                                   : c.b > 0.8 && c.r < 0.3 && c.g < 0.5
                verify(ok, data.colour + " picture at " + p + ": " + c)
            }
            for (const p of data.background)
                verify(Qt.colorEqual(at(p), "#FF00FF"), "background at " + p + ": " + at(p))
        }
    }
}
