import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// One chat line: the author in their role's colour, then the message. Odd ids get a faint tint so
// neighbouring lines read apart; the service's event lines are tinted by kind.
Rectangle {
    id: row

    required property var message
    required property bool alternate

    readonly property color nameColour: message.isStreamer ? "#E91916"
                                        : message.isMod ? "#16A34A"
                                        : message.isVip ? "#C026D3"
                                        : message.isSubscriber ? "#F59E0B" : "#5280FF"

    implicitHeight: line.implicitHeight + 8
    color: message.isZeloEvent ? Qt.rgba(0.96, 0.62, 0.04, 0.14)
         : (message.isSubEvent || message.isGiftSubEvent) ? Qt.rgba(0.75, 0.15, 0.83, 0.14)
         : alternate ? (AppTheme.isDark ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(0, 0, 0, 0.03)) : "transparent"
    layer.enabled: false

    Text {
        id: line
        x: 12
        y: 4
        width: row.width - 24
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        // Our markup around escaped outside text.
        text: ZvWidgets.chatLine("<b><font color=\"" + row.nameColour + "\">" + ZvWidgets.escapeHtml(row.message.name)
                                 + "</font></b>", row.message.message)
        // Each line reads in its message's direction, whatever the app's language.
        LayoutMirroring.enabled: false
        horizontalAlignment: ZvWidgets.containsRtl(row.message.message) ? Text.AlignRight : Text.AlignLeft
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        opacity: row.message.id < 1 ? 0.6 : 1 // still on its way
    }
}
