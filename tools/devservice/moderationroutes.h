#pragma once

#include <QDateTime>
#include <QHash>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class Catalog;
class QHttpServerRequest;

// /api/moderation.php: who may moderate which chat (the channel's owner, the site's administrators
// and the moderators named here), the moderation actions on the chat store (bans, time-outs, site
// bans, deleting and pinning lines, each pushed to the chat's sockets), the chat settings that gate
// sending, recent bans, and the stream's title and category. State lives in memory.
class ModerationRoutes
{
public:
    static ModerationRoutes &shared();

    // The directory whose titles and categories the tools change; the chat store's send and bots
    // are gated from now on.
    void attach(Catalog *catalog);
    // `following(viewer user name, user id)`: whether the viewer follows that user's channel;
    // `followers(user name)`: that user's follower count, the one their profile gives.
    QHttpServerResponse handle(const QHttpServerRequest &req, const std::function<bool(const QString &, qint64)> &following,
                               const std::function<qint64(const QString &)> &followers);

    // Why a user may not write in a channel's chat now, in both languages; none when they may.
    std::optional<QString> refusal(qint64 channelId, qint64 userId, bool follows) const;
    // A chat line of `viewer` that is a command ("/ban name", "/time name 5", "/title …", "/chatoff"…):
    // carried out under the same rights as the tools' actions, or refused; none for any other line.
    std::optional<QHttpServerResponse> command(const QJsonObject &viewer, qint64 channelId, const QString &line);

private:
    struct Settings
    {
        bool locked = false;
        bool subOnly = false;
        std::optional<qint64> followOnlyMinutes;
    };
    struct Ban
    {
        qint64 userId = 0;
        QString username;
    };
    QString roleOf(const QJsonObject &viewer, qint64 channelId) const;
    // A write of the tools (the body's "channel_id", "user_id" and the action's own fields) by a
    // signed-in viewer whose token was checked.
    QHttpServerResponse write(const QString &action, const QJsonObject &viewer, const QJsonObject &body);
    // A user by their exact name (any case, with or without "@"); 0 for nobody.
    qint64 userNamed(const QString &name) const;
    QJsonObject userOf(qint64 userId) const;
    bool banned(qint64 channelId, qint64 userId) const;

    Catalog *m_catalog = nullptr;
    // Channel to its moderators' user ids.
    QHash<qint64, QSet<qint64>> m_moderators;
    QHash<qint64, QSet<qint64>> m_vips;
    QHash<qint64, QList<Ban>> m_bans; // newest first
    QHash<qint64, QHash<qint64, QDateTime>> m_timeouts;
    QSet<qint64> m_siteBans;
    QHash<qint64, Settings> m_settings;
};
