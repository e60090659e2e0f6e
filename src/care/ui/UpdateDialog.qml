import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// The offer of a newer release over the shell. A forced release has no Cancel and ignores taps outside.
CareDialogCard {
    id: dialog
    objectName: "updateDialog"

    property var release: null
    readonly property bool forced: release !== null && release.force
    // The last failure to open the download, shown in red; the main button then reads Retry.
    property string error: ""

    dismissible: !forced
    transitionMs: 300
    maxHeightRatio: 0.86

    function openDownload() {
        var failure = ApkInstallService.openWebsiteApk(release ? release.downloadUrl : "")
        if (failure !== "")
            error = failure
    }

    Column {
        width: dialog.width
        topPadding: 22
        bottomPadding: 14
        spacing: 10

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56; height: 56; radius: 16
            color: Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.18)
            Text {
                anchors.centerIn: parent
                text: String.fromCodePoint(0xF2F1) // arrows-rotate
                color: AppTheme.accent
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 24
            }
        }
        Text {
            width: parent.width - 36
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: S.updateAvailable
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 19
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: pill.implicitWidth + 20; height: 26; radius: 13
            color: AppTheme.inputFill
            Text {
                id: pill
                objectName: "updateVersionPill"
                anchors.centerIn: parent
                text: "v" + (dialog.release ? dialog.release.version : "")
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                textFormat: Text.PlainText
            }
        }
        Text {
            width: parent.width - 36
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: S.updateTapToUpdate
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        Text {
            objectName: "updateMessage"
            visible: text !== ""
            width: parent.width - 36
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignLeft
            text: dialog.release ? dialog.release.message.trim() : ""
            color: AppTheme.text
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            textFormat: Text.PlainText
        }
        Text {
            objectName: "updateError"
            visible: dialog.error !== ""
            width: parent.width - 36
            anchors.horizontalCenter: parent.horizontalCenter
            text: dialog.error
            color: AppTheme.danger
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            textFormat: Text.PlainText
        }
        ZvFilledButton {
            objectName: "updateNow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 36
            glyph: String.fromCodePoint(0xF019) // download
            text: dialog.error === "" ? S.updateNow : S.retry
            onClicked: dialog.openDownload()
        }
        ZvFilledButton {
            objectName: "updateFromSite"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 36
            glyph: String.fromCodePoint(0xF35D) // up-right-from-square
            text: S.downloadFromSite
            onClicked: dialog.openDownload()
        }
        ZvTextButton {
            objectName: "updateCancel"
            visible: !dialog.forced
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.cancel
            onClicked: dialog.close()
        }
    }
}
