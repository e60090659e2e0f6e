// The moderation readers: a user's moderation view (user_info) and a channel's chat settings.
#include "chat/moderationservice.h"
#include "core/net/apiexception.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            try {
                const ModUserPayload payload = ModUserPayload::fromReply(o);
                // A site administrator's role always moderates.
                if (payload.isSiteAdmin() && !payload.canModerate())
                    __builtin_trap();
                const std::optional<QString> avatar = payload.user.avatarUrl();
                if (avatar && avatar->isEmpty())
                    __builtin_trap();
            } catch (const ApiException &) {
            }
        });
        Fuzz::readerErrorsAllowed([&] { ChatSettingsInfo::fromReply(o); });
    });
    return 0;
}
