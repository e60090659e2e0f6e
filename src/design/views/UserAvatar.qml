import QtQuick
import Zelvane.Core
import Zelvane.Design
// A user's round picture with a lettered fallback while it loads, when it fails or when there is
// none; with `adminBadge`, a red ring and a shield at the bottom-right corner.
//   UserAvatar { imageUrl: user.avatarUrl; name: user.displayName; radius: 20 }
Item {
    id: root

    property string imageUrl: ""
    property string name: ""
    property real radius: 20
    property bool adminBadge: false

    readonly property string initial: ZvWidgets.avatarInitial(name)
    readonly property bool pictureShown: picture.ready
    readonly property real outerSize: adminBadge ? 2 * radius + 2 : 2 * radius
    // With the ring: 1.6 px of outline and 1.5 px of space on each side come off the picture.
    readonly property real pictureSize: adminBadge ? outerSize - 2 * (1.6 + 1.5) : 2 * radius
    readonly property color adminRed: AppTheme.dangerSoft

    implicitWidth: outerSize
    implicitHeight: outerSize

    // Made only for an admin: the effects module it comes from is not loaded for anyone else.
    Loader {
        anchors.fill: ring
        active: root.adminBadge
        source: "AvatarAdminGlow.qml"
    }
    Rectangle {
        id: ring
        objectName: "avatarRing"
        visible: root.adminBadge
        anchors.centerIn: parent
        width: root.outerSize
        height: root.outerSize
        radius: width / 2
        color: "transparent"
        border.width: 1.6
        border.color: root.adminRed
    }

    Item {
        id: face
        anchors.centerIn: parent
        width: root.pictureSize
        height: root.pictureSize

        // The fallback looks the same in both themes.
        Rectangle {
            objectName: "avatarFallback"
            anchors.fill: parent
            visible: !picture.ready
            radius: width / 2
            color: root.adminBadge ? Qt.rgba(AppTheme.dangerSoft.r, AppTheme.dangerSoft.g, AppTheme.dangerSoft.b, 0.22) : AppTheme.dark.inputFill

            Text {
                objectName: "avatarInitial"
                anchors.centerIn: parent
                text: root.initial
                textFormat: Text.PlainText
                color: root.adminBadge ? root.adminRed : AppTheme.dark.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.max(1, 0.85 * root.radius)
                font.weight: 700
            }
        }
        ZvRoundedImage {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            radius: width / 2
            url: root.imageUrl
            decodeWidth: ZvWidgets.avatarDecodeWidth(root.radius)
        }
    }

    // The shield keeps to the bottom-right corner in both directions, 1 px outside the square.
    Rectangle {
        objectName: "avatarShield"
        visible: root.adminBadge
        width: 0.95 * root.radius
        height: width
        x: root.outerSize - width + 1
        y: root.outerSize - height + 1
        radius: width / 2
        color: root.adminRed
        border.width: 1.2
        border.color: "white"

        Text {
            anchors.centerIn: parent
            text: ZvGlyphs.shield
            textFormat: Text.PlainText
            color: "white"
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: Math.max(1, 0.55 * root.radius)
        }
    }
}
