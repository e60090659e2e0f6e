import QtQuick
import Zelvane.Core
import Zelvane.Design
// Wraps the whole app (its page stack) and lays the controller's banner over it near the top edge.
//   ZvInAppBannerHost { controller: appBanners; topInset: 0; StackView { ... } }
Item {
    id: root

    default property alias child: content.data
    property ZvInAppBannerController controller: null
    // The top safe-area inset of the window; the card sits 8 px below it.
    property real topInset: 0
    readonly property bool bannerShown: controller !== null && controller.shown

    Item {
        id: content
        anchors.fill: parent
    }

    Loader {
        id: cardLoader
        objectName: "bannerCardLoader"
        active: root.bannerShown
        x: 12
        y: root.topInset + 8
        width: root.width - 24

        sourceComponent: ZvInAppBannerCard {
            width: cardLoader.width
            banner: root.controller.banner
            backdrop: content
            onCloseRequested: root.controller.hide()
            onActionRequested: root.controller.tapAction()
        }
    }
}
