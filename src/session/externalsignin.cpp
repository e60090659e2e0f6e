#include "externalsignin.h"

#include <QUrlQuery>

namespace ExternalSignIn {

QUrl startUrl(const QUrl &site, const QString &mode)
{
    QUrl url = site;
    QString path = site.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/google-auth.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("start"));
    // Ours, never outside text; only the two modes go out.
    query.addQueryItem(QStringLiteral("mode"), mode == QLatin1String("register") ? mode : QStringLiteral("login"));
    query.addQueryItem(QStringLiteral("remember"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("1"));
    url.setQuery(query);
    url.setFragment({});
    return url;
}

std::optional<QString> finishToken(const QUrl &requested, const QUrl &site)
{
    if (!requested.isValid())
        return std::nullopt;
    const QString host = requested.host().toLower();
    const QString siteHost = site.host().toLower();
    if (siteHost.isEmpty() || (host != siteHost && !host.endsWith(QLatin1Char('.') + siteHost)))
        return std::nullopt;
    if (!requested.path().contains(QLatin1String("app-oauth-done.php")))
        return std::nullopt;
    const QString token = QUrlQuery(requested).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

} // namespace ExternalSignIn
