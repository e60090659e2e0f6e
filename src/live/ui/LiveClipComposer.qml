pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The clip-from-live composer: a title, the clip's length and where it ends. `submitted` with the
// choice from its button; closing it any other way is `dismissed`.
Controls.Popup {
    id: sheet
    objectName: "clipComposer"

    signal submitted(int duration, int endOffset, string title)
    signal dismissed()

    property bool answered: false

    function openFor(streamTitle) {
        composer.streamTitle = streamTitle
        composer.duration = 45
        composer.offset = 0
        titleField.text = composer.defaultTitle
        answered = false
        open()
        titleField.forceActiveFocus()
    }

    ClipComposerModel { id: composer }

    component StepButton: Controls.Button {
        id: step
        property string glyph
        property string label
        leftPadding: 14
        rightPadding: 14
        topPadding: 8
        bottomPadding: 8
        contentItem: Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: step.glyph
                color: AppTheme.text
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 13
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: step.label
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
        }
        background: Rectangle {
            radius: 10
            color: step.hovered ? AppTheme.faintFill : "transparent"
            border.width: 1
            border.color: AppTheme.divider
        }
    }
    property alias composer: composer

    modal: true
    dim: true
    focus: true
    padding: 16
    width: Math.min(parent ? parent.width : 480, 520)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    onClosed: if (!answered) dismissed()

    background: Rectangle {
        radius: 20
        color: AppTheme.sheetSurface
        border.width: 1
        border.color: AppTheme.divider
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: parent.color
        }
    }

    contentItem: Column {
        spacing: 0
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true

        Text {
            width: parent.width
            text: S.isPersian ? "ساخت کلیپ از لایو" : "Clip from live"
            horizontalAlignment: Text.AlignLeft
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.bold: true
            font.pixelSize: 22
        }
        Item { width: 1; height: 12 }

        Text {
            text: S.streamTitle
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Controls.TextField {
            id: titleField
            objectName: "clipTitleField"
            width: parent.width
            maximumLength: 100
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            horizontalAlignment: S.isPersian ? Text.AlignRight : Text.AlignLeft
            selectByMouse: true
            background: Rectangle {
                implicitHeight: 42
                radius: 10
                color: AppTheme.sheetFieldFill
                border.width: titleField.activeFocus ? 1 : 0
                border.color: AppTheme.brand
            }
            onAccepted: submit.clicked()
        }
        Text {
            objectName: "clipTitleCounter"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: titleField.length + "/" + 100
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
        }
        Item { width: 1; height: 8 }

        Text {
            objectName: "clipDurationLine"
            text: S.duration + ": " + composer.durationText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Controls.Slider {
            id: durationSlider
            objectName: "clipDurationSlider"
            width: parent.width
            from: 15
            to: 60
            stepSize: 5
            snapMode: Controls.Slider.SnapAlways
            value: composer.duration
            onMoved: composer.duration = value
            Controls.ToolTip.visible: pressed
            Controls.ToolTip.text: composer.durationText
        }
        Item { width: 1; height: 4 }

        Text {
            objectName: "clipPositionLine"
            text: "Clip position: " + composer.positionText
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 8
            StepButton {
                objectName: "clipBack5"
                glyph: String.fromCodePoint(0xF04A) // backward
                label: "-5s"
                onClicked: composer.back5()
            }
            StepButton {
                objectName: "clipForward5"
                glyph: String.fromCodePoint(0xF04E) // forward
                label: "+5s"
                onClicked: composer.forward5()
            }
        }
        Controls.Slider {
            objectName: "clipPositionSlider"
            width: parent.width
            from: 0
            to: 180
            stepSize: 5
            snapMode: Controls.Slider.SnapAlways
            value: composer.offset
            onMoved: composer.offset = value
            Controls.ToolTip.visible: pressed
            Controls.ToolTip.text: composer.positionText
        }
        Item { width: 1; height: 8 }

        ZvFilledButton {
            id: submit
            objectName: "clipSubmit"
            width: parent.width
            glyph: String.fromCodePoint(0xF0C4) // scissors
            text: S.isPersian ? "ساخت کلیپ از لایو" : "Clip from live"
            onClicked: {
                const r = composer.resultFor(titleField.text)
                sheet.answered = true
                sheet.close()
                sheet.submitted(r.duration, r.endOffset, r.title)
            }
        }
    }
}
