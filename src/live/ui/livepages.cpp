#include "livepages.h"

#include "core/navigation/navigator.h"

void registerLivePages(Navigator &navigator)
{
    navigator.registerPage(Routes::Live, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Live/LiveScreen.qml")));
}
