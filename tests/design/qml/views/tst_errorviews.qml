import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
// The empty-list placeholder and the network error page, in both themes and both directions.
Item {
    id: top
    width: 840
    height: 640

    Component {
        id: sceneComponent

        Rectangle {
            width: 840
            height: 640
            color: AppTheme.background
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true

            property alias empty: empty
            property alias errorView: errorView
            property int primaries: 0
            property int secondaries: 0
            property int retries: 0

            ZvEmptyState {
                id: empty
                width: 420
                height: 640
                icon: ZvGlyphs.towerBroadcast
                title: S.noOneLive
                subtitle: S.noOneLiveHint
                primaryLabel: S.refresh
                secondaryLabel: S.explore
                onPrimary: parent.primaries += 1
                onSecondary: parent.secondaries += 1
            }
            ZvNetworkErrorView {
                id: errorView
                x: 420
                width: 420
                height: 640
                error: ZvErrors.network("badResponse", "server error 503", 503)
                onRetry: parent.retries += 1
            }
        }
    }

    TestCase {
        name: "ErrorViews"
        when: windowShown

        function init() {
            ThemeState.mode = ThemeState.Dark
            LocaleState.isPersian = false
        }
        function cleanupTestCase() {
            init()
        }

        function test_emptyStateButtonsAndBlankSubtitle() {
            const scene = createTemporaryObject(sceneComponent, top)
            const empty = scene.empty
            const subtitle = findChild(empty, "emptySubtitle")
            verify(subtitle.visible)
            compare(subtitle.textFormat, Text.PlainText)
            empty.subtitle = "   "
            verify(!subtitle.visible)
            const primary = findChild(empty, "emptyPrimary")
            const secondary = findChild(empty, "emptySecondary")
            verify(primary.visible && secondary.visible)
            mouseClick(primary)
            mouseClick(secondary)
            mouseClick(secondary)
            compare(scene.primaries, 1)
            compare(scene.secondaries, 2)
        }

        // The hint under the empty list's title reads on either theme's page (WCAG's 4.5 to 1 for
        // small text).
        function test_emptySubtitleContrast_data() {
            return [ { tag: "dark", mode: ThemeState.Dark }, { tag: "light", mode: ThemeState.Light } ]
        }
        function test_emptySubtitleContrast(data) {
            ThemeState.mode = data.mode
            const scene = createTemporaryObject(sceneComponent, top)
            const subtitle = findChild(scene.empty, "emptySubtitle")
            function luminance(c) {
                const f = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
            }
            function contrast() {
                const a = luminance(subtitle.color), b = luminance(scene.color)
                return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
            }
            tryVerify(() => contrast() >= 4.5, 2000, "subtitle " + subtitle.color + " on " + scene.color + ": " + contrast().toFixed(2))
        }

        function test_errorViewTexts_data() {
            return [
                { tag: "server, en", persian: false, error: ZvErrors.network("badResponse", "", 503), text: "Zelvane is temporarily unavailable. Please try again shortly." },
                { tag: "server, fa", persian: true, error: ZvErrors.network("badResponse", "", 503), text: "زلوان موقتاً در دسترس نیست. کمی بعد دوباره تلاش کنید." },
                { tag: "api message", persian: true, error: ZvErrors.api("Could not obtain security token"), text: "Could not obtain security token" },
                { tag: "thrown in QML", persian: false, error: new Error("Connection reset by peer"), text: "Check your internet connection and try again." },
                { tag: "markup stays text", persian: false, error: "<b>bold</b>", text: "<b>bold</b>" },
            ]
        }
        function test_errorViewTexts(data) {
            LocaleState.isPersian = data.persian
            const scene = createTemporaryObject(sceneComponent, top)
            scene.errorView.error = data.error
            const message = findChild(scene.errorView, "errorMessage")
            compare(message.text, data.text)
            compare(message.textFormat, Text.PlainText)
            compare(findChild(scene.errorView, "errorTitle").text, S.connectionProblemTitle)
            // The text follows a language switch while shown.
            LocaleState.isPersian = !data.persian
            compare(message.text, ZvErrors.friendly(data.error, !data.persian))
        }

        function test_retryAndColumnWidth() {
            const scene = createTemporaryObject(sceneComponent, top)
            const retry = findChild(scene.errorView, "errorRetry")
            compare(retry.width, 360)
            mouseClick(retry)
            compare(scene.retries, 1)
            const mark = findChild(scene.errorView, "errorMark")
            compare(mark.width, 88)
            compare(mark.mapToItem(scene.errorView, 0, 0).y, 72)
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
            waitForRendering(scene)
            const shot = grabImage(scene)
            shot.save(screenshotDir + "/widgets_errorviews_" + data.tag + ".png")
            // The retry button is brand blue in both themes.
            const retry = findChild(scene.errorView, "errorRetry")
            const p = retry.mapToItem(scene, 14, retry.height / 2)
            const k = shot.width / scene.width
            verify(Qt.colorEqual(shot.pixel(p.x * k, p.y * k), "#1E56F5"))
        }
    }
}
