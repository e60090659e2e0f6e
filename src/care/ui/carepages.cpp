#include "carepages.h"

#include "core/navigation/navigator.h"

void registerCarePages(Navigator &navigator)
{
    navigator.registerPage(Routes::AppUpdate, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/AppUpdateScreen.qml")));
    navigator.registerPage(Routes::AppStatus, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Care/AppStatusScreen.qml")));
}
