/*
 * Helpers for JSON replies and for reading what a client sends. They keep no state, and unreadable
 * input gives empty values rather than an error.
 */
#include "httpkit.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

QByteArray HttpKit::jsonBytes(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QJsonObject HttpKit::failure(const QString &error)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

QString HttpKit::queryValue(const QUrl &url, const QString &key)
{
    // Fetched still encoded, because a decoded "%2B" could not be told from a '+' that means a
    // blank: "a%2Bb+c" becomes "a+b c".
    QString raw = QUrlQuery(url).queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(raw.toUtf8()).trimmed();
}

QJsonObject HttpKit::jsonBody(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QList<HttpKit::FormPart> HttpKit::multipart(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return {};
    const QByteArray boundary = "--" + contentType.mid(at + 9).trimmed();
    QList<FormPart> parts;
    qsizetype pos = body.indexOf(boundary);
    while (pos >= 0) {
        pos += boundary.size();
        // Two dashes right after the boundary mark the end of the body.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        // The CRLF before a boundary belongs to the delimiter, so searching for both together
        // keeps it out of the part's bytes. A part cut short ends the loop, and those already read
        // are kept.
        const qsizetype next = body.indexOf("\r\n" + boundary, headersEnd);
        if (headersEnd < 0 || next < 0)
            break;
        const QString headers = QString::fromUtf8(body.mid(pos, headersEnd - pos));
        FormPart part;
        // The \b keeps this from matching inside "filename=".
        static const QRegularExpression name(QStringLiteral(R"re(\bname="((?:[^"\\]|\\.)*)")re"));
        static const QRegularExpression file(QStringLiteral(R"re(filename="((?:[^"\\]|\\.)*)")re"));
        static const QRegularExpression type(QStringLiteral(R"re((?i)content-type:\s*([^\r\n]+))re"));
        part.name = name.match(headers).captured(1);
        part.fileName = file.match(headers).captured(1);
        part.contentType = type.match(headers).captured(1).trimmed().toLatin1();
        part.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts << part;
        pos = next + 2;
        pos = body.indexOf(boundary, pos);
    }
    return parts;
}
