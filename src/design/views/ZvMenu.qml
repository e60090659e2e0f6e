import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The app's pop-up menu: the theme's surface with a soft border and its rows (ZvMenuItem). It stands
// over the window, outside the app's mirrored root, so it lays itself out in the app's language.
Controls.Menu {
    id: menu

    padding: 6
    font.family: AppTheme.fontFamily
    font.pixelSize: 14

    contentItem: ListView {
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true
        implicitHeight: contentHeight
        implicitWidth: contentItem.childrenRect.width
        model: menu.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Rectangle {
        implicitWidth: 160
        radius: 12
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.divider
    }

    delegate: ZvMenuItem {}
}
