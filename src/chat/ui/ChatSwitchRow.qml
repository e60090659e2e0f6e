import QtQuick
import Zelvane.Core
import Zelvane.Design
// A setting's row: its title (and an optional second line) and a switch at the end.
Item {
    id: switchRow
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled(bool on)
    height: Math.max(44, texts.implicitHeight + 12)
    Column {
        id: texts
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - toggle.width - 8
        Text {
            width: parent.width
            text: switchRow.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        Text {
            visible: switchRow.subtitle !== ""
            width: parent.width
            text: switchRow.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.dark.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
        }
    }
    ZvSwitch {
        id: toggle
        objectName: switchRow.objectName + "Switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: switchRow.checked
        // The row shows what its owner holds: a change that does not take springs back.
        onToggled: {
            switchRow.toggled(checked)
            checked = Qt.binding(() => switchRow.checked)
        }
    }
}
