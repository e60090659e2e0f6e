import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// Opens the dialog CareDialogs asks for over the whole app, and tells it when the dialog has closed.
Item {
    id: host

    property Item backdrop: null

    // Told after the closing dialog's own handler has returned: the next dialog the close lets
    // through is then made outside of it, while the closed one goes.
    function closeLater() {
        Qt.callLater(CareDialogs.close)
    }

    Loader {
        id: changelog
        // The dialog is laid out in the Loader: it covers the host, so the card centres in the window.
        anchors.fill: parent
        active: CareDialogs.shown === "changelog"
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: ChangelogDialog {
            backdrop: host.backdrop
            entries: CareDialogs.entries
            Component.onCompleted: open()
            onClosed: host.closeLater()
        }
        // qmllint enable unqualified
    }
    Loader {
        id: update
        anchors.fill: parent
        active: CareDialogs.shown === "update"
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: UpdateDialog {
            backdrop: host.backdrop
            release: CareDialogs.release
            Component.onCompleted: open()
            onClosed: host.closeLater()
        }
        // qmllint enable unqualified
    }
}
