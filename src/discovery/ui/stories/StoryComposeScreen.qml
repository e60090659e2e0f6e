pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Dialogs
import Zelvane.Core
import Zelvane.Design

// Posting a photo story: the camera where the machine has one, else (or by choice) a picture from
// the files; then the review and the upload, with its progress and a way to stop it.
Rectangle {
    id: page
    objectName: "storyCompose"
    color: "black"
    focus: true

    property alias model: cs

    StoryComposeState {
        id: cs
        onSnack: (text, failure) => snack.show(ZvErrors.friendly(failure, S.isPersian), 0)
        onCloseRequested: (posted) => Navigator.back()
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                cs.appResumed()
            else
                cs.appInactive()
        }
    }

    Connections {
        target: cs.picker
        function onPickRequested() { fileDialog.open() }
    }
    FileDialog {
        id: fileDialog
        objectName: "storyFileDialog"
        // The screen's picker is the one a dialog answers.
        readonly property DialogImagePicker picker: cs.picker as DialogImagePicker
        currentFolder: cs.picker.startFolder
        nameFilters: ["Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"]
        fileMode: FileDialog.OpenFile
        onAccepted: picker.answer(selectedFile.toString())
        onRejected: picker.cancel()
    }

    Keys.onEscapePressed: cs.reviewing ? cs.retake() : cs.close()

    readonly property string errorText: cs.errorKind === StoryComposeState.PermissionDenied ? S.cameraPermissionDenied
                                      : cs.errorKind === StoryComposeState.Other ? ZvErrors.friendly(cs.failure, S.isPersian)
                                      : cs.errorKind === StoryComposeState.NoCamera ? S.cameraUnavailable
                                      : cs.error

    // ---- Camera mode ----
    ZvVideoSurface {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        fillMode: ZvVideoSurface.PreserveAspectCrop
        visible: !cs.reviewing && cs.cameraReady
        Component.onCompleted: cs.camera.setVideoOutput(preview)
    }
    ZvSpinner {
        anchors.centerIn: parent
        running: !cs.reviewing && !cs.cameraReady && cs.error === ""
        visible: running
    }
    Column {
        objectName: "cameraError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        visible: !cs.reviewing && cs.error !== ""
        Text {
            objectName: "cameraErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.errorText
            textFormat: Text.PlainText
            color: "#B3FFFFFF"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZvTextButton { objectName: "cameraRetry"; text: S.retry; foreground: "white"; onClicked: cs.retry() }
            ZvTextButton { objectName: "centreGallery"; text: S.gallery; foreground: "white"; onClicked: cs.fromGallery() }
        }
    }

    // ---- Review mode ----
    Image {
        id: draft
        objectName: "draftPhoto"
        anchors.fill: parent
        anchors.topMargin: 60
        anchors.bottomMargin: 110
        visible: cs.reviewing
        source: cs.draftUrl
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }
    Rectangle {
        anchors.fill: draft
        visible: cs.uploading
        color: "#8C000000"
        Column {
            anchors.centerIn: parent
            spacing: 14
            width: Math.min(parent.width - 48, 280)
            ZvSpinner { anchors.horizontalCenter: parent.horizontalCenter; running: cs.uploading }
            Rectangle {
                objectName: "uploadProgress"
                width: parent.width
                height: 4
                radius: 2
                color: "#40FFFFFF"
                Rectangle {
                    width: parent.width * cs.uploadProgress
                    height: parent.height
                    radius: 2
                    color: "white"
                }
            }
            ZvTextButton {
                objectName: "cancelUpload"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.cancel
                foreground: "white"
                onClicked: cs.cancelUpload()
            }
        }
    }

    ZvIconButton {
        objectName: "composeClose"
        x: S.isPersian ? parent.width - width - 12 : 12
        y: 12
        glyph: String.fromCodePoint(0xF00D)
        foreground: "white"
        enabled: !cs.uploading
        opacity: enabled ? 1 : 0.4
        onClicked: cs.reviewing ? cs.retake() : cs.close()
    }

    // ---- The bottom row ----
    Item {
        id: cameraBar
        visible: !cs.reviewing
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: parent.width
        height: 90
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true

        StorySideButton {
            objectName: "galleryButton"
            anchors.left: parent.left
            anchors.leftMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            glyph: String.fromCodePoint(0xF302) // images
            label: S.gallery
            enabled: !cs.uploading
            onClicked: cs.fromGallery()
        }
        Rectangle {
            objectName: "shutter"
            anchors.centerIn: parent
            width: 78
            height: 78
            radius: 39
            color: "transparent"
            border.width: 4
            border.color: "white"
            opacity: cs.cameraReady ? 1 : 0.5
            Rectangle {
                anchors.centerIn: parent
                width: 62
                height: 62
                radius: 31
                color: cs.busy || cs.uploading ? "#80FFFFFF" : "white"
            }
            TapHandler { onTapped: cs.capture() }
        }
        StorySideButton {
            objectName: "flipButton"
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            glyph: String.fromCodePoint(0xF021) // arrows-rotate
            label: S.flipCamera
            enabled: cs.cameraCount >= 2 && !cs.uploading
            onClicked: cs.flipCamera()
        }
    }

    Row {
        objectName: "reviewBar"
        visible: cs.reviewing
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 480)
        spacing: 12
        layoutDirection: S.isPersian ? Qt.RightToLeft : Qt.LeftToRight
        Controls.Button {
            id: retakeButton
            objectName: "retakeButton"
            width: (parent.width - 12) / 3
            height: 48
            enabled: !cs.uploading
            text: S.retake
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            contentItem: Text {
                text: retakeButton.text
                font: retakeButton.font
                color: "white"
                opacity: retakeButton.enabled ? 1 : 0.5
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 24; color: "transparent"; border.color: "white"; border.width: 1.5 }
            onClicked: cs.retake()
        }
        Controls.Button {
            id: publishButton
            objectName: "publishButton"
            width: 2 * (parent.width - 12) / 3
            height: 48
            enabled: !cs.uploading
            text: S.publishStory
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            contentItem: Text {
                text: publishButton.text
                font: publishButton.font
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle { radius: 24; color: AppTheme.brand; opacity: publishButton.enabled ? 1 : 0.5 }
            onClicked: cs.publish()
        }
    }

    ZvTopSnackBar { id: snack; anchors.fill: parent }
}
