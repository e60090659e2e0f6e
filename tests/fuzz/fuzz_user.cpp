// The user reader: the service's user objects and the app's own cached copy.
#include "fuzzsupport.h"
#include "core/values/zvuser.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const ZvUser user = ZvUser::fromJson(o);
            // The cache form reads back to the same user, whatever the service sent.
            const QJsonObject cached = user.toCacheJson();
            if (ZvUser::fromJson(cached).toCacheJson() != cached)
                __builtin_trap();
        });
    });
    return 0;
}
