pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design
// The solid backing under a glass surface that can't blur (blur off, software drawing): without it the
// faint glass fill lets busy pages show through the text on it. Lies exactly under `surface`.
//   ZvGlassBacking { surface: pill }   // declared before the surface, so it sits beneath it
Rectangle {
    required property GlassSurface surface

    visible: !surface.blurring
    x: surface.x
    y: surface.y
    width: surface.width
    height: surface.height
    radius: surface.radius
    color: AppTheme.surface
    opacity: 0.97
}
