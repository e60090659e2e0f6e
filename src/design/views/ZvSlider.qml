import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// A slider on a thin track, filled from the start of the reading direction to the handle. (The
// Basic style's own track fills from the left in either direction, so a mirrored slider showed the
// part past the handle filled.)
Controls.Slider {
    id: slider

    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(AppTheme.neutral.r, AppTheme.neutral.g, AppTheme.neutral.b, 0.3)
        Rectangle {
            objectName: "sliderFill"
            x: slider.mirrored ? slider.visualPosition * parent.width : 0
            width: slider.position * parent.width
            height: parent.height
            radius: 2
            color: AppTheme.accent
        }
    }
    ZvFocusRing { shown: slider.visualFocus; radius: 10 }
}
