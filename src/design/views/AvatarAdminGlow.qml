import QtQuick
import Qt5Compat.GraphicalEffects
// The soft red glow around an admin's avatar ring (UserAvatar loads it only for an admin).
RectangularGlow {
    glowRadius: 4
    spread: 0
    cornerRadius: width / 2 + glowRadius
    color: Qt.rgba(1, 0x6B / 255, 0x6B / 255, 0.35)
}
