// The clips readers: a clip of the feed or of its own reply, and a comment.
#include "discovery/clips/clipitem.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const ClipItem clip = ClipItem::fromJson(o);
            clip.shareUrl();
        });
        Fuzz::readerErrorsAllowed([&] { ClipComment::fromJson(o); });
    });
    return 0;
}
