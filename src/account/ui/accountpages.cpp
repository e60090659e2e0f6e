#include "accountpages.h"

#include "core/navigation/navigator.h"

void registerAccountPages(Navigator &navigator)
{
    navigator.registerPage(Routes::UserProfile, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Account/UserProfileScreen.qml")));
}
