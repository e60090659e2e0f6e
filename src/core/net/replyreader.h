#pragma once

#include "apireply.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading the service's replies, the same way everywhere.
class ReplyReader
{
public:
    // The reply as a JSON object: a decoded object, or a text that holds one (some endpoints send
    // JSON under another content type). A list, a number, an empty body or a text that is not JSON
    // gives none.
    static std::optional<QJsonObject> object(const QJsonValue &body);
    static std::optional<QJsonObject> object(const ApiReply &reply);
    // The same, with an empty map for none.
    static QJsonObject map(const QJsonValue &body);
    static QJsonObject map(const ApiReply &reply);

    // `success` is the JSON true: "true", 1 or a missing key are not.
    static bool success(const QJsonObject &body);
    // `success` is the JSON false: a refusal even under a status below 400. A missing key is none.
    static bool refused(const QJsonObject &body);

    // `error` as text (its text form when it is not one), or `fallback` when it is missing, null or blank.
    static QString error(const QJsonObject &body, const QString &fallback);
};
