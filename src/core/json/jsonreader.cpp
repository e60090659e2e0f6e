/*
 * Reads values out of decoded JSON in two manners. The opt readers all go through optOfType(),
 * which separates "not given" from "wrong type" and throws on the latter; text() and integer() add
 * a fallback on top of them. The flag readers and textForm() accept any value and do not throw a
 * TypeError. parse() is the way in from raw bytes and reports bad input as a FormatError.
 */
#include "jsonreader.h"

#include "core/text/outsidetext.h"

#include <algorithm>

#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <limits>
#include <type_traits>

namespace JsonReader {

TypeError::TypeError(const QString &key, const char *expected)
    : std::runtime_error(QStringLiteral("JSON value \"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString())
    , m_key(key)
{
}

FormatError::FormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// QJsonObject::value() answers Undefined for a missing key, so testing the value covers both a
// missing key and a written null.
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

namespace {
// What `read` makes of the value at `key`: none when it is absent, a TypeError naming `expected` when
// it is of another type than `type`.
template<typename Read>
auto optOfType(const QJsonObject &o, QStringView key, QJsonValue::Type type, const char *expected, Read read)
    -> std::optional<std::invoke_result_t<Read, const QJsonValue &>>
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (v.type() != type)
        throw TypeError(key.toString(), expected);
    return read(v);
}
} // namespace

std::optional<QString> optString(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::String, "a text", [](const QJsonValue &v) { return v.toString(); });
}

std::optional<QString> optText(const QJsonObject &o, QStringView key)
{
    auto s = optString(o, key);
    // Trimmed last, so that whitespace left at the ends by the neutralising goes too. A text that
    // ends up empty is still a given value, not nullopt.
    if (s)
        *s = OutsideText::neutralised(*s).trimmed();
    return s;
}

qint64 truncate(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it is clamped.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 is itself the smallest qint64, so clamping it changes nothing; the infinities are
    // caught by these two tests as well.
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<qint64>(std::trunc(d));
}

std::optional<qint64> optInt(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::Double, "a number", [](const QJsonValue &v) -> qint64 {
        // Whole numbers keep all 64 bits; only fractions go through double.
        const QVariant exact = v.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return exact.toLongLong();
        // Also taken by whole numbers too large for 64 bits: 1e19 is clamped to the largest
        // qint64.
        return truncate(v.toDouble());
    });
}

std::optional<double> optDouble(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::Double, "a number", [](const QJsonValue &v) { return v.toDouble(); });
}

std::optional<bool> optBool(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::Bool, "a boolean", [](const QJsonValue &v) { return v.toBool(); });
}

std::optional<QJsonObject> optObject(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::Object, "an object", [](const QJsonValue &v) { return v.toObject(); });
}

std::optional<QJsonArray> optArray(const QJsonObject &o, QStringView key)
{
    return optOfType(o, key, QJsonValue::Array, "a list", [](const QJsonValue &v) { return v.toArray(); });
}

QString text(const QJsonObject &o, QStringView key, const QString &fallback)
{
    // The fallback is returned as passed, neither trimmed nor neutralised, and does not replace a
    // text that is present but empty. A value of another type still throws.
    return optText(o, key).value_or(fallback);
}

qint64 integer(const QJsonObject &o, QStringView key, qint64 fallback)
{
    return optInt(o, key).value_or(fallback);
}

bool flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Only exactly 1 counts, so 2 and -1 are false, unlike the usual C++ conversion to bool.
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString()) {
        const QString s = value.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes");
    }
    return false;
}

bool flag(const QJsonObject &o, QStringView key)
{
    return flag(o.value(key));
}

bool anyFlag(const QJsonObject &o, std::initializer_list<QStringView> keys)
{
    for (const QStringView key : keys) {
        // Stops at the first key that is set; an empty list of keys gives false.
        if (flag(o, key))
            return true;
    }
    return false;
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant exact = value.toVariant();
        // Printed from the integer so that large ids keep every digit.
        if (exact.typeId() == QMetaType::LongLong)
            return QString::number(exact.toLongLong());
        // Qt keeps any whole number as an integer, so "7.0" prints as "7".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QJsonValue parse(const QByteArray &text)
{
    // An object or a list, what nearly every reply is, is read as it is; QJsonDocument takes no
    // other value at the top, so the rest is read wrapped in a list.
    const auto start = std::find_if_not(text.cbegin(), text.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    });
    QJsonParseError error{};
    if (start != text.cend() && (*start == '{' || *start == '[')) {
        // With no parse error and this first character, the document can only be an object or a
        // list, so the choice below needs no third case.
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            throw FormatError(QStringLiteral("not valid JSON: %1").arg(error.errorString()));
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    // The size test rejects what the added brackets would make valid: "1,2" becomes a list of two,
    // and an empty or blank text a list of none. A lone 42 becomes [42] and is taken out again
    // below.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw FormatError(QStringLiteral("not valid JSON: %1").arg(error.errorString()));
    return doc.array().at(0);
}

} // namespace JsonReader
