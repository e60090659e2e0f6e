/*
 * Ties two route constants to the QML screens that show them; the navigator must exist before this
 * is called.
 */
#include "creatorpages.h"

#include "core/navigation/navigator.h"

void registerCreatorPages(Navigator &navigator)
{
    navigator.registerPage(Routes::GoLive, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Creator/GoLiveScreen.qml")));
    navigator.registerPage(Routes::CreatorDashboard, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Creator/CreatorDashboardScreen.qml")));
}
