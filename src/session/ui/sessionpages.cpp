#include "sessionpages.h"

#include "core/navigation/navigator.h"
#include "platform/window/webenginegl.h"

void registerSessionPages(Navigator &navigator)
{
    navigator.registerPage(Routes::SignIn, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Session/LoginScreen.qml")));
    // The sign-in screen holds the external sign-in page, whose QML loads the web engine.
    navigator.onOpening(Routes::SignIn, [](const QVariantMap &) { WebEngineGl::ensureShareContext(); });
}
