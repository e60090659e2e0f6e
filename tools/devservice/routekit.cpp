/*
 * Builds the replies the dev service's routes send and writes a few of their values. Each JSON
 * style has one builder that sets its headers, and the failure replies go through it: failure()
 * ends in jsonBytes(), plainFailure() in plainJson(). No state is kept between calls.
 */
#include "routekit.h"

#include "httpkit.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QList>
#include <QRandomGenerator>
#include <QUrlQuery>

QHttpServerResponse RouteKit::json(const QJsonObject &body, Status status)
{
    return jsonBytes(HttpKit::jsonBytes(body), status);
}

QHttpServerResponse RouteKit::jsonBytes(const QByteArray &body, Status status)
{
    QHttpServerResponse r(QByteArray(HttpKit::jsonType), body, status);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

QHttpServerResponse RouteKit::failure(const QString &error, Status status, const QString &errorFa)
{
    // error_fa is left out when errorFa is empty, so a client sees no key rather than an empty
    // text.
    QJsonObject body = HttpKit::failure(error);
    if (!errorFa.isEmpty())
        body.insert(QStringLiteral("error_fa"), errorFa);
    return json(body, status);
}

QHttpServerResponse RouteKit::plainJson(const QJsonObject &body, Status status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), HttpKit::jsonBytes(body), status);
}

QHttpServerResponse RouteKit::plainFailure(const QString &error, Status status)
{
    return plainJson(HttpKit::failure(error), status);
}

QHttpServerResponse RouteKit::notFound()
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("not found\n"), Status::NotFound);
}

QHttpServerResponse RouteKit::redirectTo(const QByteArray &location)
{
    QHttpServerResponse r(QByteArrayLiteral("text/html"), QByteArray(), Status::Found);
    r.addHeader(QByteArrayLiteral("Location"), location);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

QString RouteKit::percentDecodedQueryValue(const QHttpServerRequest &req, const QString &key)
{
    return QUrlQuery(req.url()).queryItemValue(key, QUrl::FullyDecoded);
}

QString RouteKit::moment(const QDateTime &at)
{
    // The moment is written in the zone it already has; a UTC value has to be converted by the
    // caller first.
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString RouteKit::randomHex(int bytes)
{
    // Rounded up to whole 32-bit words: 5 bytes need (5 + 3) / 4 = 2 words, of which the first 5
    // bytes are used, giving 10 hex digits.
    QList<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.constData()), bytes).toHex());
}
