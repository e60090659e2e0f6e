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
    property LiveChatList list: null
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
    onLinkActivated: (link) => { if (root.list) root.list.activate(root.line, link) }

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    // The still pictures are the text's own images; the moving ones are laid over their place.
    Repeater {
        model: root.line ? root.line.pictures : []
        Loader {
            id: picture
            required property var modelData
            active: modelData.animated && placed
            // The picture spans the document positions before and after it, in whichever direction
            // its run reads; laid out again whenever the text is.
            // A reused row asks before its new text is laid out: no place until the position is in it.
            readonly property bool placed: modelData.position + 1 <= root.length
            readonly property rect before: (root.contentWidth, root.contentHeight, placed ? root.positionToRectangle(modelData.position) : Qt.rect(0, 0, 0, 0))
            readonly property rect after: (root.contentWidth, root.contentHeight, placed ? root.positionToRectangle(modelData.position + 1) : Qt.rect(0, 0, 0, 0))
            x: Math.abs(after.x - before.x) > 30 ? before.x : Math.min(before.x, after.x) // a wrap between them
            y: before.y + (before.height - 22) / 2
            width: 22
            height: 22
            sourceComponent: AnimatedImage {
                source: picture.modelData.source
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: true
                // Still once the row has scrolled away.
                playing: root.playing && root.visible && status === AnimatedImage.Ready
            }
        }
    }
}
