import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The theme's text button: accent label, no fill, stadium-shaped press highlight.
Controls.Button {
    id: root

    property int labelWeight: AppTheme.metrics.buttonLabelWeight
    property color foreground: AppTheme.accent
    readonly property var metrics: AppTheme.metrics

    implicitWidth: Math.max(metrics.textButtonMinWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(metrics.textButtonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: metrics.textButtonHorizontalPadding
    rightPadding: metrics.textButtonHorizontalPadding
    topPadding: metrics.textButtonVerticalPadding
    bottomPadding: metrics.textButtonVerticalPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Controls take Space; Enter activates a focused button as well.
    Keys.onReturnPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }
    Keys.onEnterPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }

    ZvFocusRing { shown: root.visualFocus; radius: height / 2 }

    background: Rectangle {
        radius: height / 2
        color: root.foreground
        opacity: root.down ? 0.16 : root.hovered ? 0.08 : 0
    }

    contentItem: Text {
        objectName: "buttonLabel"
        text: root.text
        textFormat: Text.PlainText
        color: root.foreground
        opacity: root.enabled ? 1 : 0.38
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: root.metrics.buttonLabelSize
        font.weight: root.labelWeight
        font.letterSpacing: root.metrics.buttonLabelLetterSpacing
        elide: Text.ElideRight
    }
}
