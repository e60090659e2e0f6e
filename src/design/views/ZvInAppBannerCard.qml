import QtQuick
import Zelvane.Core
import Zelvane.Design
// The in-app banner's card: a live-signal tile, the title and message, the optional action and a
// close button, on nearly opaque glass. ZvInAppBannerHost makes it; it only reports taps.
GlassSurface {
    id: root

    property var banner
    readonly property bool dark: AppTheme.isDark

    // The card's two text sizes fall between whole pixels, which pixel sizes can't say.
    function pointsFor(pixels) {
        return pixels * 72 / (Screen.logicalPixelDensity * 25.4)
    }

    signal closeRequested()
    signal actionRequested()

    objectName: "bannerCard"
    radius: 16
    look: ZvWidgets.bannerCardLook(dark)
    // Start and end differ; the row mirrors in right-to-left layouts and so do these.
    leftPadding: LayoutMirroring.enabled ? 6 : 12
    rightPadding: LayoutMirroring.enabled ? 12 : 6
    topPadding: 10
    bottomPadding: 10
    height: topPadding + bottomPadding + Math.max(36, texts.implicitHeight, action.visible ? action.implicitHeight : 0)

    Item {
        id: row
        anchors.fill: parent

        Rectangle {
            id: tile
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 10
            color: Qt.rgba(AppTheme.live.r, AppTheme.live.g, AppTheme.live.b, 0.18)

            Text {
                anchors.centerIn: parent
                text: ZvGlyphs.towerBroadcast
                textFormat: Text.PlainText
                color: AppTheme.live
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 20
            }
        }

        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 10
            anchors.right: action.visible ? action.left : close.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "bannerTitle"
                width: parent.width
                text: root.banner ? root.banner.title : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pointSize: root.pointsFor(13.5)
                font.weight: 800
            }
            Text {
                objectName: "bannerMessage"
                visible: root.banner ? root.banner.hasMessage : false
                width: parent.width
                text: root.banner ? root.banner.message : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                lineHeightMode: Text.FixedHeight
                lineHeight: 12.5 * 1.25
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pointSize: root.pointsFor(12.5)
            }
        }

        ZvTextButton {
            id: action
            objectName: "bannerAction"
            visible: root.banner ? root.banner.showsAction : false
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.banner ? root.banner.actionLabel : ""
            labelWeight: 800
            onClicked: root.actionRequested()
        }

        ZvIconButton {
            id: close
            objectName: "bannerClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: ZvGlyphs.xmark
            glyphSize: 18
            onClicked: root.closeRequested()
        }
    }
}
