import QtQuick
import Zelvane.Core
import Zelvane.Design
// Wraps the whole app (its page stack) and lays the controller's banner over it near the top edge,
// below the top inset (the controls along the top of the pages) and below a notice shown there.
//   ZvInAppBannerHost { controller: appBanners; topInset: 0; StackView { ... } }
Item {
    id: root

    default property alias child: content.data
    property ZvInAppBannerController controller: null
    // The top safe-area inset of the window; the card sits 8 px below it.
    property real topInset: 0
    // False while nothing the banner belongs over shows (the splash): a banner waits meanwhile.
    property bool shownOverPages: true
    readonly property bool bannerShown: controller !== null && controller.shown && shownOverPages

    Item {
        id: content
        anchors.fill: parent
    }

    Loader {
        id: cardLoader
        objectName: "bannerCardLoader"
        active: root.bannerShown
        x: 12
        y: Math.max(root.topInset, ZvNoticeArea.bottom - root.mapToItem(null, 0, 0).y) + 8
        width: root.width - 24

        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: Item {
            width: cardLoader.width
            height: card.height

            // Where the glass can't blur, the page would show through the card's text.
            ZvGlassBacking {
                objectName: "bannerCardBacking"
                surface: card
            }
            ZvInAppBannerCard {
                id: card
                width: parent.width
                banner: root.controller.banner
                backdrop: content
                onCloseRequested: root.controller.hide()
                onActionRequested: root.controller.tapAction()
            }
        }
        // qmllint enable unqualified
    }
}
