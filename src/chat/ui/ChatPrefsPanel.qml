pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The viewer's chat display settings: text size, text colour, message times and the moderation
// buttons, with a preview that follows every change. Each change is kept at once. Shown in the chat
// settings dialog and in the mod tools.
Column {
    id: panel
    spacing: 0
    readonly property color labelColour: AppTheme.dark.muted

    Text {
        width: parent.width
        text: S.chatFontSize
        textFormat: Text.PlainText
        color: panel.labelColour
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
    Row {
        width: parent.width
        spacing: 8
        Text {
            objectName: "chatPrefsSizeLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            text: ChatPrefsState.fontSizeLabel
            textFormat: Text.PlainText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
        }
        ZvSlider {
            objectName: "chatPrefsSize"
            width: parent.width - 32
            from: 11
            to: 20
            stepSize: 1
            snapMode: Controls.Slider.SnapAlways
            value: ChatPrefsState.fontSize
            onMoved: ChatPrefsState.setFontSize(value)
        }
    }
    Item { width: 1; height: 6 }
    Text {
        width: parent.width
        text: S.chatFontColor
        textFormat: Text.PlainText
        color: panel.labelColour
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
    Item { width: 1; height: 6 }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: ChatPrefsState.swatches
            Controls.AbstractButton {
                id: swatch
                required property var modelData
                required property int index
                objectName: "chatPrefsSwatch" + index
                readonly property bool none: index === 0
                readonly property bool selected: ChatPrefsState.selectedSwatch === index
                width: 32
                height: 32
                onClicked: ChatPrefsState.setFontColor(modelData)
                background: Rectangle {
                    radius: 16
                    color: swatch.none ? AppTheme.emptySwatch : swatch.modelData
                    border.width: swatch.selected ? 2.4 : 1
                    border.color: swatch.selected ? AppTheme.brand : AppTheme.dark.divider
                }
                contentItem: Text {
                    visible: swatch.none
                    text: String.fromCodePoint(0xF042) // circle-half-stroke
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: AppTheme.text
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 16
                }
            }
        }
    }
    Item { width: 1; height: 12 }
    ChatSwitchRow {
        objectName: "chatPrefsTimestamps"
        width: parent.width
        title: S.chatShowTimestamps
        checked: ChatPrefsState.showTimestamps
        onToggled: (on) => ChatPrefsState.setShowTimestamps(on)
    }
    ChatSwitchRow {
        objectName: "chatPrefsModButtons"
        width: parent.width
        title: S.chatShowModButtons
        subtitle: S.chatShowModButtonsHint
        checked: ChatPrefsState.showModButtons
        onToggled: (on) => ChatPrefsState.setShowModButtons(on)
    }
    Item { width: 1; height: 10 }
    Text {
        width: parent.width
        text: S.chatPreview
        textFormat: Text.PlainText
        color: panel.labelColour
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
    Item { width: 1; height: 6 }
    Rectangle {
        objectName: "chatPrefsPreview"
        width: parent.width
        height: previewColumn.height + 24
        radius: 14
        border.width: 1
        border.color: AppTheme.dark.divider
        color: AppTheme.previewWell
        Column {
            id: previewColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4
            Item {
                width: parent.width
                height: previewName.implicitHeight
                Row {
                    anchors.left: parent.left
                    spacing: 8
                    Text {
                        id: previewName
                        objectName: "chatPrefsPreviewName"
                        text: "Streamer"
                        textFormat: Text.PlainText
                        color: AppTheme.dark.accent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: ChatPrefsState.fontSize
                        font.weight: Font.ExtraBold
                    }
                    Text {
                        objectName: "chatPrefsPreviewTime"
                        visible: ChatPrefsState.showTimestamps
                        anchors.verticalCenter: parent.verticalCenter
                        text: "14:32"
                        textFormat: Text.PlainText
                        color: AppTheme.dark.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: Math.max(10, Math.min(16, ChatPrefsState.fontSize - 2))
                    }
                }
                Row {
                    objectName: "chatPrefsPreviewMod"
                    visible: ChatPrefsState.showModButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: [0xF2ED, 0xF08D] // trash-can, thumbtack
                        Text {
                            required property int modelData
                            text: String.fromCodePoint(modelData)
                            textFormat: Text.PlainText
                            color: AppTheme.dark.muted
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 14
                        }
                    }
                }
            }
            Text {
                objectName: "chatPrefsPreviewText"
                width: parent.width
                wrapMode: Text.Wrap
                text: S.chatPreviewSample
                textFormat: Text.PlainText
                lineHeight: 1.35
                color: ChatPrefsState.hasFontColor ? ChatPrefsState.fontColor
                     : AppTheme.previewText
                font.family: AppTheme.fontFamily
                font.pixelSize: ChatPrefsState.fontSize
            }
        }
    }
}
