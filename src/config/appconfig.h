#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QProcessEnvironment;

// Built-in configuration: the service's addresses (settings with local defaults), the version and
// the platform name every request and the heartbeat carry.
class AppConfig
{
public:
    static constexpr const char *version = "0.7.12";
    static constexpr const char *platform = "linux";
    static constexpr const char *defaultSiteUrl = "http://127.0.0.1:8470";
    static constexpr const char *defaultChatUrl = "http://127.0.0.1:8471";

    // The service site's root address, without a trailing slash.
    static QString siteUrl();
    static QString chatUrl();

    // Applies `--site-url URL` / `--chat-url URL` (or ZELVANE_SITE_URL / ZELVANE_CHAT_URL).
    // Options win over the environment. Returns the problems found; a rejected value keeps the default.
    static QStringList configure(const QStringList &arguments, const QProcessEnvironment &env);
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
};
