pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
// "What's new": the notes of the builds given, newest first, each line numbered.
CareDialogCard {
    id: dialog
    objectName: "changelogDialog"

    property var entries: []

    transitionMs: 260
    maxHeightRatio: 0.72

    Item {
        width: dialog.width
        height: 56
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: String.fromCodePoint(0xE2CA) // wand-magic-sparkles
                color: AppTheme.accent
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: S.whatsNew
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }
        ZvIconButton {
            objectName: "changelogClose"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            glyph: String.fromCodePoint(0xF00D)
            onClicked: dialog.close()
        }
    }

    Flickable {
        id: list
        objectName: "changelogList"
        width: dialog.width
        // What the card may give the notes: its tallest, less the title and the button rows.
        height: Math.min(body.implicitHeight,
                         Math.max(0, (dialog.parent ? dialog.parent.height : 800) * dialog.maxHeightRatio - 56 - 72))
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: body
            width: list.width
            Repeater {
                model: dialog.entries
                Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: body.width
                    topPadding: 12
                    bottomPadding: 12
                    spacing: 6
                    Rectangle {
                        visible: entry.index > 0
                        x: 18
                        width: parent.width - 36
                        height: 1
                        color: AppTheme.divider
                    }
                    Text {
                        x: 18
                        width: parent.width - 36
                        text: S.changelogVersion + ": " + entry.modelData.version
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                    }
                    Repeater {
                        model: entry.modelData.items
                        Text {
                            required property string modelData
                            required property int index
                            x: 18
                            width: entry.width - 36
                            // A mark of the layout's direction first: every number stands on the
                            // reading side, whatever script its line starts with.
                            text: (S.isPersian ? "\u200F" : "\u200E") + (index + 1) + ". " + modelData
                            color: AppTheme.muted
                            wrapMode: Text.Wrap
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }
    }

    Item {
        width: dialog.width
        height: 72
        ZvFilledButton {
            objectName: "changelogGotIt"
            anchors.centerIn: parent
            width: parent.width - 36
            text: S.gotIt
            onClicked: dialog.close()
        }
    }
}
