#include "httpkit.h"

#include <QJsonDocument>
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
    QString raw = QUrlQuery(url).queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(raw.toUtf8()).trimmed();
}

QJsonObject HttpKit::jsonBody(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}
