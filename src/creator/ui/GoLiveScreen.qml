import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Creator
// Going live from the camera: its preview, the stream's title, description and 18+ flag, and the
// start and stop. This desktop has no camera publisher; the page says so where the preview would be.
Item {
    id: page
    objectName: "goLiveScreen"

    // The opener's stream setup (see Routes.GoLive).
    property string title: ""
    property string description: ""
    property var categoryId: null
    property var mature18: undefined

    readonly property alias model: vm
    readonly property int stackIndex: Controls.StackView.index
    readonly property color liveRed: AppTheme.live

    GoLiveScreenModel { id: vm }

    Component.onCompleted: {
        const args = { title: page.title, description: page.description, categoryId: page.categoryId }
        if (page.mature18 !== undefined && page.mature18 !== null)
            args.mature18 = page.mature18
        vm.open(args)
        forceActiveFocus()
    }

    focus: true
    Keys.onEscapePressed: Navigator.back()
    Keys.onBackPressed: Navigator.back()

    Rectangle { anchors.fill: parent; color: AppTheme.background }

    // One of the three camera buttons: its glyph over its label, so three fit side by side on a
    // narrow window.
    component CameraButton: Controls.Button {
        id: cameraButton
        property string glyph: ""
        implicitHeight: 56
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: (event) => { if (enabled) clicked(); else event.accepted = false }
        Keys.onEnterPressed: (event) => { if (enabled) clicked(); else event.accepted = false }
        ZvFocusRing { shown: cameraButton.visualFocus; radius: 14 }
        background: Rectangle {
            radius: 14
            color: cameraButton.down ? Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.12)
                 : cameraButton.hovered ? Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.06)
                 : "transparent"
            border.width: AppTheme.metrics.outlinedButtonBorderWidth
            border.color: AppTheme.outlinedButtonBorder
            opacity: cameraButton.enabled ? 1 : 0.4
        }
        contentItem: Column {
            spacing: 4
            opacity: cameraButton.enabled ? 1 : 0.4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cameraButton.glyph
                textFormat: Text.PlainText
                color: AppTheme.text
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 16
            }
            Text {
                objectName: "buttonLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: cameraButton.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent

        ZvSpinner {
            objectName: "goLiveBooting"
            anchors.centerIn: parent
            visible: vm.booting
            running: vm.booting
        }

        Column {
            id: column
            visible: !vm.booting
            y: appBar.height + 16
            width: Math.min(content.width - 32, 720)
            height: content.height - y - 16
            x: (content.width - width) / 2
            spacing: 0

            Rectangle {
                id: preview
                objectName: "goLivePreview"
                width: parent.width
                height: Math.max(120, column.height - below.implicitHeight)
                radius: 18
                clip: true
                color: vm.hasController ? "black" : AppTheme.cameraHolder

                // The publisher's picture, turned upright for a portrait camera.
                Item {
                    visible: vm.hasController
                    anchors.centerIn: parent
                    width: vm.previewTurns % 2 === 0 ? parent.width : parent.height
                    height: vm.previewTurns % 2 === 0 ? parent.height : parent.width
                    rotation: vm.previewTurns * 90
                }

                Text {
                    objectName: "goLivePreviewText"
                    visible: !vm.hasController
                    anchors.centerIn: parent
                    width: parent.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: vm.previewText
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }

                Rectangle {
                    objectName: "goLiveBadge"
                    visible: vm.hasController
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 12
                    width: badgeText.implicitWidth + 24
                    height: badgeText.implicitHeight + 12
                    radius: height / 2
                    color: vm.streaming ? page.liveRed : Qt.rgba(0, 0, 0, 0.54)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: vm.streaming ? S.liveBadge : S.previewBadge
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.ExtraBold
                    }
                }
            }

            Column {
                id: below
                width: parent.width
                spacing: 8
                topPadding: 12

                ZvTextField {
                    objectName: "goLiveTitle"
                    topPadding: 12
                    bottomPadding: 12
                    fill: AppTheme.inputFill
                    borderColor: AppTheme.divider
                    width: parent.width
                    placeholderText: S.streamTitle
                    text: vm.titleText
                    onTextEdited: vm.titleText = text
                }

                Controls.TextArea {
                    objectName: "goLiveDescription"
                    width: parent.width
                    height: Math.min(Math.max(implicitHeight, 2 * font.pixelSize * 1.5 + 24), 3 * font.pixelSize * 1.5 + 24)
                    placeholderText: S.description
                    placeholderTextColor: AppTheme.muted
                    text: vm.descriptionText
                    onTextChanged: if (text !== vm.descriptionText) vm.descriptionText = text
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 12
                    bottomPadding: 12
                    background: Rectangle {
                        radius: 12
                        color: AppTheme.inputFill
                        border.width: parent.activeFocus ? 1.5 : 1
                        border.color: parent.activeFocus ? AppTheme.focusedOutline : AppTheme.divider
                    }
                }

                Item {
                    width: parent.width
                    height: 40
                    Text {
                        anchors.left: parent.left
                        anchors.right: matureSwitch.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.mature18
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    ZvSwitch {
                        id: matureSwitch
                        objectName: "goLiveMature"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: vm.mature18
                        onToggled: {
                            vm.mature18 = checked
                            checked = Qt.binding(() => vm.mature18)
                        }
                    }
                }

                Text {
                    objectName: "goLiveStatus"
                    visible: vm.status !== ""
                    width: parent.width
                    text: vm.status
                    textFormat: Text.PlainText
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }

                Text {
                    objectName: "goLiveError"
                    visible: vm.error !== ""
                    width: parent.width
                    text: vm.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: page.liveRed
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }

                Row {
                    width: parent.width
                    spacing: 8
                    readonly property real cell: (width - 2 * spacing) / 3

                    CameraButton {
                        objectName: "goLiveSwitchCamera"
                        width: parent.cell
                        glyph: String.fromCodePoint(0xE0D8) // camera-rotate
                        text: S.switchCamera
                        enabled: vm.cameraButtonsEnabled
                        onClicked: vm.switchCamera()
                    }
                    CameraButton {
                        objectName: "goLiveMic"
                        width: parent.cell
                        glyph: String.fromCodePoint(vm.micMuted ? 0xF131 : 0xF130) // microphone(-slash)
                        text: vm.micMuted ? S.unmuteMic : S.muteMic
                        enabled: vm.micButtonEnabled
                        onClicked: vm.toggleMic()
                    }
                    CameraButton {
                        objectName: "goLiveFlash"
                        width: parent.cell
                        glyph: String.fromCodePoint(vm.flashOn ? 0xE0B7 : 0xF0E7) // bolt-lightning, bolt
                        text: S.flash
                        enabled: vm.cameraButtonsEnabled
                        onClicked: vm.toggleFlash()
                    }
                }

                Item { width: 1; height: 2 }

                ZvFilledButton {
                    id: mainButton
                    objectName: "goLiveMain"
                    width: parent.width
                    height: Math.max(48, implicitHeight)
                    glyph: String.fromCodePoint(vm.streaming ? 0xF04D : 0xF519) // stop, tower-broadcast
                    text: vm.busy ? S.loading : vm.streaming ? S.endLiveNow : S.startLiveNow
                    enabled: vm.mainButtonEnabled
                    onClicked: vm.toggleStream()
                    background: Rectangle {
                        radius: height / 2
                        color: vm.streaming ? page.liveRed : AppTheme.filledButton
                        opacity: mainButton.enabled ? 1 : 0.38
                    }
                }
            }
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: content
        titleText: S.goLive
        stackIndex: page.stackIndex
    }
}
