#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Strict reading of the service's JSON. QJsonValue answers a default for a value of the wrong kind;
// these readers fail the whole read instead, so a reply of the wrong shape is a failure, not data.
namespace JsonReader {

// A value of the wrong kind: a number where a text is expected, a text where a number is, ...
class TypeError : public std::runtime_error
{
public:
    explicit TypeError(const QString &key, const char *expected);
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

// A text that is not valid JSON.
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message);
};

// A missing key and JSON null both mean "not given".
bool absent(const QJsonValue &v);

// Optional values: a missing key or JSON null gives nullopt; any other kind than the asked one throws.
std::optional<QString> optString(const QJsonObject &o, QStringView key);
std::optional<QString> optText(const QJsonObject &o, QStringView key); // trimmed, neutralised (OutsideText)
std::optional<qint64> optInt(const QJsonObject &o, QStringView key); // whole part of any number
std::optional<double> optDouble(const QJsonObject &o, QStringView key);
std::optional<bool> optBool(const QJsonObject &o, QStringView key);
std::optional<QJsonObject> optObject(const QJsonObject &o, QStringView key);
std::optional<QJsonArray> optArray(const QJsonObject &o, QStringView key);

// With a default for a missing or null value.
QString text(const QJsonObject &o, QStringView key, const QString &fallback = {}); // trimmed, neutralised
qint64 integer(const QJsonObject &o, QStringView key, qint64 fallback = 0);

// The service's loose flag: the boolean true, the number 1 (1.0 counts), or a text that, trimmed
// and in lower case, is "1", "true" or "yes". Anything else, a missing key included, is false.
bool flag(const QJsonValue &value);
bool flag(const QJsonObject &o, QStringView key);
// Several keys, true when any of them is a flag.
bool anyFlag(const QJsonObject &o, std::initializer_list<QStringView> keys);

// The objects of the list `value` (none when it is not a list), each made by `read` and kept where
// `keep` says so, the first `most` of those; an entry that is not an object is passed over.
template<typename Read, typename Keep>
auto readObjects(const QJsonValue &value, Read read, Keep keep, qsizetype most = std::numeric_limits<qsizetype>::max())
{
    QList<std::invoke_result_t<Read, const QJsonObject &>> kept;
    if (!value.isArray())
        return kept;
    const QJsonArray list = value.toArray();
    kept.reserve(std::min(list.size(), most));
    for (const QJsonValue &v : list) {
        if (kept.size() >= most)
            break;
        if (!v.isObject())
            continue;
        auto item = read(v.toObject());
        if (keep(item))
            kept.append(std::move(item));
    }
    return kept;
}

// The text form of any JSON value: 7 (and 7.0) → "7", 7.5 → "7.5",
// true → "true", null → "null", a text unchanged; objects and lists as compact JSON.
QString textForm(const QJsonValue &value);

// The whole part of `d`, clamped into 64 bits (NaN gives 0) so no input is undefined behaviour.
qint64 truncate(double d);

// Decodes a JSON text; throws FormatError when it is not JSON.
QJsonValue parse(const QByteArray &text);

} // namespace JsonReader
