import QtQuick
import QtTest
import Zelvane.Core
import Zelvane
// The splash page alone (its fixed time, one report, none once removed) and in the app view, where it
// gives way to the shell and never comes back.
Item {
    id: top
    width: 420
    height: 760

    Component {
        id: splashComponent
        SplashScreen {
            width: 420
            height: 760
            property int reports: 0
            onDone: reports++
        }
    }

    Component {
        id: holderComponent
        Item {
            property int reports: 0
            property alias loader: loader
            Loader {
                id: loader
                sourceComponent: SplashScreen {
                    duration: 40
                    onDone: loader.parent.reports++
                }
            }
        }
    }

    Component {
        id: appViewComponent
        Loader {
            width: 420
            height: 760
            source: "qrc:/qt/qml/Zelvane/Main.qml"
        }
    }

    SignalSpy {
        id: doneSpy
        signalName: "done"
    }

    TestCase {
        name: "Splash"
        when: windowShown

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
        }

        function test_a_looks_data() {
            return [
                { tag: "dark-en", persian: false, mode: ThemeState.Dark },
                { tag: "light-en", persian: false, mode: ThemeState.Light },
                { tag: "dark-fa", persian: true, mode: ThemeState.Dark },
                { tag: "light-fa", persian: true, mode: ThemeState.Light }
            ]
        }

        function test_a_looks(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
            const splash = createTemporaryObject(splashComponent, top, { duration: 60000 })
            verify(splash)
            waitForRendering(splash)
            const shot = grabImage(splash)
            shot.save(screenshotDir + "/splash_" + data.tag + ".png")
        }

        function test_b_endsAfterItsTimeAndReportsOnce() {
            const splash = createTemporaryObject(splashComponent, top)
            compare(splash.duration, 1100)
            splash.destroy()

            const quick = createTemporaryObject(splashComponent, top, { duration: 30 })
            doneSpy.clear()
            doneSpy.target = quick
            doneSpy.wait(2000)
            // Three times its time later it still reported only once.
            wait(90)
            compare(doneSpy.count, 1)
            compare(quick.reports, 1)
        }

        function test_c_removedBeforeItsTimeNeverReports() {
            const holder = createTemporaryObject(holderComponent, top)
            verify(holder.loader.item)
            holder.loader.active = false
            wait(120)
            compare(holder.reports, 0)
        }

        // Runs last: it marks the app's splash done for the rest of the process.
        function test_d_appViewGoesFromSplashToShellOnce() {
            verify(!ZelvaneApp.splashDone, "nothing ended the splash before")
            var first = createTemporaryObject(appViewComponent, top)
            tryVerify(function() { return first.item !== null }, 5000, "app view loads")
            var stack = findChild(first.item, "rootNavigation")
            verify(stack)
            compare(stack.currentItem.objectName, "splashScreen")
            // The shell is built behind the splash's fixed time, whatever the boot does.
            tryVerify(function() { return ZelvaneApp.splashDone }, 3000, "splash reports")
            tryCompare(stack.currentItem, "objectName", "mainShell")
            compare(stack.depth, 1)
            first.destroy()

            // A rebuilt app view never shows the splash again.
            var second = createTemporaryObject(appViewComponent, top)
            tryVerify(function() { return second.item !== null }, 5000, "app view loads again")
            compare(findChild(second.item, "rootNavigation").currentItem.objectName, "mainShell")
        }
    }
}
