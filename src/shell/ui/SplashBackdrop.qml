import QtQuick
// The splash's background alone, with nothing to load: the host shows it from the window's first
// frame while the app starts behind it, and the splash draws its own background with it.
Rectangle {
    id: backdrop
    objectName: "splashBackdrop"

    property bool dark: true

    gradient: Gradient {
        GradientStop { position: 0.0; color: backdrop.dark ? "#050508" : "#0B1A4A" }
        GradientStop { position: 0.5; color: backdrop.dark ? "#0A1024" : "#1439B0" }
        GradientStop { position: 1.0; color: backdrop.dark ? "#0E1A3A" : "#1E56F5" }
    }
}
