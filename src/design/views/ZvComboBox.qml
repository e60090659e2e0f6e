pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The app's drop-down choice: the field in the theme's input fill, its list on the theme's surface with
// the rows of the app's menus (the current choice in the accent), laid out in the app's language.
Controls.ComboBox {
    id: box

    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    implicitHeight: 38

    delegate: ZvMenuItem {
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : implicitWidth
        text: box.textRole !== "" ? model[box.textRole] : model.modelData
        current: box.currentIndex === index
        highlighted: box.highlightedIndex === index
    }

    contentItem: Text {
        leftPadding: box.mirrored ? box.indicator.width + 4 : 12
        rightPadding: box.mirrored ? 12 : box.indicator.width + 4
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        color: AppTheme.text
        font: box.font
    }
    indicator: Text {
        x: box.mirrored ? 10 : box.width - width - 10
        y: (box.height - height) / 2
        text: String.fromCodePoint(0xF078) // chevron-down
        textFormat: Text.PlainText
        color: AppTheme.muted
        font.family: AppTheme.iconFamily
        font.weight: AppTheme.iconWeight
        font.pixelSize: 11
    }
    background: Rectangle {
        implicitWidth: 96
        radius: 10
        color: AppTheme.inputFill
        border.width: box.visualFocus ? 1.5 : 0
        border.color: AppTheme.accent
    }
    popup: Controls.Popup {
        y: box.height + 4
        width: Math.max(box.width, 120)
        x: box.mirrored ? box.width - width : 0
        padding: 6
        implicitHeight: Math.min(contentItem.implicitHeight + 12, 320)
        contentItem: ListView {
            LayoutMirroring.enabled: S.isPersian
            LayoutMirroring.childrenInherit: true
            clip: true
            implicitHeight: contentHeight
            model: box.delegateModel
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            radius: 12
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.divider
        }
    }
}
