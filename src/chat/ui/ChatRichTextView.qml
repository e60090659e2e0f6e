import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The text of one chat line as the chat model built it: our markup (outside text already escaped),
// and the custom emoji as pictures through the app's image cache laid over the room the text keeps
// for them (the moving ones move while the line is on screen). Only the anchors we made react to a tap.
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

    // Where the picture at `position` is, 22 wide: one of its sides is its position's cursor and the
    // other the next one's, left or right by the direction of its run. Beside a run of the other
    // direction Qt can put a cursor at the far end of the run instead, so the place is the one the text
    // itself says holds the picture: a point at its left and one at its right give its two positions.
    function picturePlace(position, before, after) {
        const candidates = [
            { x: before.x, y: before.y, h: before.height },
            { x: before.x - 22, y: before.y, h: before.height },
            { x: after.x - 22, y: after.y, h: after.height },
            { x: after.x, y: after.y, h: after.height }
        ]
        for (const c of candidates) {
            if (c.x < -0.5 || c.x + 22 > root.width + 0.5)
                continue
            const middle = c.y + c.h / 2
            const left = root.positionAt(c.x + 5, middle)
            const right = root.positionAt(c.x + 17, middle)
            if (left !== right && Math.min(left, right) === position && Math.max(left, right) === position + 1)
                return Qt.point(c.x, c.y + (c.h - 22) / 2)
        }
        return Qt.point(Math.min(before.x, after.x), before.y + (before.height - 22) / 2)
    }

    // The text keeps each picture's room; the pictures are laid over it, still and moving alike.
    Repeater {
        model: root.line ? root.line.pictures : []
        // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
        // qmllint disable unqualified
        Loader {
            id: picture
            objectName: "chatTextPicture"
            required property var modelData
            active: placed
            // A reused row asks before its new text is laid out: no place until the position is in it.
            readonly property bool placed: modelData.position + 1 <= root.length
            // Laid out again whenever the text is.
            readonly property point place: (root.contentWidth, root.contentHeight, root.width, placed)
                ? root.picturePlace(modelData.position, root.positionToRectangle(modelData.position),
                                    root.positionToRectangle(modelData.position + 1))
                : Qt.point(0, 0)
            x: place.x
            y: place.y
            width: 22
            height: 22
            sourceComponent: modelData.animated ? moving : still
            Component {
                id: still
                Image {
                    source: picture.modelData.cached
                    sourceSize.width: 44
                    sourceSize.height: 44
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
            }
            Component {
                id: moving
                AnimatedImage {
                    source: picture.modelData.source
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    asynchronous: true
                    // Still once the row has scrolled away.
                    playing: root.playing && root.visible && status === AnimatedImage.Ready
                }
            }
        }
        // qmllint enable unqualified
    }
}
