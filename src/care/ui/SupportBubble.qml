import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// One message of the support desk: the user's own at the right edge on an accent tint, the
// assistant's or the staff's at the left edge on a dark fill, in both languages. The text is plain,
// escaped, with http(s) addresses as links.
Item {
    id: bubble
    property string markup: ""
    property bool own: false
    property real maxWidth: 320
    width: parent ? parent.width : 0
    height: card.height
    // The edges stay put whatever the language.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: card
        x: bubble.own ? bubble.width - width : 0
        width: Math.min(bubble.maxWidth, label.implicitWidth + 24, bubble.width)
        height: label.implicitHeight + 16
        radius: 12
        color: bubble.own ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.22)
                          : AppTheme.bubbleFill
        Text {
            id: label
            objectName: "bubbleText"
            x: 12; y: 8
            width: Math.min(implicitWidth, Math.min(bubble.maxWidth, bubble.width) - 24)
            text: bubble.markup
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: AppTheme.text
            linkColor: AppTheme.accent
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: S.isPersian ? Text.AlignRight : Text.AlignLeft
            onLinkActivated: (link) => ZvLinks.openExternal(link)
            HoverHandler { cursorShape: label.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
    }
}
