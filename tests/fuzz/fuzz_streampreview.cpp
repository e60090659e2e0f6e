// The stream card readers: explore cards, the cached list, the mobile "stream" reply.
#include "core/values/streampreview.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] { StreamPreview::fromExploreCard(o); });
        Fuzz::readerErrorsAllowed([&] {
            const StreamPreview cached = StreamPreview::fromCacheJson(o);
            // The cache form reads back to itself.
            const QJsonObject again = cached.toCacheJson();
            if (StreamPreview::fromCacheJson(again).toCacheJson() != again)
                __builtin_trap();
        });
        Fuzz::readerErrorsAllowed([&] {
            StreamPreview::fromStreamReply(o, QStringLiteral("sara"), QStringLiteral("https://cdn.example/a.m3u8"));
            StreamPreview::fromStreamReply(o, QString(), std::nullopt);
        });
    });
    return 0;
}
