import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// A choice chip of the winners' period: the selected one in amber, with an amber tint.
Controls.AbstractButton {
    id: chip

    property bool selected: false
    property color amber: AppTheme.gold

    implicitWidth: contentItem.implicitWidth + 28
    implicitHeight: 34
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()

    ZvFocusRing { shown: chip.visualFocus; radius: height / 2 }

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Qt.rgba(chip.amber.r, chip.amber.g, chip.amber.b, 0.18)
                             : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, chip.hovered ? 0.10 : 0.06)
        border.width: 1
        border.color: chip.selected ? chip.amber : AppTheme.divider
    }

    contentItem: Text {
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? chip.amber : AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: chip.selected ? Font.Bold : Font.Normal
    }
}
