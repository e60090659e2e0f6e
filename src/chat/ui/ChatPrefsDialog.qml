import QtQuick
import QtQuick.Controls.Basic as T
import Zelvane.Core
import Zelvane.Design
import Zelvane.Chat
// The chat settings dialog: text size, text colour, message times and the moderation buttons, with
// a preview that follows every change. Changes apply (and are kept) at once.
T.Popup {
    id: dialog
    objectName: "chatPrefsDialog"

    property Item backdrop: null

    modal: true
    dim: true
    focus: true
    padding: 0
    width: parent ? Math.min(440, parent.width - 32) : 440
    height: parent ? Math.min(panelColumn.implicitHeight + 24, parent.height * 0.88) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    background: Item {}

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }

    readonly property color labelColour: "#ADADB8"

    contentItem: Item {
        ZvGlassBacking { surface: panel }
        GlassPanel {
            id: panel
            anchors.fill: parent
            radius: 22
            fillOpacity: 0.55
            backdrop: dialog.backdrop
            padding: 0
        }

        Item {
            id: header
            x: 14
            y: 10
            width: parent.width - 28
            height: 40
            Text {
                id: headerIcon
                anchors.verticalCenter: parent.verticalCenter
                text: String.fromCodePoint(0xF27A) // message
                textFormat: Text.PlainText
                color: "#5280FF"
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 20
            }
            Text {
                objectName: "chatPrefsTitle"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: headerIcon.right
                anchors.leftMargin: 10
                text: S.chatSettings
                textFormat: Text.PlainText
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.ExtraBold
            }
            ZvIconButton {
                objectName: "chatPrefsClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: ZvGlyphs.xmark
                glyphSize: 20
                onClicked: dialog.close()
            }
        }

        Flickable {
            id: scroller
            x: 14
            y: header.y + header.height + 4
            width: parent.width - 28
            height: parent.height - y - 14
            clip: true
            contentWidth: width
            contentHeight: panelColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: panelColumn
                width: scroller.width
                spacing: 0

                Text {
                    text: S.chatFontSize
                    textFormat: Text.PlainText
                    color: dialog.labelColour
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
                    T.Slider {
                        objectName: "chatPrefsSize"
                        width: parent.width - 32
                        from: 11
                        to: 20
                        stepSize: 1
                        snapMode: T.Slider.SnapAlways
                        value: ChatPrefsState.fontSize
                        onMoved: ChatPrefsState.setFontSize(value)
                    }
                }
                Item { width: 1; height: 6 }
                Text {
                    text: S.chatFontColor
                    textFormat: Text.PlainText
                    color: dialog.labelColour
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
                        T.AbstractButton {
                            required property var modelData
                            required property int index
                            objectName: "chatPrefsSwatch" + index
                            readonly property bool none: index === 0
                            readonly property bool selected: ChatPrefsState.isSelected(modelData)
                            width: 32
                            height: 32
                            onClicked: ChatPrefsState.setFontColor(modelData)
                            background: Rectangle {
                                radius: 16
                                color: parent.none ? (AppTheme.isDark ? "#2A2F3A" : "white") : parent.modelData
                                border.width: parent.selected ? 2.4 : 1
                                border.color: parent.selected ? "#1E56F5" : "#2A2A2E"
                            }
                            contentItem: Text {
                                visible: parent.none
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
                SwitchRow {
                    objectName: "chatPrefsTimestamps"
                    width: parent.width
                    title: S.chatShowTimestamps
                    checked: ChatPrefsState.showTimestamps
                    onToggled: (on) => ChatPrefsState.setShowTimestamps(on)
                }
                SwitchRow {
                    objectName: "chatPrefsModButtons"
                    width: parent.width
                    title: S.chatShowModButtons
                    subtitle: S.chatShowModButtonsHint
                    checked: ChatPrefsState.showModButtons
                    onToggled: (on) => ChatPrefsState.setShowModButtons(on)
                }
                Item { width: 1; height: 10 }
                Text {
                    text: S.chatPreview
                    textFormat: Text.PlainText
                    color: dialog.labelColour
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
                    border.color: "#2A2A2E"
                    color: AppTheme.isDark ? Qt.rgba(0, 0, 0, 0.35) : Qt.rgba(0, 0, 0, 0.04)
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
                                spacing: 8
                                Text {
                                    id: previewName
                                    text: "Streamer"
                                    textFormat: Text.PlainText
                                    color: "#5280FF"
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
                                    color: "#ADADB8"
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
                                        color: "#ADADB8"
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
                                 : (AppTheme.isDark ? Qt.rgba(1, 1, 1, 0.92) : Qt.rgba(0, 0, 0, 0.87))
                            font.family: AppTheme.fontFamily
                            font.pixelSize: ChatPrefsState.fontSize
                        }
                    }
                }
            }
        }
    }

    component SwitchRow: Item {
        id: switchRow
        property string title: ""
        property string subtitle: ""
        property bool checked: false
        signal toggled(bool on)
        height: Math.max(44, texts.implicitHeight + 12)
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - toggle.width - 8
            Text {
                width: parent.width
                text: switchRow.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Text {
                visible: switchRow.subtitle !== ""
                width: parent.width
                text: switchRow.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#ADADB8"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
        }
        T.Switch {
            id: toggle
            objectName: switchRow.objectName + "Switch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: switchRow.checked
            onToggled: switchRow.toggled(checked)
        }
    }
}
