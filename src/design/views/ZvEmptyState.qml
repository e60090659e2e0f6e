import QtQuick
import Zelvane.Core
import Zelvane.Design
// What a list shows when it loaded and came back empty: an icon, a title, an optional subtitle and
// two buttons, centred on the page. `icon` is a Font Awesome solid glyph.
//   ZvEmptyState { icon: ZvGlyphs.inbox; title: S.noOneLive; subtitle: S.noOneLiveHint
//                  primaryLabel: S.refresh; onPrimary: reload(); secondaryLabel: S.explore; onSecondary: ... }
Item {
    id: root

    property string icon: ZvGlyphs.inbox
    property string title: ""
    property string subtitle: ""
    property string primaryLabel: ""
    property string secondaryLabel: ""
    readonly property bool hasSubtitle: subtitle.trim() !== ""

    signal primary()
    signal secondary()

    // Fixed greys: the same in both themes.
    readonly property color iconColor: AppTheme.dark.muted

    implicitWidth: 32 + column.implicitWidth + 32
    implicitHeight: 24 + column.implicitHeight + 120

    Item {
        id: area
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 24
        anchors.bottomMargin: 120

        Column {
            id: column
            width: area.width
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "emptyIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.icon
                textFormat: Text.PlainText
                color: root.iconColor
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 56
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: 700
            }
            Item { width: 1; height: 8; visible: root.hasSubtitle }
            Text {
                objectName: "emptySubtitle"
                visible: root.hasSubtitle
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // The theme's muted text: the icon's grey is too faint to read on the light theme.
                color: AppTheme.muted
                // A multiple of the font size, not of the font's own line spacing.
                lineHeightMode: Text.FixedHeight
                lineHeight: 14 * 1.4
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Item { width: 1; height: 20 }
            ZvFilledButton {
                objectName: "emptyPrimary"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.primaryLabel
                onClicked: root.primary()
            }
            Item { width: 1; height: 8 }
            ZvTextButton {
                objectName: "emptySecondary"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.secondaryLabel
                onClicked: root.secondary()
            }
        }
    }
}
