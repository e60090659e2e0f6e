import QtQuick
// One mark of ChatBadgesRow: it loads the look of its badge, and the look reads the badge through it
// (`(parent as ChatBadgeSlot).badge`).
Loader {
    required property var modelData
    readonly property var badge: modelData
}
