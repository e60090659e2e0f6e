// The clips readers: a clip (also under a change of its counts) and a comment under one.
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
            if (!(clip == clip))
                __builtin_trap();
        });
        Fuzz::readerErrorsAllowed([&] { ClipComment::fromJson(o); });
    });
    return 0;
}
