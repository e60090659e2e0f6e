import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The text of one chat line as the chat model built it: our markup (outside text already escaped),
// custom emoji as pictures through the app's image cache, and the moving ones laid over their place
// in the text while the line is on screen. Only the anchors we made react to a tap.
TextEdit {
    id: root

    property var line
    property LiveChatModel chat: null
    property real fontSize: 13.5
    // Whether the moving emoji move (the list stops those that scrolled away).
    property bool playing: true

    readOnly: true
    selectByMouse: false
    activeFocusOnPress: false
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    text: root.line ? root.line.markup : ""
    horizontalAlignment: root.line && root.line.rtl ? TextEdit.AlignRight : TextEdit.AlignLeft
    LayoutMirroring.enabled: false
    font.family: AppTheme.fontFamily
    font.pixelSize: root.fontSize
    // The document's own line height: 1.35 of the size, as the name line.
    onLinkActivated: (link) => { if (root.chat) root.chat.activate(root.line, link) }

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    Repeater {
        model: root.line ? root.line.animated : []
        AnimatedImage {
            required property var modelData
            // Laid out again whenever the text is.
            readonly property rect box: (root.contentWidth, root.contentHeight, root.positionToRectangle(modelData.position))
            // The picture sits right after its position, 22 px square, on the line's middle.
            x: root.line.rtl ? box.x - 22 : box.x
            y: box.y + (box.height - 22) / 2
            width: 22
            height: 22
            source: modelData.source
            fillMode: Image.PreserveAspectFit
            cache: false
            asynchronous: true
            // Still once the row has scrolled away.
            playing: root.playing && root.visible && status === AnimatedImage.Ready
            visible: status === AnimatedImage.Ready
        }
    }
}
