import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// The prize wheel's full-width button: amber with dark text while a spin is open, faint otherwise.
Controls.Button {
    id: root

    property bool open: false
    property color amber: AppTheme.gold

    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }
    Keys.onEnterPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }

    ZvFocusRing { shown: root.visualFocus; radius: height / 2 }

    background: Rectangle {
        radius: height / 2
        // Open but busy (the wheel turns): still amber, dimmed.
        opacity: root.open && !root.enabled ? 0.6 : 1
        color: root.open ? root.amber : Qt.rgba(AppTheme.text.r, AppTheme.text.g, AppTheme.text.b, 0.08)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "black"
            visible: root.open
            opacity: root.down ? 0.14 : root.hovered ? 0.06 : 0
        }
    }

    contentItem: Text {
        objectName: "buttonLabel"
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: root.open ? "#1A1F2C" : AppTheme.muted
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
    }
}
