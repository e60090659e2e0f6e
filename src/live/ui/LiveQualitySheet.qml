import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// The quality choice: a glass panel rising from the bottom with one row per label, the current one
// checked. `picked(label)` when a row is tapped; dismissing picks nothing.
Controls.Popup {
    id: sheet
    objectName: "qualitySheet"

    property var labels: []
    property string current: ""
    property Item backdrop: null
    signal picked(string label)

    modal: true
    dim: true
    // Takes the keys while open, so Escape closes the sheet and not the screen under it.
    focus: true
    padding: 0
    // Kept inside the window; taller content scrolls inside the sheet.
    margins: 0
    width: Math.min(parent ? parent.width : 480, 480)
    height: Math.min(innerSlot.implicitHeight, parent ? parent.height : innerSlot.implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    background: Item {}

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    contentItem: Flickable {
        id: scroller
        objectName: "qualityScroller"
        clip: true
        contentWidth: width
        contentHeight: innerSlot.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            policy: scroller.interactive ? Controls.ScrollBar.AsNeeded : Controls.ScrollBar.AlwaysOff
        }

        // The rows are made the first time the sheet opens, then kept.
        Loader {
            id: innerSlot
            width: scroller.width
            active: sheet.made
            sourceComponent: inner
        }
    }

    property bool made: false
    onAboutToShow: made = true

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: inner

        Item {
            height: implicitHeight
            implicitHeight: panel.height + 32
            // Over the window's overlay, outside the app's mirroring: the rows read from the language's side.
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true

            ZvGlassBacking {
                surface: panel
            }

            GlassPanel {
                id: panel
                x: 16
                y: 16
                width: parent.width - 32
                height: column.height + 16
                radius: 20
                fillOpacity: 0.55
                backdrop: sheet.backdrop
            }

            Column {
                id: column
                x: 16
                y: 24
                width: parent.width - 32

                Text {
                    x: 12
                    width: parent.width - 24
                    height: implicitHeight + 12
                    verticalAlignment: Text.AlignVCenter
                    text: S.playbackQuality
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }

                Repeater {
                    model: sheet.labels
                    delegate: Item {
                        id: row
                        required property string modelData
                        objectName: "qualityRow_" + modelData
                        width: column.width
                        height: 48

                        Rectangle {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            radius: 12
                            color: AppTheme.text
                            opacity: rowArea.pressed ? 0.12 : rowArea.containsMouse ? 0.06 : 0
                        }
                        Text {
                            objectName: "qualityLabel"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData
                            textFormat: Text.PlainText
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                        }
                        Text {
                            objectName: "qualityCheck"
                            visible: row.modelData === sheet.current
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: ZvGlyphs.check
                            textFormat: Text.PlainText
                            color: AppTheme.dark.accent
                            font.family: AppTheme.iconFamily
                            font.weight: AppTheme.iconWeight
                            font.pixelSize: 16
                        }
                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                sheet.close()
                                sheet.picked(row.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
