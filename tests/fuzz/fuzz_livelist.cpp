// The live list: a page of the live streams payload and its categories.
#include "discovery/livestreamspayload.h"
#include "discovery/streamcategory.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] { LiveStreamsPayload::fromJson(o); });
        Fuzz::readerErrorsAllowed([&] { StreamCategory::fromJson(o); });
    });
    return 0;
}
