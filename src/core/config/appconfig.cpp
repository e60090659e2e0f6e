/*
 * Holds the service's addresses and the support number as process-wide settings, and builds and
 * compares URLs from them. Each setting starts at its default on first use. configure() reads
 * options and environment variables and passes what it accepts to the setters, which check again
 * by themselves and keep the old value on bad input. Since a stored address is the default or came
 * through normalizeBaseUrl(), channelUrl() can append a path to it. Call configure() before the
 * URLs are used, as strings built earlier do not change.
 */
#include "appconfig.h"

#include "core/net/webaddress.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {
QString &siteUrlStorage()
{
    static QString value = QString::fromLatin1(AppConfig::defaultSiteUrl);
    return value;
}
QString &chatUrlStorage()
{
    static QString value = QString::fromLatin1(AppConfig::defaultChatUrl);
    return value;
}

QString &supportPhoneStorage()
{
    static QString value = QString::fromLatin1(AppConfig::defaultSupportPhone);
    return value;
}

bool isPhoneNumber(const QString &text)
{
    // Two characters at least, the last a digit: "+1 23" passes, "7" and "12-" do not. Callers
    // trim first, as outer spaces do not match.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9(][0-9 ()\\-]*[0-9]$"));
    return pattern.match(text).hasMatch();
}
} // namespace

QString AppConfig::siteUrl() { return siteUrlStorage(); }
QString AppConfig::chatUrl() { return chatUrlStorage(); }
QString AppConfig::supportPhone() { return supportPhoneStorage(); }

void AppConfig::setSupportPhone(const QString &phone)
{
    if (isPhoneNumber(phone.trimmed()))
        supportPhoneStorage() = phone.trimmed();
}

void AppConfig::setSiteUrl(const QString &url)
{
    const QString n = normalizeBaseUrl(url);
    if (!n.isEmpty())
        siteUrlStorage() = n;
}

void AppConfig::setChatUrl(const QString &url)
{
    const QString n = normalizeBaseUrl(url);
    if (!n.isEmpty())
        chatUrlStorage() = n;
}

QList<QCommandLineOption> AppConfig::commandLineOptions()
{
    return {
        QCommandLineOption(QStringLiteral("site-url"),
                           QStringLiteral("The service's address, http or https (or ZELVANE_SITE_URL). Default: %1.")
                               .arg(QLatin1String(defaultSiteUrl)),
                           QStringLiteral("URL")),
        QCommandLineOption(QStringLiteral("chat-url"),
                           QStringLiteral("The chat server's address, http or https (or ZELVANE_CHAT_URL). Default: %1.")
                               .arg(QLatin1String(defaultChatUrl)),
                           QStringLiteral("URL")),
        QCommandLineOption(QStringLiteral("support-phone"),
                           QStringLiteral("The support phone number the about page shows (or ZELVANE_SUPPORT_PHONE)."),
                           QStringLiteral("N")),
    };
}

QList<AppConfig::Problem> AppConfig::configure(const QStringList &arguments, const QProcessEnvironment &env)
{
    QCommandLineParser parser;
    parser.addOptions(commandLineOptions());
    // Unknown options are the caller's to refuse; the known ones are read all the same.
    parser.parse(arguments);

    QList<Problem> problems;
    auto valueOf = [&](const QString &option, const QString &variable) {
        const QString value = parser.value(option);
        // An option given with an empty value counts as not given, and the variable is used.
        return value.isEmpty() ? env.value(variable) : value;
    };
    auto apply = [&](const QString &option, const QString &variable, void (*setter)(const QString &)) {
        const QString value = valueOf(option, variable);
        if (value.isEmpty())
            return;
        // Checked here as well, because the setter drops a bad address without a word and the user
        // has to be told.
        if (normalizeBaseUrl(value).isEmpty()) {
            const QString source = parser.value(option).isEmpty() ? variable : QStringLiteral("--") + option;
            problems << Problem{QStringLiteral("%1: not an http or https address with a host: %2").arg(source, value), true};
            return;
        }
        setter(value);
    };
    apply(QStringLiteral("site-url"), QStringLiteral("ZELVANE_SITE_URL"), &AppConfig::setSiteUrl);
    apply(QStringLiteral("chat-url"), QStringLiteral("ZELVANE_CHAT_URL"), &AppConfig::setChatUrl);

    const QString phone = valueOf(QStringLiteral("support-phone"), QStringLiteral("ZELVANE_SUPPORT_PHONE"));
    if (!phone.isEmpty()) {
        // A bad number only leaves the old one in place, so the problem is not fatal.
        if (isPhoneNumber(phone.trimmed()))
            setSupportPhone(phone);
        else
            problems << Problem{QStringLiteral("--support-phone: not a phone number: %1").arg(phone), false};
    }
    return problems;
}

QString AppConfig::normalizeBaseUrl(const QString &url)
{
    QString text = url.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl parsed(text, QUrl::StrictMode);
    if (!WebAddress::isWebAddress(parsed))
        return {};
    // Paths are appended to this text, so they would end up inside a query or fragment if it had
    // one.
    if (parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty())
        return {};
    return text;
}

QString AppConfig::encodeComponent(const QString &text)
{
    // These marks stay as they are, as in encodeURIComponent; "a b/c" becomes "a%20b%2Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString AppConfig::encodePathSegment(const QString &text)
{
    // Percent-encoding leaves dots alone, so these two need their own case; two dots repeat the
    // code twice.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QStringLiteral("%2E").repeated(text.size());
    return encodeComponent(text);
}

QString AppConfig::channelUrl(const QString &username)
{
    return siteUrl() + QLatin1Char('/') + encodePathSegment(username);
}

QString AppConfig::liveUrl(const QString &username)
{
    return channelUrl(username) + QStringLiteral("/live");
}

namespace {
int effectivePort(const QUrl &url)
{
    // Port 443 or 80 stands in only when the URL names none, so an https URL with and without
    // ":443" compares equal.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}
} // namespace

bool AppConfig::isSiteOrigin(const QUrl &url)
{
    const QUrl site(siteUrl());
    return url.scheme().compare(site.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(site.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(site);
}

bool AppConfig::isSiteHost(const QUrl &url)
{
    // A URL without a host, such as a bare path, is refused. With the site on port 8470, a URL on
    // the same host with port 8471 passes here but not in isSiteOrigin().
    return !url.host().isEmpty() && url.host().compare(QUrl(siteUrl()).host(), Qt::CaseInsensitive) == 0;
}
