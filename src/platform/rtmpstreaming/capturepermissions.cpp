/*
 * Passes a permission question on to the registered layer, or answers yes when there is none.
 */
#include "capturepermissions.h"

#include "core/registry/platformregistry.h"

#include <QPointer>

QCoro::Task<bool> CapturePermissions::ask(Kind kind)
{
    const QPointer<CapturePermissions> layer = PlatformRegistry::instance().find<CapturePermissions>();
    if (!layer)
        co_return true;
    co_return co_await layer->request(kind);
}
