pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Zelvane.Core
import Zelvane.Design
import Zelvane

// The page stack that carries out the Navigator's requests: the shell at the bottom, the routes' pages
// over it, and the side menu (`menu`, with open(section) and close()) opened and closed on request.
// It tells the Navigator what it shows (the pages over the shell, the item made for each opening,
// the top item) and shows the Navigator's notice over every page. The only code that moves the
// stack: pages ask the Navigator. One per app view.
StackView {
    id: stack

    property Item menu: null

    // Pages closed under others: gone, yet the stack keeps their place until a pop passes it.
    property var discarded: []

    function shown(item) {
        return item !== null && stack.discarded.indexOf(item) < 0
    }
    // The page a pop from `index` shows: the first one below still shown (the shell at the bottom).
    function below(index) {
        for (var i = index - 1; i > 0; --i) {
            var item = stack.get(i, StackView.DontLoad)
            if (stack.shown(item))
                return item
        }
        return stack.get(0, StackView.DontLoad)
    }
    function report() {
        var pages = 0
        for (var i = 1; i < stack.depth; ++i)
            if (stack.shown(stack.get(i, StackView.DontLoad)))
                ++pages
        stack.discarded = stack.discarded.filter(function(item) { return item !== null })
        Navigator.setDepth(pages)
    }
    function popTop() {
        // Always to a given page: a plain pop would make a discarded page anew.
        if (stack.depth > 1)
            stack.pop(stack.below(stack.depth - 1))
    }
    // The first page of the stack (the splash, then the shell), replacing whatever it holds.
    function showRoot(component) {
        stack.replace(null, component, {}, StackView.Immediate)
    }

    onDepthChanged: report()
    onCurrentItemChanged: Navigator.setTopPage(currentItem)
    Component.onCompleted: {
        report()
        Navigator.setTopPage(currentItem)
    }

    Connections {
        target: Navigator
        function onPushRequested(page, properties, token) {
            Navigator.pageMade(token, stack.push(page.toString(), properties))
        }
        function onCloseRequested(page) {
            if (page === stack.currentItem) {
                stack.popTop()
                return
            }
            // Under other pages: it goes now, they stay as they are.
            var index = -1
            for (var i = 1; i < stack.depth; ++i)
                if (stack.get(i, StackView.DontLoad) === page)
                    index = i
            if (index < 0 || !stack.shown(page))
                return
            stack.discarded = stack.discarded.concat([page])
            page.visible = false
            Navigator.release(page)
            stack.report()
        }
        function onBackRequested() { stack.popTop() }
        function onPopToShellRequested() {
            if (stack.depth > 1)
                stack.pop(null)
        }
        function onMenuOpenRequested(section) {
            // The menu is any item with open(section) and close(): QML has no interface type for it.
            if (stack.menu)
                stack.menu.open(section) // qmllint disable type
        }
        function onMenuCloseRequested() {
            if (stack.menu)
                stack.menu.close() // qmllint disable type
        }
        function onSheetsCloseRequested() {
            modals.closeAll()
        }
        function onNoticeChanged() {
            if (Navigator.notice !== "")
                notice.show(Navigator.notice, stack.noticeInsetOf(stack.currentItem))
            else
                notice.hide()
        }
    }

    // The sheets and dialogs open over the pages.
    readonly property bool modalOpen: modals.modalOpen
    ZvModalWatch {
        id: modals
        item: stack
    }

    // Below a page's app bar, so the header stays in reach. A page whose top shows what the notice
    // tells of (Buy Zelo's balance) names a lower place as its own `noticeInset`.
    readonly property real noticeInset: 60
    function noticeInsetOf(page) {
        return page && page.noticeInset !== undefined ? Math.max(stack.noticeInset, page.noticeInset) : stack.noticeInset
    }

    // The Navigator's notice: it keeps the time, the bar only shows it; a swipe dismisses it. It lies
    // in the window's popup layer above every sheet and its dimmer, so a notice raised while a sheet
    // is open is seen; that layer is not mirrored with the pages, so the notice mirrors itself.
    ZvTopSnackBar {
        id: notice
        objectName: "navigatorNotice"
        // The popup layer shows only while a popup is open: the stack holds the bar otherwise.
        parent: stack.modalOpen ? T.Overlay.overlay : stack
        // As wide as the window but no height of its own, so that only the bar itself (while shown)
        // lies over a sheet: anything else there would be input the sheet holds back from its own parts.
        width: parent ? parent.width : 0
        height: 0
        z: 1000
        LayoutMirroring.enabled: LocaleState.isPersian
        LayoutMirroring.childrenInherit: true
        held: true
        onDismissed: Navigator.dismissNotice()
    }
}
