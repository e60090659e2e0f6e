import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The app's line of input: the theme's text and font on a rounded fill whose border thickens and turns
// the brand blue with focus. A faint wash of the text colour by default, so it reads on glass and on a
// page alike; a form sets its own fill, borders and height where it differs.
//   ZvTextField { width: parent.width; placeholderText: S.username; fill: AppTheme.inputFill }
Controls.TextField {
    id: field

    property real radius: 12
    property color fill: AppTheme.fieldFill
    property color borderColor: AppTheme.fieldBorder
    property color focusedBorderColor: AppTheme.focusedOutline
    property real borderWidth: 1
    property real focusedBorderWidth: 1.5
    // The least height of the field (its text's and paddings' when more).
    property real fieldHeight: 0

    color: AppTheme.text
    placeholderTextColor: AppTheme.muted
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    leftPadding: 12
    rightPadding: 12
    background: Rectangle {
        implicitHeight: field.fieldHeight
        radius: field.radius
        color: field.fill
        border.width: field.activeFocus ? field.focusedBorderWidth : field.borderWidth
        border.color: field.activeFocus ? field.focusedBorderColor : field.borderColor
    }
}
