// The live toast reader: the channels that went live, as the notifications' poll reads them.
#include "care/livenotificationservice.h"
#include "fuzzsupport.h"

#include <QJsonArray>
#include <QJsonObject>

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    // The reply's list, or the toasts themselves.
    const QJsonValue toasts = value->isObject() && value->toObject().contains(QLatin1String("toasts"))
        ? value->toObject().value(QLatin1String("toasts"))
        : *value;
    Fuzz::eachObject(toasts, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const LiveNotificationService::Toast toast = LiveNotificationService::readToast(o);
            // Every notice has a text; names come without blanks around them (a blank user name may
            // leave the title empty).
            if (toast.message.isEmpty() || toast.title != toast.title.trimmed()
                || toast.username != toast.username.trimmed())
                __builtin_trap();
        });
    });
    return 0;
}
