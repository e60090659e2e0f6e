import QtQuick
import Zelvane.Core
import Zelvane.Design
// The glass card used by most sheets, panels and rows. Follows the user's glass intensity and the theme.
//   GlassPanel { backdrop: page; radius: 18; padding: 14; Text { ... } }
// `fillOpacity` is the strength of the fill (0.2..1; every use keeps 0.55).
GlassSurface {
    id: root

    property real fillOpacity: 0.55
    property real intensity: GlassStyleState.intensity
    property bool dark: AppTheme.isDark

    look: GlassLooks.panel(intensity, dark, fillOpacity)
}
