import QtQuick
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The story viewer with its comments sheet, and the compose screen on a machine without a camera,
// as a user drives them: clicks (the same sides in Persian), keys (mirrored), holding, the wheel; in both languages
// and themes, wide and narrow.
Item {
    id: top
    width: 1280
    height: 800

    Component {
        id: viewerComponent
        Item {
            property alias viewer: viewer
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            StoryViewerScreen {
                id: viewer
                anchors.fill: parent
                feeds: fixture.feeds()
                userIndex: 0
            }
        }
    }
    Component {
        id: composeComponent
        Item {
            property alias compose: compose
            LayoutMirroring.enabled: LocaleState.isPersian
            LayoutMirroring.childrenInherit: true
            StoryComposeScreen {
                id: compose
                anchors.fill: parent
            }
        }
    }

    TestCase {
        id: test
        name: "StoryScreens"
        when: windowShown

        function looks() {
            return [
                { tag: "dark-en-1280", persian: false, mode: ThemeState.Dark, width: 1280, height: 800 },
                { tag: "light-fa-1280", persian: true, mode: ThemeState.Light, width: 1280, height: 800 },
                { tag: "dark-fa-480", persian: true, mode: ThemeState.Dark, width: 480, height: 800 },
                { tag: "light-en-480", persian: false, mode: ThemeState.Light, width: 480, height: 800 }
            ]
        }

        function dress(data) {
            LocaleState.isPersian = data.persian
            ThemeState.mode = data.mode
        }

        // The viewer on Sara's first photo, drawn: its six seconds run from there.
        function openViewer(data) {
            const holder = createTemporaryObject(viewerComponent, top, { width: data.width, height: data.height })
            const viewer = holder.viewer
            photoDrawn(viewer)
            return viewer
        }
        function photoDrawn(viewer) {
            const photo = findChild(viewer, "storyPhoto")
            tryVerify(function() { return viewer.st !== null && photo.status === Image.Ready },
                      10000, "the photo is drawn")
        }
        // Lets the story's time run until it moves on by itself.
        function runUntil(st, index) {
            tryVerify(function() { fixture.advance(250); return st.index === index }, 10000, "the story ran out")
        }

        function save(item, name) {
            const shot = grabImage(item)
            shot.save(screenshotDir + "/" + name + ".png")
        }

        function cleanup() {
            LocaleState.isPersian = false
            ThemeState.mode = ThemeState.Dark
            fixture.reset()
        }

        function test_viewer_data() { return looks() }
        function test_viewer(data) {
            dress(data)
            const viewer = openViewer(data)
            const st = viewer.st
            compare(st.userIndex, 0)
            compare(st.index, 0)
            compare(findChild(viewer, "storyUserName").text, "سارا")
            save(viewer, "story_viewer_" + data.tag)

            // The bars and the header start on the reading side: the user's name, and the current
            // bar's fill, sit at the right in Persian.
            const name = findChild(viewer, "storyUserName")
            const close = findChild(viewer, "storyClose")
            const nameX = name.mapToItem(viewer, 0, 0).x
            const closeX = close.mapToItem(viewer, 0, 0).x
            verify(data.persian ? closeX < nameX : nameX < closeX, "the close button on the end side")
            // Half way through the story (read at once, before the next tick of its progress).
            const fill = findChild(viewer, "storyBarFill")
            viewer.progress = 0.5
            verify(fill.width > 0 && fill.width < fill.parent.width, "half full")
            const fillX = fill.mapToItem(fill.parent, 0, 0).x
            if (data.persian)
                fuzzyCompare(fillX + fill.width, fill.parent.width, 0.5)
            else
                fuzzyCompare(fillX, 0, 0.5)

            // A click on the right 70 % goes on, on the left 30 % back, in both languages.
            mouseClick(viewer, viewer.width * 0.9, viewer.height / 2)
            tryCompare(st, "index", 1)
            mouseClick(viewer, viewer.width * 0.1, viewer.height / 2)
            tryCompare(st, "index", 0)
            // The arrow keys follow the reading direction.
            viewer.forceActiveFocus()
            keyClick(data.persian ? Qt.Key_Left : Qt.Key_Right)
            tryCompare(st, "index", 1)
            keyClick(data.persian ? Qt.Key_Right : Qt.Key_Left)
            tryCompare(st, "index", 0)
        }

        function test_timersPauseAndUsers() {
            const viewer = openViewer({ width: 1280, height: 800 })
            const st = viewer.st
            // A photo's time runs out and the next one shows.
            runUntil(st, 1)
            photoDrawn(viewer)

            // Space held pauses: the time stands still until it is let go.
            viewer.forceActiveFocus()
            keyPress(Qt.Key_Space)
            verify(st.paused)
            fixture.advance(10000)
            compare(st.index, 1)
            keyRelease(Qt.Key_Space)
            verify(!st.paused)

            // Holding the mouse button pauses too.
            mousePress(viewer, viewer.width / 2, viewer.height / 2)
            tryVerify(function() { return st.paused }, 3000, "held")
            mouseRelease(viewer, viewer.width / 2, viewer.height / 2)
            verify(!st.paused)
            compare(st.index, 1)

            // The wheel moves between users; the end of the last user's stories closes the viewer.
            mouseWheel(viewer, viewer.width / 2, viewer.height / 2, 0, -120)
            tryCompare(st, "userIndex", 1)
            compare(st.index, 0)
            compare(findChild(viewer, "storyUserName").text, "Reza")
            mouseWheel(viewer, viewer.width / 2, viewer.height / 2, 0, 120)
            tryCompare(st, "userIndex", 0)
            mouseWheel(viewer, viewer.width / 2, viewer.height / 2, 0, -120)
            tryCompare(st, "userIndex", 1)
            keyClick(Qt.Key_Right)
            tryCompare(st, "index", 1)
            keyClick(Qt.Key_Right)
            tryCompare(st, "closed", true)
            verify(fixture.sent("view") >= 3)
        }

        function test_escapeCloses() {
            const viewer = openViewer({ width: 480, height: 800 })
            viewer.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(viewer.st, "closed", true)
        }

        function test_comments_data() { return looks() }
        function test_comments(data) {
            dress(data)
            fixture.signIn()
            tryVerify(function() { return fixture.signedIn() }, 10000, "signed in")
            const viewer = openViewer(data)
            const st = viewer.st
            const button = findChild(viewer, "storyComments")
            mouseClick(button)
            const sheet = findChild(viewer, "storyCommentsSheet")
            tryCompare(sheet, "visible", true)
            // The story waits while the sheet is open.
            verify(st.paused)
            fixture.advance(10000)
            compare(st.index, 0)
            tryVerify(function() { const list = findChild(sheet, "commentsList"); return list && list.visible && list.count === 2 },
                      10000, "the comments load")
            // An English and a Persian comment: both start beside their avatar, on the layout's side.
            const list = findChild(sheet, "commentsList")
            const side = data.persian ? Text.AlignRight : Text.AlignLeft
            for (let i = 0; i < 2; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                const row = list.itemAtIndex(i)
                compare(findChild(row, "storyCommentMessage").effectiveHorizontalAlignment, side)
                compare(findChild(row, "storyCommentName").effectiveHorizontalAlignment, side)
            }
            const input = findChild(sheet, "commentInput")
            tryVerify(function() { return input.activeFocus })
            // Empty, its cursor and hint on the reading side too.
            compare(input.effectiveHorizontalAlignment, side)
            // Typing, spaces and arrows included, moves nothing under the sheet.
            const user = st.userIndex
            for (const c of "so lovely")
                keyClick(c)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Right)
            verify(st.paused, "still held after typing")
            fixture.advance(10000)
            compare(st.index, 0)
            compare(st.userIndex, user)
            save(viewer, "story_comments_" + data.tag)
            mouseClick(findChild(sheet, "commentSend"))
            tryVerify(function() { return fixture.lastComment() === "so lovely" }, 10000, "the comment is sent")
            tryCompare(findChild(sheet, "commentsList"), "count", 3)
            compare(input.text, "")
            // Escape closes the sheet and the story goes on.
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            verify(!st.paused)
        }

        function test_composeWithoutCamera_data() { return looks() }
        function test_composeWithoutCamera(data) {
            dress(data)
            fixture.signIn()
            tryVerify(function() { return fixture.signedIn() }, 10000, "signed in")
            const holder = createTemporaryObject(composeComponent, top, { width: data.width, height: data.height })
            const compose = holder.compose
            const cs = compose.model
            // This machine has no camera: the screen says so, and the gallery is the way in.
            tryVerify(function() { return findChild(compose, "cameraError").visible }, 10000, "camera-less")
            compare(findChild(compose, "cameraErrorText").text, cs.errorKind === StoryComposeState.PermissionDenied
                    ? S.cameraPermissionDenied : S.cameraUnavailable)
            verify(!cs.cameraReady)
            verify(findChild(compose, "galleryButton").enabled)
            save(compose, "story_compose_" + data.tag)

            // The file picker opens (images only); the photo comes back as the picker answers.
            mouseClick(findChild(compose, "centreGallery"))
            const dialog = findChild(compose, "storyFileDialog")
            tryCompare(dialog, "visible", true)
            verify(dialog.nameFilters[0].indexOf("*.png") > 0)
            cs.picker.answer(fixture.pictureFile(tempDir))
            // The dialog closing after the answer changes nothing.
            dialog.reject()
            tryVerify(function() { return cs.reviewing }, 5000, "the picked photo is under review")
            tryVerify(function() { const d = findChild(compose, "draftPhoto"); return d.visible && d.status === Image.Ready })
            save(compose, "story_compose_review_" + data.tag)
            const uploads = fixture.sent("upload")
            mouseClick(findChild(compose, "publishButton"))
            tryVerify(function() { return fixture.sent("upload") === uploads + 1 }, 10000, "one upload")
        }
    }
}
