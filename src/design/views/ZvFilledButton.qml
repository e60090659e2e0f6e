pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
// The theme's filled button: brand blue, white label, stadium shape. `glyph` is an optional Font
// Awesome solid glyph drawn before the label (after it in right-to-left layouts).
Controls.Button {
    id: root

    property string glyph: ""
    readonly property var metrics: AppTheme.metrics

    implicitWidth: Math.max(metrics.buttonMinWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(metrics.buttonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: metrics.buttonHorizontalPadding
    rightPadding: metrics.buttonHorizontalPadding
    topPadding: metrics.buttonVerticalPadding
    bottomPadding: metrics.buttonVerticalPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Controls take Space; Enter activates a focused button as well.
    Keys.onReturnPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }
    Keys.onEnterPressed: (event) => { if (enabled) root.clicked(); else event.accepted = false }

    ZvFocusRing { shown: root.visualFocus; radius: height / 2 }

    background: Rectangle {
        radius: height / 2
        color: AppTheme.filledButton
        opacity: root.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.filledButtonText
            opacity: root.down ? 0.16 : root.hovered ? 0.08 : 0
        }
    }

    // Sized by its one row (no id in it: the control defers its content item).
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: 8

            Text {
                visible: root.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.glyph
                textFormat: Text.PlainText
                color: AppTheme.filledButtonText
                font.family: AppTheme.iconFamily
                font.weight: AppTheme.iconWeight
                font.pixelSize: root.metrics.buttonLabelSize - 1
            }
            Text {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                color: AppTheme.filledButtonText
                font.family: AppTheme.fontFamily
                font.pixelSize: root.metrics.buttonLabelSize
                font.weight: root.metrics.buttonLabelWeight
                font.letterSpacing: root.metrics.buttonLabelLetterSpacing
                elide: Text.ElideRight
            }
        }
    }
}
