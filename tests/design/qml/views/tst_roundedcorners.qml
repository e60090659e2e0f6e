import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The rounded pictures where they are used, on whatever renderer draws them: this file runs again on
// the software renderer (as Xvfb, virtual machines and remote desktops draw), where no shader cuts
// the corners. A stream card's thumbnail is rounded at the card's upper corners and square at the
// lower ones; the brand mark's logo (one of the app's own pictures) is rounded all round.
Item {
    id: top
    width: 420
    height: 320

    Component {
        id: cardScene
        Rectangle {
            property alias card: card
            readonly property int api: GraphicsInfo.api
            width: 360
            height: 300
            color: "#FF00FF"
            StreamCard {
                id: card
                x: 20
                y: 20
                width: 320
                preview: ({ name: "Sara", title: "A walk by the sea", category: "", viewerCount: 12,
                            thumbnailUrl: siteUrl + "/wide.png", avatarUrl: "", categoryImageUrl: "",
                            isLive: true, isPartner: false })
            }
        }
    }
    Component {
        id: brandScene
        Rectangle {
            property alias brand: brand
            width: 120
            height: 60
            color: "#FF00FF"
            BrandTitle { id: brand; x: 10; y: 10 }
        }
    }

    TestCase {
        name: "RoundedCorners"
        when: windowShown

        function shotOf(scene) {
            waitForRendering(scene)
            const shot = grabImage(scene)
            const k = shot.width / scene.width
            return p => shot.pixel(Math.floor((p[0] + 0.5) * k), Math.floor((p[1] + 0.5) * k))
        }
        function blue(c) { return c.b > 0.6 && c.r < 0.35 && c.g < 0.55 }

        function test_renderer() {
            const scene = createTemporaryObject(cardScene, top)
            if (softwareExpected)
                compare(scene.api, GraphicsInfo.Software, "the run meant for the software renderer is drawn by it")
        }

        // The card's picture (blue) is 320 x 180 at (20, 20) in the scene; the card's radius is 16.
        function test_cardThumbnail_data() {
            return [
                { tag: "upper left corner", at: [21, 21], blue: false },
                { tag: "upper right corner", at: [338, 21], blue: false },
                { tag: "inside the upper left rounding", at: [29, 29], blue: true },
                { tag: "upper edge", at: [180, 21], blue: true },
                { tag: "lower left corner (square)", at: [21, 198], blue: true },
                { tag: "lower right corner (square)", at: [338, 198], blue: true },
            ]
        }
        function test_cardThumbnail(data) {
            const scene = createTemporaryObject(cardScene, top)
            const thumb = findChild(scene.card, "cardThumbnail")
            tryVerify(() => thumb.ready, 10000, "the thumbnail arrives from the fake site")
            if (scene.api === GraphicsInfo.Software)
                tryVerify(() => findChild(thumb, "roundedPicture").loaded, 10000, "the painted picture has it")
            const at = shotOf(scene)
            const c = at(data.at)
            verify(blue(c) === data.blue, (data.blue ? "picture" : "no picture") + " at " + data.at + ": " + c
                   + " (renderer " + scene.api + ")")
        }

        function test_brandLogo() {
            const scene = createTemporaryObject(brandScene, top)
            const logo = findChild(scene.brand, "brandLogo")
            tryVerify(() => logo.ready, 10000, "the logo loads from the app's resources")
            if (scene.api === GraphicsInfo.Software)
                tryVerify(() => findChild(logo, "roundedPicture").loaded, 10000, "the painted picture has it")
            const at = shotOf(scene)
            // The 28 px mark at (10, 10), radius 8: its corners show the background, its middle the logo.
            for (const p of [[10, 10], [37, 10], [10, 37], [37, 37]])
                verify(Qt.colorEqual(at(p), "#FF00FF"), "background at the logo's corner " + p + ": " + at(p))
            verify(!Qt.colorEqual(at([24, 24]), "#FF00FF"), "the logo at its middle")
        }
    }
}
