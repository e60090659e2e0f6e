pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// A row of tabs: the labels from the reading direction's start (right to left in Persian, as the row
// mirrors with its parent), the picked one in the link blue over a 2 px line. It scrolls sideways
// when the tabs are wider than the row. The Left and Right keys move between the tabs in the reading
// direction.
Flickable {
    id: tabRow

    property var labels: []
    // The buttons' object names, by index (for finding them), none when empty.
    property var names: []
    // How many tabs the row shows.
    readonly property int count: labels.length
    property int currentIndex: 0
    property real tabMinWidth: 0
    property int fontSize: 14
    // A hairline under the whole row.
    property bool divider: false

    implicitHeight: 40
    contentWidth: Math.max(width, buttons.implicitWidth)
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: buttons.implicitWidth > width
    clip: true

    function pick(index) {
        if (index < 0 || index >= tabRow.labels.length)
            return
        tabRow.currentIndex = index
        const button = repeater.itemAt(index)
        if (!button)
            return
        button.forceActiveFocus()
        // The picked tab in view.
        const at = button.mapToItem(tabRow.contentItem, 0, 0).x
        if (at < tabRow.contentX)
            tabRow.contentX = at
        else if (at + button.width > tabRow.contentX + tabRow.width)
            tabRow.contentX = at + button.width - tabRow.width
    }

    Rectangle {
        visible: tabRow.divider
        width: tabRow.contentWidth
        height: 1
        y: tabRow.height - 1
        color: AppTheme.divider
    }

    Row {
        id: buttons
        // Anchored, so the mirroring puts the first tab at the right in Persian.
        anchors.left: parent.left
        height: tabRow.height
        Repeater {
            id: repeater
            model: tabRow.labels
            Controls.AbstractButton {
                id: tab
                required property string modelData
                required property int index
                objectName: tabRow.names.length > index ? tabRow.names[index] : ""
                readonly property bool picked: index === tabRow.currentIndex
                width: Math.max(tabRow.tabMinWidth, implicitWidth)
                height: buttons.height
                leftPadding: 14
                rightPadding: 14
                checkable: false
                checked: picked
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: modelData
                onClicked: tabRow.pick(index)
                Keys.onReturnPressed: tabRow.pick(index)
                Keys.onEnterPressed: tabRow.pick(index)
                // Right moves on in English, Left in Persian: the next tab in reading order.
                Keys.onRightPressed: tabRow.pick(index + (tab.mirrored ? -1 : 1))
                Keys.onLeftPressed: tabRow.pick(index + (tab.mirrored ? 1 : -1))
                contentItem: Text {
                    text: tab.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: tab.picked ? AppTheme.dark.accent : AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: tabRow.fontSize
                    font.bold: tab.picked
                }
                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: AppTheme.text
                        opacity: tab.hovered ? 0.05 : 0
                    }
                    Rectangle {
                        visible: tab.picked
                        y: parent.height - 2
                        width: parent.width
                        height: 2
                        color: AppTheme.dark.accent
                    }
                    ZvFocusRing { shown: tab.visualFocus; radius: 8 }
                }
            }
        }
    }
}
