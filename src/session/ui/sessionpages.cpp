#include "sessionpages.h"

#include "core/navigation/navigator.h"

void registerSessionPages(Navigator &navigator)
{
    navigator.registerPage(Routes::SignIn, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Session/LoginScreen.qml")));
}
