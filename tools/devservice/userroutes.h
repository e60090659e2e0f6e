#pragma once

#include "catalog.h"

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSet>
#include <functional>
#include <optional>

// Channels as accounts: public profiles (the mobile action and the older /api/user.php), following
// and unfollowing by the signed-in sample account, its followed list, the
// viewer's standing in a channel's chat and the live-alert switch. Follows live in memory: each run
// starts with a few channels followed by each sample account.
class UserRoutes
{
public:
    // `base` gives the site's own address for a request (pictures are named under it).
    UserRoutes(const Catalog &catalog, std::function<QString(const QHttpServerRequest &)> base);

    void install(QHttpServer &server);
    // The mobile API's profile actions; none for any other action.
    std::optional<QHttpServerResponse> mobileAction(const QString &action, const QHttpServerRequest &req);

    // A picture a user uploaded (kind "avatars" or "banners"), kept in memory; none for other files.
    std::optional<QHttpServerResponse> uploaded(const QString &kind, const QString &file) const;

private:
    QJsonObject profileOf(const QString &username, const QHttpServerRequest &req);
    QHttpServerResponse profile(const QHttpServerRequest &req, bool mobile);
    QHttpServerResponse userApi(const QHttpServerRequest &req);
    QHttpServerResponse following(const QHttpServerRequest &req);
    QHttpServerResponse followWrite(const QHttpServerRequest &req, bool follow);
    QHttpServerResponse moderation(const QHttpServerRequest &req);
    // The own profile: the five fields, and the avatar and banner uploads.
    QHttpServerResponse updateOwn(const QHttpServerRequest &req);
    QHttpServerResponse uploadOwn(const QHttpServerRequest &req, bool avatar);
    const Channel *channelById(qint64 id) const;
    qint64 followers(const QString &channel) const;

    const Catalog &m_catalog;
    std::function<QString(const QHttpServerRequest &)> m_base;
    // Viewer (lower case) to the channels they follow (lower case).
    QHash<QString, QSet<QString>> m_follows;
    struct Upload
    {
        QByteArray type;
        QByteArray bytes;
    };
    // "avatars/<file>" or "banners/<file>" to what was sent.
    QHash<QString, Upload> m_uploads;
    int m_uploadCount = 0;
};
