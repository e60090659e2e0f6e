import QtQuick
import Zelvane.Design
// A long list scrolling without pause behind three glass surfaces: a top bar, a card in the middle
// and a bottom bar, as a live screen with its sheets would have them.
Item {
    id: root
    width: 420
    height: 760

    property bool blur: true
    property int panels: 3

    Item {
        id: page
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: AppTheme.background
        }

        ListView {
            id: list
            anchors.fill: parent
            model: 400
            interactive: false
            delegate: Item {
                width: ListView.view.width
                height: 84
                Rectangle {
                    x: 12
                    y: 8
                    width: 120
                    height: 68
                    radius: 8
                    color: Qt.hsla((index * 0.137) % 1, 0.6, 0.5, 1)
                    Text {
                        anchors.centerIn: parent
                        text: "LIVE"
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.Bold
                    }
                }
                Column {
                    x: 144
                    y: 14
                    spacing: 6
                    Text {
                        text: index % 2 ? "کانال شماره " + index + " — پخش زنده" : "Channel " + index + " · Valorant ranked"
                        color: AppTheme.text
                        font: AppTheme.bodyFont
                    }
                    Text {
                        text: (index * 37 % 900) + " viewers 🔥"
                        color: AppTheme.muted
                        font: AppTheme.smallBodyFont
                    }
                }
            }

            // Steady scrolling, like a flick that never ends; back to the top when it reaches the end.
            NumberAnimation on contentY {
                from: 0
                to: list.contentHeight - list.height
                duration: (list.contentHeight - list.height) / 1.2 // 1200 px/s
                loops: Animation.Infinite
                running: list.contentHeight > list.height
            }
        }
    }

    GlassPanel {
        visible: root.panels >= 1
        backdrop: root.blur ? page : null
        x: 10
        y: 10
        width: parent.width - 20
        height: 64
        radius: 18
        Text {
            text: "Zelvane"
            color: AppTheme.text
            font: AppTheme.appBarTitleFont
        }
    }

    ZvGlassBox {
        visible: root.panels >= 2
        backdrop: root.blur ? page : null
        x: 30
        y: 300
        width: parent.width - 60
        height: 160
        radius: 16
        Text {
            text: "Glass card over the list"
            color: AppTheme.text
            font: AppTheme.titleFont
        }
    }

    GlassPanel {
        visible: root.panels >= 3
        backdrop: root.blur ? page : null
        x: 10
        y: parent.height - 84
        width: parent.width - 20
        height: 74
        radius: 22
    }
}
