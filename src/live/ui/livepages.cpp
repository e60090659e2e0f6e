#include "livepages.h"

#include "core/navigation/navigator.h"
#include "live/ui/livescreenmodel.h"

void registerLivePages(Navigator &navigator)
{
    navigator.registerPage(Routes::Live, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Live/LiveScreen.qml")));
    // The stream's player starts at the tap, and the page is made while it loads.
    navigator.onOpening(Routes::Live, [](const QVariantMap &arguments) {
        const QVariant preview = arguments.value(QStringLiteral("preview"));
        if (preview.canConvert<StreamPreview>())
            LiveScreenModel::startAhead(preview.value<StreamPreview>());
    });
}
