#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

class QDateTime;
class QHttpServerRequest;

// What the dev service's routes share beyond HttpKit: the replies they send, in the two ways the service
// sends JSON, and the few values they write the same way.
class RouteKit
{
public:
    using Status = QHttpServerResponder::StatusCode;

    // JSON as the site's API sends it: "application/json; charset=utf-8" and Cache-Control: no-store.
    static QHttpServerResponse json(const QJsonObject &body, Status status = Status::Ok);
    // The same for a body already written.
    static QHttpServerResponse jsonBytes(const QByteArray &body, Status status = Status::Ok);
    // {"success": false, "error": <error>}, with "error_fa" when one is given, as json().
    static QHttpServerResponse failure(const QString &error, Status status, const QString &errorFa = {});

    // JSON as Qt's JSON reply sends it: "application/json" and no caching header.
    static QHttpServerResponse plainJson(const QJsonObject &body, Status status = Status::Ok);
    // {"success": false, "error": <error>} as plainJson().
    static QHttpServerResponse plainFailure(const QString &error, Status status);

    // 404 with "not found" as plain text.
    static QHttpServerResponse notFound();
    // 302 to `location` (already encoded), not to be stored.
    static QHttpServerResponse redirectTo(const QByteArray &location);

    // A query value with percent-decoding alone: a '+' stays a plus and blanks stay (HttpKit::queryValue
    // reads it as a web server does).
    static QString percentDecodedQueryValue(const QHttpServerRequest &req, const QString &key);

    // A moment as the service writes it: local time without a zone, a space between day and time.
    static QString moment(const QDateTime &at);
    // `bytes` random bytes in hex.
    static QString randomHex(int bytes);
};
