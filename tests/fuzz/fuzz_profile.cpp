// The account readers: a channel's profile (a user object), a row of the followed channels, and the
// subscription status reply.
#include "account/channelprofile.h"
#include "account/substatus.h"
#include "account/userservice.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::readerErrorsAllowed([&] { SubStatus::fromReply(*value); });
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const ChannelProfile profile = ChannelProfile::ofUser(ZvUser::fromJson(o));
            profile.donateLink();
        });
        Fuzz::readerErrorsAllowed([&] { UserService::followedRow(o); });
        Fuzz::readerErrorsAllowed([&] { SubStatus::fromReply(o); });
    });
    return 0;
}
