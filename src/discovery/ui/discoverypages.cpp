/*
 * Ties the category, search and clip routes to their QML screens, so the navigator can open them
 * by route.
 */
#include "discoverypages.h"

#include "core/navigation/navigator.h"

void registerDiscoveryPages(Navigator &navigator)
{
    navigator.registerPage(Routes::Category, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/ExploreScreen.qml")));
    navigator.registerPage(Routes::Search, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/SearchScreen.qml")));
    navigator.registerPage(Routes::ClipPage, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/clips/ClipScreen.qml")));
}
