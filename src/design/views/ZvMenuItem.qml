import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// One row of a ZvMenu or of a ZvComboBox's list: the theme's text on a light tint when the pointer or
// the keys are on it, the accent's tint when it is the current choice; readable in both themes.
Controls.MenuItem {
    id: item

    // The list's current choice (a combo box's value).
    property bool current: false

    implicitHeight: 38
    leftPadding: 12
    rightPadding: 12
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    font.bold: current

    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        color: item.enabled ? (item.current ? AppTheme.accent : AppTheme.text) : AppTheme.muted
        font: item.font
    }
    background: Rectangle {
        implicitWidth: 140
        radius: 8
        color: item.current ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, item.highlighted ? 0.26 : 0.16)
             : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, item.down ? 0.14 : item.highlighted ? 0.08 : 0)
    }
}
