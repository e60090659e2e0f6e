import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
import Zelvane

// The settings and support pages and the profile editor as the app view opens them: who sees the app
// insights row, the quiet-hours pickers, the new-ticket sheet's sending, the support page in Persian,
// and where the picture dialog opens.
Item {
    id: top
    width: 1000
    height: 700

    Component {
        id: appViewComponent
        Loader {
            width: 1000
            height: 700
            source: "qrc:/qt/qml/Zelvane/Main.qml"
        }
    }

    TestCase {
        name: "CareScreens"
        when: windowShown

        function init() {
            wait(0)
        }

        function cleanup() {
            LocaleState.isPersian = false
            fixture.refuseTickets = false
            Navigator.popToShell()
        }

        // The app view past its splash, with `route` open on top.
        function openPage(route, name) {
            ZelvaneApp.markSplashDone()
            var view = createTemporaryObject(appViewComponent, top)
            tryCompare(view, "status", Loader.Ready)
            var stack = findChild(view.item, "rootNavigation")
            verify(Navigator.open(route, {}))
            tryCompare(stack, "busy", false)
            compare(stack.currentItem.objectName, name)
            return { view: view, stack: stack, page: stack.currentItem }
        }

        // A popup, dialog or other non-visual member of `owner`, by its objectName.
        function member(owner, name) {
            for (var i = 0; i < owner.data.length; ++i) {
                if (owner.data[i] && owner.data[i].objectName === name)
                    return owner.data[i]
            }
            return null
        }

        function rect(item, into) {
            var p = item.mapToItem(into, 0, 0)
            return Qt.rect(p.x, p.y, item.width, item.height)
        }
        function overlaps(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
        }
        // Where a text's letters lie, not its whole box.
        function inkRect(text, into) {
            var left = text.effectiveHorizontalAlignment === Text.AlignRight ? text.width - text.contentWidth
                     : text.effectiveHorizontalAlignment === Text.AlignHCenter ? (text.width - text.contentWidth) / 2 : 0
            var p = text.mapToItem(into, left, 0)
            return Qt.rect(p.x, p.y, Math.min(text.contentWidth, text.width), text.height)
        }

        function test_appInsightsRowIsTheAdministrators_data() {
            return [
                { tag: "user 1", id: 1, shown: true },
                { tag: "another user", id: 1001, shown: false }
            ]
        }

        // Only the administrator sees "App insights", as the first row of the More group; it opens the page.
        function test_appInsightsRowIsTheAdministrators(data) {
            fixture.signIn(data.id)
            var app = openPage(Routes.Settings, "settingsScreen")
            var row = findChild(app.page, "settingsAppStatus")
            verify(row)
            compare(row.visible, data.shown)
            if (!data.shown)
                return
            var updates = findChild(app.page, "settingsUpdates")
            compare(row.parent, updates.parent)
            var first = true
            for (var i = 0; i < row.parent.children.length; ++i) {
                var other = row.parent.children[i]
                if (other !== row && other.visible && other.y < row.y)
                    first = false
            }
            verify(first, "the first row of its group")
            compare(row.title, S.appStatus)
            var list = findChild(app.page, "settingsList")
            list.contentY = Math.max(0, row.mapToItem(list.contentItem, 0, 0).y - 100)
            wait(0)
            mouseClick(row)
            tryCompare(app.stack, "busy", false)
            compare(app.stack.currentItem.objectName, "appStatusScreen")
        }

        // The range's picker says which end the wheels edit; either end can be clicked to edit it, the
        // wheel and a click on a time turn the wheels, Save on the start goes on to the end and Save
        // there sets both; in Persian the start stands at the right, as the settings row reads.
        function test_quietPickerEditsEitherEnd_data() {
            return [ { tag: "en", persian: false }, { tag: "fa", persian: true } ]
        }
        function test_quietPickerEditsEitherEnd(data) {
            LocaleState.isPersian = data.persian
            fixture.signIn(1001)
            var app = openPage(Routes.Settings, "settingsScreen")
            app.page.model.setQuietHours(true)
            LiveNotificationService.setQuietRange(23, 0, 8, 0)
            var rangeRow = findChild(app.page, "settingsQuietRange")
            tryCompare(rangeRow, "visible", true)
            var list = findChild(app.page, "settingsList")
            list.contentY = Math.max(0, rangeRow.mapToItem(list.contentItem, 0, 0).y - 100)
            wait(0)
            mouseClick(rangeRow)
            var picker = findChild(app.page, "quietTimePicker")
            var dialog = member(picker, "quietTimeDialog")
            tryCompare(dialog, "opened", true)
            var start = findChild(dialog.contentItem, "quietRangeStart")
            var end = findChild(dialog.contentItem, "quietRangeEnd")
            var startTime = findChild(dialog.contentItem, "quietRangeStartTime")
            var endTime = findChild(dialog.contentItem, "quietRangeEndTime")
            var hours = findChild(dialog.contentItem, "quietHoursWheel")
            var minutes = findChild(dialog.contentItem, "quietMinutesWheel")
            compare(findChild(dialog.contentItem, "quietRangeStartLabel").text, S.quietStart)
            compare(findChild(dialog.contentItem, "quietRangeEndLabel").text, S.quietEnd)
            var startX = start.mapToItem(dialog.contentItem, 0, 0).x
            var endX = end.mapToItem(dialog.contentItem, 0, 0).x
            verify(data.persian ? startX > endX : startX < endX, "the start on the reading side")
            // The title starts on the reading side, the buttons end on it (save last).
            var title = findChild(dialog.contentItem, "quietTimeTitle")
            var inkLeft = title.mapToItem(dialog.contentItem, data.persian ? title.width - title.contentWidth : 0, 0).x
            if (data.persian)
                verify(inkLeft + title.contentWidth > dialog.contentItem.width - 2, "the title at the right: " + inkLeft)
            else
                verify(inkLeft < 2, "the title at the left: " + inkLeft)
            var closeX = findChild(dialog.contentItem, "quietTimeCancel").mapToItem(dialog.contentItem, 0, 0).x
            var saveX = findChild(dialog.contentItem, "quietTimeOk").mapToItem(dialog.contentItem, 0, 0).x
            verify(data.persian ? saveX < closeX : closeX < saveX, "save at the reading direction's end")
            // The wheels edit the start first.
            verify(startTime.font.underline)
            verify(!endTime.font.underline)
            tryCompare(hours, "currentIndex", 23)
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, 120)
            tryCompare(hours, "currentIndex", 22)
            compare(startTime.text, "22:00")
            // A click on the end: the wheels show and edit the end, the start keeps its time.
            mouseClick(end)
            verify(endTime.font.underline)
            tryCompare(hours, "currentIndex", 8)
            tryCompare(minutes, "currentIndex", 0)
            mouseClick(minutes, minutes.width / 2, minutes.height / 2 + minutes.height / minutes.visibleItemCount)
            tryCompare(minutes, "currentIndex", 1)
            compare(endTime.text, "08:01")
            compare(startTime.text, "22:00")
            // Back on the start with its own time, then Save goes on to the end, and Save there sets both.
            mouseClick(start)
            tryCompare(hours, "currentIndex", 22)
            mouseClick(findChild(dialog.contentItem, "quietTimeOk"))
            verify(endTime.font.underline)
            compare(dialog.opened, true)
            mouseClick(findChild(dialog.contentItem, "quietTimeOk"))
            tryCompare(dialog, "visible", false)
            tryCompare(LiveNotificationService, "quietRangeLabel", "22:00 – 08:01")
            // A cancel changes nothing.
            mouseClick(rangeRow)
            tryCompare(dialog, "opened", true)
            tryCompare(hours, "currentIndex", 22)
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, -120)
            mouseClick(findChild(dialog.contentItem, "quietTimeCancel"))
            tryCompare(dialog, "visible", false)
            compare(LiveNotificationService.quietRangeLabel, "22:00 – 08:01")
            LiveNotificationService.setQuietRange(23, 0, 8, 0)
            app.page.model.setQuietHours(false)
            LocaleState.isPersian = false
        }

        // A ticket the service refused keeps the sheet open with what was typed; a taken one closes it.
        function test_aRefusedTicketKeepsItsTexts() {
            fixture.signIn(1001)
            var app = openPage(Routes.Support, "supportScreen")
            tryCompare(app.page.model, "loading", false)
            mouseClick(findChild(app.page, "supportNewInline"))
            var sheet = member(app.page, "newTicketSheet")
            tryCompare(sheet, "opened", true)
            // The box shows the key the ticket goes with.
            compare(findChild(sheet.contentItem, "newTicketCategory").currentValue, "other")
            var subject = findChild(sheet.contentItem, "newTicketSubject")
            var message = findChild(sheet.contentItem, "newTicketMessage")
            subject.text = "Refund"
            message.text = "The payment went twice."
            fixture.refuseTickets = true
            var sent = fixture.ticketsSent()
            mouseClick(findChild(sheet.contentItem, "newTicketSubmit"))
            tryVerify(function() { return fixture.ticketsSent() > sent }, 5000, "the ticket went")
            tryCompare(findChild(app.page, "snackBar"), "message", "Subject required")
            compare(sheet.opened, true)
            compare(subject.text, "Refund")
            compare(message.text, "The payment went twice.")

            fixture.refuseTickets = false
            mouseClick(findChild(sheet.contentItem, "newTicketSubmit"))
            tryCompare(sheet, "opened", false, 5000)
        }

        // In Persian the header row, the ticket rows and the sheet keep their parts apart and read from the right.
        function test_supportPageInPersian() {
            LocaleState.isPersian = true
            fixture.signIn(1001)
            var app = openPage(Routes.Support, "supportScreen")
            tryCompare(app.page.model, "loading", false)
            var title = findChild(app.page, "supportMyTickets")
            var button = findChild(app.page, "supportNewInline")
            // Boxes, not letters: a longer title (or another language's) must not run under the other part either.
            verify(!overlaps(rect(title, app.page), rect(button, app.page)), "My tickets and New apart")
            verify(rect(button, app.page).x < inkRect(title, app.page).x, "New at the start side's far end")
            var ticket = null
            tryVerify(function() { return (ticket = findChild(app.page, "supportTicket5")) !== null })
            var subject = findChild(ticket, "supportTicketSubject")
            var chevron = findChild(ticket, "supportTicketChevron")
            verify(!overlaps(rect(subject, app.page), rect(chevron, app.page)), "the chevron off the title")
            verify(rect(chevron, app.page).x < inkRect(subject, app.page).x)

            mouseClick(button)
            var sheet = member(app.page, "newTicketSheet")
            tryCompare(sheet, "opened", true)
            var heading = findChild(sheet.contentItem, "newTicketHeading")
            compare(heading.effectiveHorizontalAlignment, Text.AlignRight)
            var box = rect(sheet.contentItem, app.page)
            var ink = inkRect(heading, app.page)
            verify(box.x + box.width - (ink.x + ink.width) < 40, "the heading at the right")
            waitForRendering(app.view.item)
            grabImage(app.view.item).save(screenshotDir + "/support_sheet_fa.png")
            sheet.close()
        }

        function test_pictureDialogOpensInPictures_data() {
            return [
                { tag: "pictures folder", there: true },
                { tag: "no pictures folder: home", there: false }
            ]
        }

        function test_pictureDialogOpensInPictures(data) {
            fixture.signIn(1001)
            var folder = fixture.picturesFolder(data.there)
            var app = openPage(Routes.EditProfile, "editProfileScreen")
            var dialog = member(app.page, "profileFileDialog")
            verify(dialog)
            compare(String(dialog.currentFolder), String(folder))
        }
    }
}
