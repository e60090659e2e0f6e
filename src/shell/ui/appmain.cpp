#include "appmain.h"

#include "zelvaneapp.h"
#include "core/net/apiclient.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "core/registry/platformregistry.h"
#include "core/settings/themestate.h"
#include "design/theme/appfonts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>

namespace zelvane {

QCoro::Task<> appMain(QQuickView *view)
{
    QPointer<QQuickView> target(view);
    QQmlEngine *engine = view->engine();

    // 1. Bind the library to the engine: its QML module and its image loader.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppFonts::load();
    auto *loader = PlatformRegistry::instance().find<NetworkImageLoader>();
    if (!loader) {
        auto own = std::make_unique<NetworkImageLoader>(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
        loader = own.get();
        PlatformRegistry::instance().registerLayer(std::move(own));
    }
    engine->addImageProvider(QLatin1String(NetworkImageProvider::name), new NetworkImageProvider(loader));

    // 2. Bound the decoded images before anything is drawn.
    loader->cache().setLimits(DecodedImageCache::defaultMaxImages, DecodedImageCache::defaultMaxBytes);

    // 3. Until the root loads (the saved token can take a while), the window's first frames already
    //    show the splash's background in the saved theme, not an empty window.
    view->setInitialProperties({{QStringLiteral("dark"), ThemeState::isDark(ThemeState::savedMode())}});
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/SplashBackdrop.qml")));
    view->setInitialProperties({});

    // 4. The API client with its cookie jar, saved token and default headers.
    co_await ApiClient::instance().init();
    if (!target)
        co_return;

    // 5. The app root and its view.
    auto *root = new ZelvaneApp(engine);
    root->start(target);
}

void appEnd(QQuickView *view)
{
    view->setSource(QUrl());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace zelvane
