import QtQuick
import Zelvane.Core
import Zelvane.Design
// The stronger, shadowed glass box of chips, segment controls and forms. Follows the user's glass
// intensity and the theme. `margin` surrounds the whole clipped box; `extraBlur` adds to the blur
// before its upper bound.
GlassSurface {
    id: root

    property real extraBlur: 0
    property real intensity: GlassStyleState.intensity
    property bool dark: AppTheme.isDark

    look: GlassLooks.box(intensity, dark, extraBlur)
}
