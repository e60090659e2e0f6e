import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// Opens the dialog CareDialogs asks for over the whole app, and tells it when the dialog has closed.
Item {
    id: host

    property Item backdrop: null

    Loader {
        id: changelog
        active: CareDialogs.shown === "changelog"
        sourceComponent: ChangelogDialog {
            backdrop: host.backdrop
            entries: CareDialogs.entries
            Component.onCompleted: open()
            onClosed: CareDialogs.close()
        }
    }
    Loader {
        id: update
        active: CareDialogs.shown === "update"
        sourceComponent: UpdateDialog {
            backdrop: host.backdrop
            release: CareDialogs.release
            Component.onCompleted: open()
            onClosed: CareDialogs.close()
        }
    }
}
