/*
 * Builds the address that opens the site's external sign-in and judges the navigations that
 * follow. navigation applies the embedded page's loading rules first, then, for the main frame,
 * asks finishToken whether the address is the finish page and carries a token. Nothing is kept
 * between calls: the site is passed in each time.
 */
#include "externalsignin.h"

#include "core/net/embeddedpage.h"
#include "core/net/webaddress.h"

#include <QUrlQuery>

namespace ExternalSignIn {

QUrl startUrl(const QUrl &site, const QString &mode)
{
    QUrl url = site;
    QString path = site.path();
    // A site path of "/" or "/app/" loses its trailing slash, so the result starts with "/api/" or
    // "/app/api/" and not with a doubled slash.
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
    if (!requested.isValid() || !WebAddress::isWebAddress(requested) || !WebAddress::isWebAddress(site))
        return std::nullopt;
    const QString scheme = requested.scheme().toLower();
    // An address without a port is compared by its scheme's default: https with no port equals
    // https with 443.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    // The site itself or one of its sub-domains, under the site's scheme and port.
    const QString host = requested.host(QUrl::EncodeUnicode).toLower();
    const QString siteHost = site.host(QUrl::EncodeUnicode).toLower();
    const bool onTheSite = host == siteHost || (!siteHost.isEmpty() && host.endsWith(QLatin1Char('.') + siteHost));
    if (scheme != site.scheme().toLower() || !onTheSite || requested.port(defaultPort) != site.port(defaultPort))
        return std::nullopt;
    if (!requested.path().endsWith(QLatin1String("/app-oauth-done.php")))
        return std::nullopt;
    const QString token = QUrlQuery(requested).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

Navigation navigation(const QUrl &requested, bool mainFrame, const QUrl &site)
{
    // Comes before the token check, so an address that may not load cannot finish the sign-in
    // either.
    if (!EmbeddedPage::mayLoad(requested, mainFrame))
        return {Navigation::Step::Refuse, {}};
    // A frame inside a page is never the finish: only the page itself is.
    if (mainFrame) {
        if (std::optional<QString> token = finishToken(requested, site))
            return {Navigation::Step::Finish, *token};
    }
    return {Navigation::Step::Load, {}};
}

} // namespace ExternalSignIn
