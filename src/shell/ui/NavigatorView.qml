import QtQuick
import QtQuick.Controls.Basic
import Zelvane.Core
import Zelvane.Design
import Zelvane

// The page stack that carries out the Navigator's requests: the shell at the bottom, the routes' pages
// over it, and the side menu (`menu`, with open(section) and close()) opened and closed on request.
// It reports its depth back, so the Navigator knows whether a page is over the shell. One per app view.
StackView {
    id: stack

    property Item menu: null

    onDepthChanged: Navigator.setDepth(depth - 1)
    Component.onCompleted: Navigator.setDepth(depth - 1)

    Connections {
        target: Navigator
        function onPushRequested(page, properties) { stack.push(page.toString(), properties) }
        function onBackRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
        function onPopToShellRequested() {
            if (stack.depth > 1)
                stack.pop(null)
        }
        function onMenuOpenRequested(section) {
            if (stack.menu)
                stack.menu.open(section)
        }
        function onMenuCloseRequested() {
            if (stack.menu)
                stack.menu.close()
        }
    }
}
