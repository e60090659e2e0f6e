pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// A grid of picture emoji; `pick(name)` on a tap. "No emojis" when there are none.
Item {
    id: root

    property var items: []
    property int columns: 6
    signal pick(string name)

    Text {
        objectName: "noEmojis"
        visible: root.items.length === 0
        anchors.centerIn: parent
        text: S.noEmojis
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.fill: parent
        visible: root.items.length > 0
        clip: true
        cellWidth: width / root.columns
        cellHeight: cellWidth
        model: root.items
        delegate: Controls.AbstractButton {
            id: emoji
            required property var modelData
            objectName: "emoji_" + modelData.name
            width: grid.cellWidth
            height: grid.cellHeight
            onClicked: root.pick(modelData.name)
            contentItem: Image {
                anchors.fill: parent
                anchors.margins: 8
                source: ZvWidgets.imageSource(emoji.modelData.url)
                sourceSize.width: 96
                sourceSize.height: 96
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            background: Rectangle { radius: 8; color: AppTheme.text; opacity: emoji.hovered ? 0.08 : 0 }
        }
    }
}
