import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane

// The go-live page on this desktop, in both languages and themes and at a wide and a narrow window:
// it opens with the stream's setup, says in the user's language that the app does not publish a
// camera stream, and offers no button that would do anything.
Item {
    id: top
    width: 1280
    height: 800

    Component {
        id: appViewComponent
        Loader {
            height: 800
            source: "qrc:/qt/qml/Zelvane/Main.qml"
        }
    }

    TestCase {
        name: "GoLivePage"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
            Navigator.popToShell()
        }

        function within(item, into) {
            var p = item.mapToItem(into, 0, 0)
            return p.x >= 0 && p.y >= 0 && p.x + item.width <= into.width + 0.5 && p.y + item.height <= into.height + 0.5
        }

        function test_desktopSaysItDoesNotPublish_data() {
            var rows = []
            for (var fa of [false, true])
                for (var dark of [true, false])
                    for (var width of [1280, 480])
                        rows.push({ tag: (fa ? "fa" : "en") + "_" + (dark ? "dark" : "light") + "_" + width,
                                    fa: fa, dark: dark, width: width })
            return rows
        }

        function test_desktopSaysItDoesNotPublish(data) {
            LocaleState.isPersian = data.fa
            ThemeState.mode = data.dark ? ThemeState.Dark : ThemeState.Light
            ZelvaneApp.markSplashDone()
            var view = createTemporaryObject(appViewComponent, top, { width: data.width })
            tryCompare(view, "status", Loader.Ready)
            var stack = findChild(view.item, "rootNavigation")
            verify(Navigator.open(Routes.GoLive, { title: data.fa ? "شب شطرنج" : "Evening chess",
                                                   description: data.fa ? "شروع‌ها و آخر بازی‌ها" : "Openings and endgames",
                                                   categoryId: 4, mature18: true }))
            tryCompare(stack, "busy", false)
            var page = stack.currentItem
            compare(page.objectName, "goLiveScreen")
            tryCompare(page.model, "booting", false)

            compare(findChild(page, "goLivePreviewText").text, S.noCameraPublishing)
            compare(findChild(page, "goLiveError").text, S.noCameraPublishing)
            compare(findChild(page, "goLiveTitle").text, data.fa ? "شب شطرنج" : "Evening chess")
            verify(findChild(page, "goLiveMature").checked)
            for (var name of ["goLiveMain", "goLiveSwitchCamera", "goLiveMic", "goLiveFlash"]) {
                var button = findChild(page, name)
                verify(!button.enabled, name)
                verify(within(button, page), name)
            }
            compare(findChild(page, "goLiveMain").text, S.startLiveNow)
            verify(findChild(page, "goLivePreview").height >= 120)

            wait(50)
            grabImage(view.item).save(screenshotDir + "/golive_" + data.tag + ".png")
        }
    }
}
