#pragma once

#include <QByteArray>
#include <QList>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// What the dev service and the tests' fake service both do with HTTP: JSON replies in the service's
// shape, and reading query values and JSON bodies the way a web server reads them.
class HttpKit
{
public:
    static constexpr const char *jsonType = "application/json; charset=utf-8";

    static QByteArray jsonBytes(const QJsonObject &body);
    // {"success": false, "error": <error>}
    static QJsonObject failure(const QString &error);

    // A query value as a web server reads it: '+' is a blank, then percent-decoding; trimmed.
    static QString queryValue(const QUrl &url, const QString &key);
    // The request body as a JSON object; anything else is an empty one.
    static QJsonObject jsonBody(const QByteArray &body);

    // One part of a multipart/form-data body.
    struct FormPart
    {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray bytes;
    };
    // Just enough of multipart/form-data for the app's uploads, in the body's order; empty when the
    // content type names no boundary.
    static QList<FormPart> multipart(const QByteArray &contentType, const QByteArray &body);
};
