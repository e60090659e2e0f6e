pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// Cheering the streamer with Zelo: a card rising from the bottom with the viewer's balance, the preset
// amounts, a typed amount or Max (the whole balance, after a question naming it), an optional message
// and the Cheer button. The screen opens it with openFor(streamId, streamerId, streamerName) and
// closes it with dismiss(); a cheer the service took closes it and leaves a notice on the page. While
// a cheer is on its way it stays. Tab moves through the amounts and the buttons, Enter in a field
// cheers, Escape closes (or answers Max's question no).
Controls.Popup {
    id: sheet
    objectName: "zeloCheerSheet"

    readonly property alias model: vm
    readonly property color amber: AppTheme.amber

    function openFor(streamId, streamerId, streamerName) {
        vm.open(streamId, streamerId, streamerName)
        // The message typed before stays (the model keeps it for the same streamer).
        customField.text = vm.customText
        messageField.text = vm.message
        open()
    }
    // Closes unless a cheer is on its way; Max's question is answered no first.
    function dismiss() {
        if (vm.confirmingMax)
            vm.cancelMax()
        else if (vm.dismissible)
            close()
    }

    // The part of the parent the sheet rises in (the chat column it was opened from, on a wide
    // screen); the whole parent when none.
    property Item area: null
    readonly property real areaX: area ? area.x : 0
    readonly property real areaWidth: area ? area.width : parent ? parent.width : 480

    modal: true
    dim: true
    // Takes the keys while open, so Escape closes the sheet and not the screen under it.
    focus: true
    padding: 0
    margins: 0
    width: Math.min(areaWidth, 480)
    // Kept inside the window; a taller card scrolls inside the sheet.
    height: Math.min(content.implicitHeight, parent ? parent.height : content.implicitHeight)
    x: areaX + (areaWidth - width) / 2
    y: parent ? parent.height - height : 0
    // Escape goes through dismiss(); a press outside closes only while no cheer is on its way.
    closePolicy: vm.dismissible ? Controls.Popup.CloseOnPressOutside : Controls.Popup.NoAutoClose
    background: Item {}
    onClosed: vm.close()

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    ZeloCheerSheetModel {
        id: vm
        onCloseRequested: sheet.close()
    }

    component FieldLabel: Text {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }
    component Field: ZvTextField {
        width: parent ? parent.width : implicitWidth
        fieldHeight: 42
        // Enter in a field cheers.
        Keys.onReturnPressed: vm.cheer()
        Keys.onEnterPressed: vm.cheer()
    }
    // A button with an icon and a label: outlined, or tonal (a faint fill of the brand blue).
    component SheetButton: Controls.AbstractButton {
        id: button
        property string glyph: ""
        property bool tonal: false
        implicitHeight: 42
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: (event) => { if (enabled) button.clicked(); else event.accepted = false }
        Keys.onEnterPressed: (event) => { if (enabled) button.clicked(); else event.accepted = false }
        opacity: enabled ? 1 : 0.38
        ZvFocusRing { shown: button.visualFocus; radius: height / 2 }
        background: Rectangle {
            radius: height / 2
            color: button.tonal ? Qt.rgba(0.118, 0.337, 0.961, 0.18) : "transparent"
            border.width: button.tonal ? 0 : 1
            border.color: AppTheme.outlinedButtonBorder
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: AppTheme.text
                opacity: button.down ? 0.12 : button.hovered ? 0.06 : 0
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.glyph
                    textFormat: Text.PlainText
                    color: button.tonal ? AppTheme.dark.accent : AppTheme.text
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 14
                }
                Text {
                    objectName: "buttonLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, button.width - 44)
                    text: button.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: button.tonal ? AppTheme.dark.accent : AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    contentItem: Flickable {
        id: scroller
        objectName: "zeloCheerScroller"
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: scroller.interactive ? Controls.ScrollBar.AsNeeded : Controls.ScrollBar.AlwaysOff
        }

        FocusScope {
            id: content
            width: scroller.width
            height: implicitHeight
            // The card, 12 from the sheet's sides and bottom.
            implicitHeight: card.height + 12
            focus: true
            // Over the window's overlay, outside the app's mirroring: the card reads from the language's side.
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            Keys.onReturnPressed: vm.cheer()
            Keys.onEnterPressed: vm.cheer()
            Keys.onEscapePressed: sheet.dismiss()

            Rectangle {
                id: card
                objectName: "zeloCheerCard"
                x: 12
                width: parent.width - 24
                height: column.implicitHeight + 32
                radius: 20
                // Opaque: nothing of the page shows through the amounts.
                color: AppTheme.opaqueCard
                border.width: 1
                border.color: AppTheme.dark.divider

                Column {
                    id: column
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    Column {
                        width: parent.width
                        spacing: 2
                        Item {
                            width: parent.width
                            height: 28
                            Row {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(0xF0E7) // bolt
                                    textFormat: Text.PlainText
                                    color: sheet.amber
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 18
                                }
                                Text {
                                    objectName: "zeloCheerTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: S.zeloCheerTitle
                                    textFormat: Text.PlainText
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 16
                                    font.weight: Font.ExtraBold
                                }
                            }
                            Text {
                                objectName: "zeloCheerBalance"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: vm.balanceText
                                textFormat: Text.PlainText
                                color: sheet.amber
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.Bold
                            }
                        }
                        Text {
                            objectName: "zeloCheerStreamer"
                            width: parent.width
                            text: vm.streamerName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            color: AppTheme.muted
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }
                    }

                    ZvSkeletonInline {
                        objectName: "zeloCheerLoading"
                        visible: vm.loadingBalance
                        width: parent.width
                    }

                    Column {
                        id: choices
                        objectName: "zeloCheerChoices"
                        visible: !vm.loadingBalance
                        width: parent.width
                        spacing: 12

                        // The amounts and their two buttons read left to right in both languages.
                        Column {
                            width: parent.width
                            spacing: 10
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true

                            Flow {
                                width: parent.width
                                spacing: 8
                                Repeater {
                                    model: vm.presets
                                    Controls.AbstractButton {
                                        id: chip
                                        required property var modelData
                                        readonly property bool chosen: !vm.customMode && vm.selectedAmount === modelData.amount
                                        objectName: "zeloPreset_" + modelData.amount
                                        implicitWidth: contentItem.implicitWidth + 28
                                        implicitHeight: 36
                                        hoverEnabled: true
                                        focusPolicy: Qt.StrongFocus
                                        Keys.onReturnPressed: chip.clicked()
                                        Keys.onEnterPressed: chip.clicked()
                                        onClicked: vm.pickPreset(modelData.amount)
                                        ZvFocusRing { shown: chip.visualFocus; radius: 10 }
                                        background: Rectangle {
                                            radius: 8
                                            color: chip.chosen ? AppTheme.brand : "transparent"
                                            border.width: chip.chosen ? 0 : 1
                                            border.color: AppTheme.outlinedButtonBorder
                                            Rectangle {
                                                anchors.fill: parent
                                                radius: parent.radius
                                                color: AppTheme.text
                                                opacity: chip.down ? 0.12 : chip.hovered ? 0.06 : 0
                                            }
                                        }
                                        contentItem: Text {
                                            text: chip.modelData.label
                                            textFormat: Text.PlainText
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            color: chip.chosen ? AppTheme.onPrimary : AppTheme.text
                                            font.family: AppTheme.fontFamily
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                        }
                                    }
                                }
                            }

                            Row {
                                width: parent.width
                                spacing: 8
                                SheetButton {
                                    objectName: "zeloCustom"
                                    width: (parent.width - 8) / 2
                                    glyph: String.fromCodePoint(0xF304) // pen
                                    text: S.zeloCustomAmount
                                    onClicked: {
                                        vm.enterCustom()
                                        customField.forceActiveFocus()
                                    }
                                }
                                SheetButton {
                                    objectName: "zeloMax"
                                    width: (parent.width - 8) / 2
                                    tonal: true
                                    glyph: String.fromCodePoint(0xF0E7) // bolt
                                    text: S.zeloMax
                                    enabled: vm.maxEnabled
                                    onClicked: vm.cheerMax()
                                }
                            }
                        }

                        // Max asks before it sends, naming the amount.
                        Rectangle {
                            objectName: "zeloMaxQuestion"
                            visible: vm.confirmingMax
                            width: parent.width
                            height: question.implicitHeight + 24
                            radius: 12
                            color: Qt.rgba(1, 0.69, 0.125, 0.12)
                            border.width: 1
                            border.color: Qt.rgba(1, 0.69, 0.125, 0.5)
                            // The safe answer has the keys: Enter alone never spends the whole balance.
                            onVisibleChanged: if (visible) maxNo.forceActiveFocus()
                            Column {
                                id: question
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 10
                                Text {
                                    objectName: "zeloMaxQuestionText"
                                    width: parent.width
                                    text: vm.maxQuestion
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                                Row {
                                    width: parent.width
                                    spacing: 8
                                    SheetButton {
                                        id: maxNo
                                        objectName: "zeloMaxNo"
                                        width: (parent.width - 8) / 2
                                        glyph: String.fromCodePoint(0xF00D) // xmark
                                        text: S.cancel
                                        enabled: !vm.sending
                                        onClicked: vm.cancelMax()
                                    }
                                    SheetButton {
                                        objectName: "zeloMaxYes"
                                        width: (parent.width - 8) / 2
                                        tonal: true
                                        glyph: String.fromCodePoint(0xF0E7) // bolt
                                        text: S.zeloMaxYes
                                        enabled: !vm.sending
                                        onClicked: vm.confirmMax()
                                    }
                                }
                            }
                        }

                        Column {
                            visible: vm.customMode
                            width: parent.width
                            spacing: 6
                            FieldLabel { text: S.zeloCustomAmount }
                            Field {
                                id: customField
                                objectName: "zeloCustomField"
                                placeholderText: S.customAmountHint
                                inputMethodHints: Qt.ImhDigitsOnly
                                onTextChanged: vm.customText = text
                            }
                        }

                        Column {
                            width: parent.width
                            spacing: 6
                            FieldLabel { text: S.zeloOptionalMessage }
                            Field {
                                id: messageField
                                objectName: "zeloMessageField"
                                maximumLength: vm.messageMax
                                onTextChanged: vm.message = text
                            }
                            Text {
                                objectName: "zeloMessageCounter"
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                text: vm.messageCounter
                                textFormat: Text.PlainText
                                color: AppTheme.muted
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 11
                            }
                        }

                        Text {
                            objectName: "zeloCheerError"
                            visible: vm.error !== ""
                            width: parent.width
                            text: vm.error
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            color: AppTheme.live
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }

                        Controls.AbstractButton {
                            id: cheerButton
                            objectName: "zeloCheerSend"
                            width: parent.width
                            height: 48
                            enabled: !vm.sending
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Keys.onReturnPressed: (event) => { if (enabled) cheerButton.clicked(); else event.accepted = false }
                            Keys.onEnterPressed: (event) => { if (enabled) cheerButton.clicked(); else event.accepted = false }
                            onClicked: vm.cheer()
                            ZvFocusRing { shown: cheerButton.visualFocus; radius: height / 2 }
                            background: Rectangle {
                                radius: height / 2
                                color: AppTheme.filledButton
                                opacity: cheerButton.enabled || vm.sending ? 1 : 0.38
                                Rectangle {
                                    anchors.fill: parent
                                    radius: parent.radius
                                    color: AppTheme.filledButtonText
                                    opacity: cheerButton.down ? 0.16 : cheerButton.hovered ? 0.08 : 0
                                }
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Item {
                                        width: 18
                                        height: 18
                                        anchors.verticalCenter: parent.verticalCenter
                                        Text {
                                            anchors.centerIn: parent
                                            visible: !vm.sending
                                            text: String.fromCodePoint(0xF0E7) // bolt
                                            textFormat: Text.PlainText
                                            color: AppTheme.filledButtonText
                                            font.family: AppTheme.iconFamily
                                            font.weight: AppTheme.iconWeight
                                            font.pixelSize: 15
                                        }
                                        ZvSpinner {
                                            objectName: "zeloCheerProgress"
                                            anchors.fill: parent
                                            visible: vm.sending
                                            running: visible
                                            palette.dark: AppTheme.filledButtonText
                                        }
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: S.zeloCheer
                                        textFormat: Text.PlainText
                                        color: AppTheme.filledButtonText
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: AppTheme.metrics.buttonLabelSize
                                        font.weight: AppTheme.metrics.buttonLabelWeight
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
