// The strict JSON reader every model reader is built on.
#include "fuzzsupport.h"

// Parses the input bytes as JSON, then runs the reader's accessors over the value and its objects,
// whatever type each key holds. Their results are dropped, so a run checks only how the calls end.
ZV_FUZZ_TARGET
{
    const QByteArray input = Fuzz::bytes(data, size);
    QJsonValue value;
    try {
        value = JsonReader::parse(input);
    } catch (const JsonReader::FormatError &) {
        // Only FormatError counts as refused input; another exception type would leave the target
        // uncaught.
        return 0;
    }
    JsonReader::textForm(value);
    JsonReader::flag(value);
    Fuzz::eachObject(value, [](const QJsonObject &o) {
        for (const QString &key : o.keys()) {
            JsonReader::absent(o.value(key));
            JsonReader::flag(o, key);
            JsonReader::textForm(o.value(key));
            JsonReader::text(o, u"missing", key);
            // Each typed read is wrapped alone, so one that throws does not skip the reads after
            // it.
            Fuzz::readerErrorsAllowed([&] { JsonReader::optString(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optText(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optInt(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optDouble(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optBool(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optObject(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::optArray(o, key); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::integer(o, key, 7); });
            Fuzz::readerErrorsAllowed([&] { JsonReader::text(o, key); });
        }
        if (o.value(QLatin1String("n")).isDouble())
            JsonReader::truncate(o.value(QLatin1String("n")).toDouble());
    });
    return 0;
}
