#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QProcessEnvironment;

// Built-in configuration: the service's addresses (settings with local defaults), the version and
// the platform name every request and the heartbeat carry.
class AppConfig
{
public:
    // The project's (CMakeLists.txt), set by the configure.
    static const char *const version;
    static constexpr const char *platform = "linux";
    static constexpr const char *defaultSiteUrl = "http://127.0.0.1:8470";
    static constexpr const char *defaultChatUrl = "http://127.0.0.1:8471";
    // A placeholder until the real support line is configured.
    static constexpr const char *defaultSupportPhone = "021-00000000";

    // The service site's root address, without a trailing slash.
    static QString siteUrl();
    static QString chatUrl();

    // The support phone number the about page shows.
    static QString supportPhone();
    // Keeps the number it has unless `phone` is digits with spaces, "-", "(" or ")" and maybe a leading "+".
    static void setSupportPhone(const QString &phone);

    // The options configure() reads: `--site-url URL`, `--chat-url URL`, `--support-phone NUMBER`.
    static QList<QCommandLineOption> commandLineOptions();

    struct Problem
    {
        QString text;
        // A bad address is fatal: running on would talk to a service the user didn't ask for.
        bool fatal = false;
    };
    // Applies the options above (or ZELVANE_SITE_URL / ZELVANE_CHAT_URL / ZELVANE_SUPPORT_PHONE) from a
    // command line that has already been checked for unknown options. Options win over the
    // environment. Returns the problems found; a rejected value keeps the default.
    static QList<Problem> configure(const QStringList &arguments, const QProcessEnvironment &env);
    static void setSiteUrl(const QString &url);
    static void setChatUrl(const QString &url);

    static QString channelUrl(const QString &username);
    static QString liveUrl(const QString &username);

    // True when `url` has the site's scheme, host and port: only such requests carry credentials.
    static bool isSiteOrigin(const QUrl &url);
    // True when `url` has the site's host (cookies are scoped by host, not by port).
    static bool isSiteHost(const QUrl &url);

    // Accepts only absolute http(s) addresses; returns the address without its trailing slashes, or "".
    static QString normalizeBaseUrl(const QString &url);

    // Encodes one path segment the way encodeURIComponent does.
    static QString encodeComponent(const QString &text);
    // encodeComponent, and "." or ".." as "%2E" or "%2E%2E": the value stays one segment of its own
    // and can never step up the path.
    static QString encodePathSegment(const QString &text);
};
