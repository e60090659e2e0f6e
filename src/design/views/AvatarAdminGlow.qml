import QtQuick
import Qt5Compat.GraphicalEffects
import Zelvane.Design
// The soft red glow around an admin's avatar ring (UserAvatar loads it only for an admin).
RectangularGlow {
    glowRadius: 4
    spread: 0
    cornerRadius: width / 2 + glowRadius
    color: Qt.rgba(AppTheme.dangerSoft.r, AppTheme.dangerSoft.g, AppTheme.dangerSoft.b, 0.35)
}
