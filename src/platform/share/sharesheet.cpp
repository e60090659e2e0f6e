/*
 * Finds the one share layer, or makes and registers it on first use, and passes each request on as
 * a signal.
 */
#include "sharesheet.h"

#include "core/registry/platformregistry.h"

ShareSheet *ShareSheet::current()
{
    if (auto *layer = PlatformRegistry::instance().find<ShareSheet>())
        return layer;
    auto own = std::make_unique<ShareSheet>(nullptr);
    ShareSheet *sheet = own.get();
    PlatformRegistry::instance().registerLayer(std::move(own));
    return sheet;
}

ShareSheet *ShareSheet::create(QQmlEngine *, QJSEngine *)
{
    ShareSheet *sheet = current();
    // The layer belongs to the registry, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    return sheet;
}

void ShareSheet::share(const QString &text, const QString &subject)
{
    Q_EMIT shareRequested(text, subject);
}
