// The release reader: the service's latest version, its download addresses and the forced flag.
#include "care/appreleaseinfo.h"
#include "fuzzsupport.h"

#include <QJsonObject>

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const AppReleaseInfo release = AppReleaseInfo::fromJson(o);
            const QVariantMap shown = release.toVariantMap();
            if (shown.value(QStringLiteral("downloadUrl")).toString() != release.urlForPlatform())
                __builtin_trap();
        });
    });
    return 0;
}
