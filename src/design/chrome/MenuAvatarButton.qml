import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The app bar's last button: the signed-in user's avatar (red ring while their own channel is live)
// or a person glyph; it opens the side menu marking `section`.
Item {
    id: root

    property int section: GlassMenu.None
    property real avatarRadius: 14
    // The signed-in user ({ avatarUrl, displayName, username }) or null, and whether their channel is live.
    property var user: AuthState.signedIn ? AuthState.user : null
    property bool selfLive: SelfLiveState.isLive

    readonly property bool signedIn: user !== null && user !== undefined
    readonly property bool liveRing: signedIn && selfLive

    implicitWidth: 2 + 40 + 10
    implicitHeight: 40

    Controls.AbstractButton {
        id: button
        objectName: "menuAvatarButton"
        x: root.LayoutMirroring.enabled ? 10 : 2
        width: 40
        height: 40
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        ZvFocusRing { shown: button.visualFocus; radius: width / 2 }
        // Once clicked the menu opens over the button: its label would lie over the menu's close
        // button, so it stays hidden until the pointer has left.
        property bool usedSinceHover: false
        onHoveredChanged: if (!hovered) usedSinceHover = false
        onPressed: usedSinceHover = true
        Controls.ToolTip.visible: hovered && !usedSinceHover
        Controls.ToolTip.text: S.menu
        Controls.ToolTip.delay: 600

        onClicked: Navigator.openMenu(root.section)

        background: Rectangle {
            radius: width / 2
            color: AppTheme.text
            opacity: button.down ? 0.14 : button.hovered ? 0.07 : 0
        }

        contentItem: Item {
            Text {
                anchors.centerIn: parent
                visible: !root.signedIn
                text: String.fromCodePoint(0xF2BD) // circle-user
                color: AppTheme.text
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 24
            }
            UserAvatar {
                anchors.centerIn: parent
                visible: root.signedIn
                radius: root.avatarRadius
                imageUrl: root.signedIn && root.user.avatarUrl ? root.user.avatarUrl : ""
                name: !root.signedIn ? "" : (root.user.displayName && root.user.displayName.length > 0
                                              ? root.user.displayName : (root.user.username || ""))
            }
            // Around the avatar, a hair apart from it, not over its edge.
            Rectangle {
                objectName: "liveRing"
                anchors.centerIn: parent
                visible: root.liveRing
                width: 2 * (root.avatarRadius + border.width + 1.5)
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 2.5
                border.color: AppTheme.live
            }
        }
    }
}
