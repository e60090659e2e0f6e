#pragma once

// What every fuzz target shares. A target is one function, LLVMFuzzerTestOneInput, that hands one
// input to one reader of outside data. A crash, a hang, unbounded memory or an exception other than
// the reader's documented ones escaping it is a finding: the targets catch only those.

#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/imageaddress.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <cstddef>
#include <cstdint>
#include <optional>

#define ZV_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)

namespace Fuzz {

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The application object that settings, paths and timers need; made once, kept for the run.
inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zelvane-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The App library's image loader is not linked into a target: pictures are named as it would name
// them ("image://fuzz/" and the address percent-encoded), so the rich text still draws them.
inline constexpr const char *imagePrefix = "image://fuzz/";
inline void ensureImageAddresses()
{
    ImageAddress::setBuilder([](const QString &address) {
        return QLatin1String(imagePrefix) + AppConfig::encodeComponent(address);
    });
}

// The input as a JSON document (the service's replies are objects, some lists); none when it is not JSON.
inline std::optional<QJsonValue> json(const QByteArray &input)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// Runs `read`, letting through only what the JSON readers document: a value of the wrong kind, a text
// that is not JSON. Anything else escapes and ends the run.
template<typename Read>
void readerErrorsAllowed(Read read)
{
    try {
        read();
    } catch (const JsonReader::TypeError &) {
    } catch (const JsonReader::FormatError &) {
    }
}

// Every object the input holds at its top level: the input itself, or each object of a list.
template<typename Each>
void eachObject(const QJsonValue &value, Each each)
{
    if (value.isObject()) {
        each(value.toObject());
        return;
    }
    if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray())
            if (entry.isObject())
                each(entry.toObject());
    }
}

} // namespace Fuzz
