pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as Tpl
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// Sharing a clip: its address to copy, or to open in the browser.
Controls.Popup {
    id: dialog
    objectName: "clipShareDialog"

    property var shared: null
    property bool copied: false
    readonly property string address: shared ? shared.shareUrl : ""

    function openFor(c) {
        shared = c
        copied = false
        open()
    }

    parent: Tpl.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 420)
    modal: true
    dim: true
    padding: 20

    background: Rectangle {
        radius: 18
        color: AppTheme.dialogSurface
        border.width: 1
        border.color: AppTheme.divider
    }

    // The column takes the width the dialog gives: its rows' widths never feed back into the dialog's.
    contentItem: Item {
        implicitHeight: column.implicitHeight
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true

        Column {
            id: column
            width: parent.width
            spacing: 14

            Text {
                width: parent.width
                text: S.shareClip
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.bold: true
                font.pixelSize: 16
            }
            Controls.TextField {
                objectName: "clipShareAddress"
                width: parent.width
                text: dialog.address
                readOnly: true
                selectByMouse: true
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                // An address reads left to right in both languages.
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignLeft
                background: Rectangle {
                    radius: 10
                    color: AppTheme.addressFill
                }
            }
            Row {
                spacing: 10
                ZvFilledButton {
                    objectName: "clipShareCopy"
                    glyph: String.fromCodePoint(0xF0C5) // copy
                    text: dialog.copied ? S.copied : S.copyLink
                    onClicked: {
                        ClipShare.copy(ClipShare.shareText(dialog.shared))
                        dialog.copied = true
                    }
                }
                ZvFilledButton {
                    objectName: "clipShareOpen"
                    glyph: String.fromCodePoint(0xF0AC) // globe
                    text: S.openInBrowser
                    visible: ZvLinks.isOpenable(dialog.address)
                    onClicked: {
                        ZvLinks.openExternal(dialog.address)
                        dialog.close()
                    }
                }
            }
        }
    }
}
