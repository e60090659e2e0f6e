pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Live
// Sending the live elsewhere: AirPlay where the host offers it, the live link to share, the live page
// in the browser, and the playlist address to copy. `notice(text)` is for the page's snack bar.
Controls.Popup {
    id: sheet
    objectName: "castSheet"

    property alias username: cast.username
    property alias channelName: cast.channelName
    property alias streamUrl: cast.streamUrl
    property Item backdrop: null
    signal notice(string text)

    modal: true
    dim: true
    focus: true
    padding: 0
    margins: 0
    width: Math.min(parent ? parent.width : 480, 480)
    height: Math.min(inner.implicitHeight, parent ? parent.height : inner.implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    background: Item {}

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    CastSheetModel {
        id: cast
        shown: sheet.opened || sheet.visible
        onNotice: (text) => sheet.notice(text)
        onFinished: sheet.close()
    }

    component Entry: Item {
        id: entry
        property string glyph
        property string title
        property string subtitle: ""
        signal chosen()
        width: parent.width
        height: Math.max(56, texts.implicitHeight + 20)

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: AppTheme.text
            opacity: area.pressed ? 0.12 : area.containsMouse ? 0.06 : 0
        }
        Text {
            id: icon
            objectName: "castEntryIcon"
            anchors.left: parent.left
            anchors.leftMargin: 14
            width: 24
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: entry.glyph
            textFormat: Text.PlainText
            color: AppTheme.dark.accent
            font.family: AppTheme.iconFamily
            font.weight: AppTheme.iconWeight
            font.pixelSize: 18
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: entry.title
                textFormat: Text.PlainText
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                visible: entry.subtitle !== ""
                text: entry.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                horizontalAlignment: Text.AlignLeft
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: entry.chosen()
        }
    }

    contentItem: Item {
        id: inner
        implicitHeight: box.height + 24
        LayoutMirroring.enabled: S.isPersian
        LayoutMirroring.childrenInherit: true

        ZvGlassBacking {
            surface: box
        }
        ZvGlassBox {
            id: box
            x: 14
            width: parent.width - 28
            height: column.implicitHeight + 22
            radius: 22
            backdrop: sheet.backdrop
        }
        Column {
            id: column
            x: box.x + 8
            y: box.y + 10
            width: box.width - 16

            Row {
                objectName: "castTitleRow"
                // As wide as the column, less its margins on both sides: the row starts on the reading side.
                x: 12
                width: parent.width - 24
                height: implicitHeight + 16
                spacing: 10
                topPadding: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: String.fromCodePoint(0xF26C) // tv
                    textFormat: Text.PlainText
                    color: AppTheme.brand
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 18
                }
                Text {
                    objectName: "castSheetTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.isPersian ? "پخش روی TV / AirPlay" : "Cast / AirPlay"
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
            }
            Text {
                x: 12
                width: parent.width - 24
                text: S.castToTvHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.4
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
            Item { width: 1; height: 8 }
            Entry {
                objectName: "castAirPlay"
                visible: cast.airPlaySupported
                glyph: String.fromCodePoint(0xF519) // tower-broadcast
                title: S.airPlay
                subtitle: S.airPlaySub
                onChosen: cast.chooseAirPlay()
            }
            Entry {
                objectName: "castShare"
                glyph: String.fromCodePoint(0xF1E0) // share-nodes
                title: S.shareLiveLink
                subtitle: S.shareLiveLinkSub
                onChosen: cast.chooseShare()
            }
            Entry {
                objectName: "castBrowser"
                glyph: String.fromCodePoint(0xF08E) // arrow-up-right-from-square
                title: S.openLiveInBrowser
                onChosen: cast.chooseBrowser()
            }
            Entry {
                objectName: "castCopy"
                visible: cast.canCopy
                glyph: ZvGlyphs.link
                title: S.copyStreamUrl
                onChosen: cast.chooseCopy()
            }
        }
    }
}
