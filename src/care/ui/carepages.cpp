/*
 * Ties the app-care routes to the QML files that draw them, so that the navigator can open these
 * pages by route.
 */
#include "carepages.h"

#include "core/navigation/navigator.h"

void registerCarePages(Navigator &navigator)
{
    // The addresses are plain strings: after a QML file is moved or renamed, a stale one still
    // compiles and fails only when the page is loaded.
    navigator.registerPage(Routes::AppUpdate, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/AppUpdateScreen.qml")));
    navigator.registerPage(Routes::AppStatus, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/AppStatusScreen.qml")));
    navigator.registerPage(Routes::Settings, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/SettingsScreen.qml")));
    navigator.registerPage(Routes::Support, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/SupportScreen.qml")));
    navigator.registerPage(Routes::SupportThread, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/SupportThreadScreen.qml")));
    navigator.registerPage(Routes::About, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/AboutScreen.qml")));
}
