/*
 * Turns a reply's body into a JSON object and reads its outcome fields. Each form of object and
 * map ends in the QJsonValue form of object, so a body is judged one way.
 */
#include "replyreader.h"

#include "core/json/jsonreader.h"

std::optional<QJsonObject> ReplyReader::object(const QJsonValue &body)
{
    if (body.isObject())
        return body.toObject();
    // A text that parses to a list or a number falls through to none as well.
    if (body.isString() && !body.toString().isEmpty()) {
        try {
            const QJsonValue decoded = JsonReader::parse(body.toString().toUtf8());
            if (decoded.isObject())
                return decoded.toObject();
        } catch (const JsonReader::FormatError &) {
            // A page or a plain message: no object.
        }
    }
    return std::nullopt;
}

std::optional<QJsonObject> ReplyReader::object(const ApiReply &reply)
{
    return object(reply.body);
}

QJsonObject ReplyReader::map(const QJsonValue &body)
{
    return object(body).value_or(QJsonObject());
}

QJsonObject ReplyReader::map(const ApiReply &reply)
{
    return map(reply.body);
}

bool ReplyReader::success(const QJsonObject &body)
{
    // QJsonValue compares type as well as value. With the key missing, both this and refused() are
    // false.
    return body.value(QLatin1String("success")) == QJsonValue(true);
}

bool ReplyReader::refused(const QJsonObject &body)
{
    return body.value(QLatin1String("success")) == QJsonValue(false);
}

QString ReplyReader::error(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue value = body.value(QLatin1String("error"));
    if (JsonReader::absent(value))
        return fallback;
    const QString text = JsonReader::textForm(value);
    // Trimming is only for the test: " no " comes back with its blanks.
    return text.trimmed().isEmpty() ? fallback : text;
}
