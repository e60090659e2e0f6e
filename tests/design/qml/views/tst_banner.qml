import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// The in-app banner over a page and the top snack bar, in both themes and both directions.
Item {
    id: top
    width: 480
    height: 360

    Component {
        id: sceneComponent

        Item {
            id: scene
            width: 480
            height: 360
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias controller: controller
            property alias host: host
            property alias snack: snack
            property var log: []

            ZvInAppBannerController {
                id: controller
            }

            ZvInAppBannerHost {
                id: host
                anchors.fill: parent
                controller: controller
                topInset: 20

                // A busy page under the banner, so its glass has something to show.
                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.background
                    Column {
                        x: 16
                        y: 16
                        spacing: 10
                        Repeater {
                            model: 8
                            Rectangle {
                                width: 448
                                height: 30
                                radius: 8
                                color: ["#E53935", "#1E88E5", "#43A047", "#FDD835"][index % 4]
                                Text {
                                    anchors.centerIn: parent
                                    text: LocaleState.isPersian ? "کانال‌های زنده" : "Live channels"
                                    color: "white"
                                    font.pixelSize: 16
                                }
                            }
                        }
                    }
                }
                ZvTopSnackBar {
                    id: snack
                    anchors.fill: parent
                }
            }

            function showLive() {
                controller.show({
                    title: LocaleState.isPersian ? "سارا لایو شد" : "sara is live",
                    message: LocaleState.isPersian ? "گفت‌وگوی آزاد با بیننده‌ها — امشب فصل تازه را بازی می‌کنیم و درخواست‌ها را هم می‌خوانیم، بیایید و سلام کنید"
                                                : "Just chatting with everyone — tonight we play the new season and read your requests, come say hi",
                    actionLabel: S.watchLive,
                    onTap: function () { scene.log.push("tap:" + controller.shown) }
                })
            }
        }
    }

    Component {
        id: controllerComponent
        ZvInAppBannerController {}
    }

    TestCase {
        name: "Banner"
        when: windowShown

        function init() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
        }
        function cleanupTestCase() {
            init()
        }

        function test_cardFollowsTheController() {
            const scene = createTemporaryObject(sceneComponent, top)
            compare(findChild(scene.host, "bannerCardLoader").item, null)
            scene.showLive()
            const card = findChild(scene.host, "bannerCard")
            verify(card !== null)
            compare(card.mapToItem(scene, 0, 0).x, 12)
            compare(card.mapToItem(scene, 0, 0).y, 20 + 8)
            compare(card.width, 480 - 24)
            compare(card.look.blurSigma, 18)
            compare(findChild(card, "bannerTitle").text, "sara is live")
            compare(findChild(card, "bannerTitle").textFormat, Text.PlainText)
            verify(findChild(card, "bannerMessage").visible)
            compare(findChild(card, "bannerMessage").lineCount, 2)
            verify(findChild(card, "bannerMessage").truncated)
            verify(findChild(card, "bannerAction").visible)

            mouseClick(findChild(card, "bannerClose"))
            verify(!scene.controller.shown)
            compare(findChild(scene.host, "bannerCardLoader").item, null)
        }

        // A notice near the top keeps the banner below it; while the pages are not shown (the
        // splash) the banner waits.
        function test_keepsClearOfNoticesAndTheSplash() {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.snack.show("Profile updated", 20)
            const bar = findChild(scene.snack, "snackBar")
            scene.showLive()
            const card = findChild(scene.host, "bannerCard")
            const barBottom = bar.mapToItem(scene, 0, 0).y + bar.height
            verify(card.mapToItem(scene, 0, 0).y >= barBottom + 8, "below the snack bar")
            scene.snack.hide()
            compare(card.mapToItem(scene, 0, 0).y, 20 + 8)

            scene.host.shownOverPages = false
            compare(findChild(scene.host, "bannerCardLoader").item, null)
            verify(scene.controller.shown)
            scene.host.shownOverPages = true
            verify(findChild(scene.host, "bannerCardLoader").item !== null)
        }

        function test_anotherControllerTakesOver() {
            const scene = createTemporaryObject(sceneComponent, top)
            const other = createTemporaryObject(controllerComponent, top)
            scene.showLive()
            scene.host.controller = other
            compare(findChild(scene.host, "bannerCardLoader").item, null)
            other.show({ title: "from the other" })
            compare(findChild(findChild(scene.host, "bannerCard"), "bannerTitle").text, "from the other")
            // The old one no longer reaches the host.
            scene.controller.hide()
            verify(findChild(scene.host, "bannerCardLoader").item !== null)
        }

        // Where the glass can't blur (no backdrop here), a nearly opaque backing lies under the whole
        // card, so the page doesn't show through its text.
        function test_readableWithoutTheBlur() {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.showLive()
            const card = findChild(scene.host, "bannerCard")
            const backing = findChild(scene.host, "bannerCardBacking")
            verify(backing !== null)
            compare(backing.visible, !card.blurring)
            card.backdrop = null
            verify(!card.blurring)
            verify(backing.visible)
            verify(backing.opacity > 0.9)
            compare(backing.mapToItem(scene, 0, 0), card.mapToItem(scene, 0, 0))
            compare(Qt.size(backing.width, backing.height), Qt.size(card.width, card.height))
            compare(backing.radius, card.radius)
        }

        // The relative luminance of a drawn pixel, and the contrast ratio of two luminances.
        function luminance(c) {
            function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        function contrast(a, b) {
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }

        // Drawn as the software renderer draws it (no shaders, no blur), the card's text reads against
        // its fill at 4.5:1 or more, from its top edge, where the gradient starts, to its bottom.
        function test_readableOnTheSoftwareRenderer_data() {
            return [ { tag: "dark", mode: ThemeState.Dark }, { tag: "light", mode: ThemeState.Light } ]
        }
        function test_readableOnTheSoftwareRenderer(data) {
            ThemeState.mode = data.mode
            const scene = createTemporaryObject(sceneComponent, top)
            scene.showLive()
            const card = findChild(scene.host, "bannerCard")
            tryVerify(function() { return card.y >= 0 && card.opacity === 1 }, 3000, "the card is in")
            card.software = true
            verify(!card.blurring)
            waitForRendering(scene)
            const shot = grabImage(scene)
            shot.save(screenshotDir + "/widgets_banner_software_" + data.tag + ".png")
            const k = shot.width / scene.width
            const text = luminance(Qt.color(AppTheme.text))
            const title = findChild(card, "bannerTitle")
            // Points of the fill clear of the text and the border: the top, the start side, the bottom.
            for (const at of [[card.width / 2, 3], [5, card.height / 2], [card.width / 2, card.height - 4]]) {
                const p = card.mapToItem(scene, at[0], at[1])
                const ratio = contrast(text, luminance(shot.pixel(Math.round(p.x * k), Math.round(p.y * k))))
                verify(ratio >= 4.5, "contrast " + ratio.toFixed(2) + " at " + at)
            }
            compare(title.color, AppTheme.text)
        }

        function test_actionHidesThenRuns() {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.showLive()
            mouseClick(findChild(findChild(scene.host, "bannerCard"), "bannerAction"))
            compare(scene.log, ["tap:false"])
            verify(!scene.controller.shown)
        }

        function test_partsOnlyWhenGiven_data() {
            return [
                { tag: "label without action", args: { title: "t", message: "m", actionLabel: "Watch" }, action: false, message: true },
                { tag: "action without label", args: { title: "t", message: "m", onTap: function () {} }, action: false, message: true },
                { tag: "blank message", args: { title: "t", message: "   ", actionLabel: "Watch", onTap: function () {} }, action: true, message: false },
            ]
        }
        function test_partsOnlyWhenGiven(data) {
            const scene = createTemporaryObject(sceneComponent, top)
            scene.controller.show(data.args)
            const card = findChild(scene.host, "bannerCard")
            compare(findChild(card, "bannerAction").visible, data.action)
            compare(findChild(card, "bannerMessage").visible, data.message)
        }

        function test_snackBarReplacesTheOneShown() {
            const scene = createTemporaryObject(sceneComponent, top)
            const snack = scene.snack
            compare(snack.duration, 3000)
            snack.show("Signed in as sara", 24)
            const bar = findChild(snack, "snackBar")
            compare(bar.y, 24 + 10)
            compare(bar.x, 16)
            compare(bar.width, 480 - 32)
            snack.show("<i>Copied</i>", 24)
            compare(snack.text, "<i>Copied</i>")
            compare(findChild(snack, "snackBarText").textFormat, Text.PlainText)
            // A swipe upwards dismisses it.
            mouseDrag(bar, bar.width / 2, bar.height / 2, 0, -bar.height)
            verify(!snack.showing)
        }

        function test_screenshots_data() {
            return [
                { tag: "dark-en", mode: ThemeState.Dark, persian: false },
                { tag: "dark-fa", mode: ThemeState.Dark, persian: true },
                { tag: "light-en", mode: ThemeState.Light, persian: false },
                { tag: "light-fa", mode: ThemeState.Light, persian: true },
            ]
        }
        function test_screenshots(data) {
            ThemeState.mode = data.mode
            LocaleState.isPersian = data.persian
            const scene = createTemporaryObject(sceneComponent, top)
            scene.showLive()
            scene.snack.show(LocaleState.isPersian ? S.signedInAs("سارا") : S.signedInAs("sara"), 250)
            waitForRendering(scene)
            const shot = grabImage(scene)
            shot.save(screenshotDir + "/widgets_banner_" + data.tag + ".png")
            // The live tile sits at the start side: left in English, right in Persian.
            const card = findChild(scene.host, "bannerCard")
            const close = findChild(card, "bannerClose")
            const closeX = close.mapToItem(scene, close.width / 2, 0).x
            verify(data.persian ? closeX < 240 : closeX > 240)
        }
    }
}
