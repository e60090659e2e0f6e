#include "discoverypages.h"

#include "core/navigation/navigator.h"

void registerDiscoveryPages(Navigator &navigator)
{
    navigator.registerPage(Routes::Category, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/ExploreSoonScreen.qml")));
    navigator.registerPage(Routes::Search, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/SearchScreen.qml")));
}
