import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The app's share dialog, in place of a system share sheet the desktop does not have: the text as it
// would be shared, with Copy and, when the text ends in a web address, Open.
Controls.Popup {
    id: dialog
    objectName: "shareDialog"

    property string shareText: ""
    property string subject: ""
    // The live page's address at the end of the text, when there is one.
    readonly property string address: {
        const lines = shareText.split("\n")
        const last = lines[lines.length - 1].trim()
        return ZvLinks.isOpenable(last) ? last : ""
    }
    property Item backdrop: null
    signal notice(string text)

    modal: true
    dim: true
    focus: true
    padding: 0
    width: Math.min(parent ? parent.width - 28 : 440, 440)
    height: body.implicitHeight + 40
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    background: Item {}

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    Connections {
        target: ShareSheet
        function onShareRequested(text, subject) {
            dialog.shareText = text
            dialog.subject = subject
            dialog.open()
        }
    }

    // The body is made the first time the dialog opens, then kept.
    property bool made: false
    onAboutToShow: made = true

    contentItem: Loader {
        id: body
        active: dialog.made
        // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
        // qmllint disable unqualified
        sourceComponent: Item {
            implicitHeight: content.implicitHeight
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true

            ZvGlassBacking {
                surface: box
            }
            ZvGlassBox {
                id: box
                width: parent.width
                height: parent.height
                radius: 22
                backdrop: dialog.backdrop
            }
            Column {
                id: content
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14

                Text {
                    width: parent.width
                    text: S.shareLiveLink
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.ExtraBold
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    width: parent.width
                    height: shared.implicitHeight + 20
                    radius: 12
                    color: AppTheme.fieldFill
                    border.width: 1
                    border.color: Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.12)
                    TextEdit {
                        id: shared
                        objectName: "shareText"
                        x: 12
                        y: 10
                        width: parent.width - 24
                        text: dialog.shareText
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        // The address reads left to right whatever the language.
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Row {
                    spacing: 10
                    layoutDirection: S.isPersian ? Qt.RightToLeft : Qt.LeftToRight
                    anchors.right: parent.right
                    ZvTextButton {
                        objectName: "shareOpen"
                        visible: dialog.address !== ""
                        text: S.openLiveInBrowser
                        onClicked: {
                            ZvLinks.openExternal(dialog.address)
                            dialog.close()
                        }
                    }
                    ZvFilledButton {
                        objectName: "shareCopy"
                        glyph: String.fromCodePoint(0xF0C5) // copy
                        text: S.isPersian ? "کپی" : "Copy"
                        onClicked: {
                            Clipboard.setText(dialog.shareText)
                            dialog.notice(S.copied)
                            dialog.close()
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
