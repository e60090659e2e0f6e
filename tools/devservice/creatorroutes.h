#pragma once

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class Catalog;
struct Channel;

// The creator studio of the streamer accounts (is_streamer): the mobile API's creator actions
// (dashboard, end live, goal, schedules, stream settings, publishing session) and the site's older
// endpoints the app falls back to (/api/partner.php status, sub_stats, wallet; /api/streams.php
// save_settings; /api/user.php save_stream_goals).
//
// Switch (environment): ZELVANE_DEV_CREATOR_OLDER=1 answers the mobile creator actions but
// `creator_end_live` with {"success": false, "error": "unknown_action"}, as a site without them
// would, so the older roads are taken. Ending a live takes the stream's id, or 0 for the caller's
// live on air. Every action needs a signed-in streamer (else 401 or 403); every write the session's
// anti-forgery token (else 403). State lives in memory and starts anew with every run; ending a live
// ends it on the dashboard only (the directory still lists the channel).
class CreatorRoutes
{
public:
    static CreatorRoutes &shared();

    // The directory: channels, categories, viewer counts.
    void attach(const Catalog *catalog);
    // /api/partner.php
    void install(QHttpServer &server);
    // The mobile API's creator actions (and, with the switch, "me"); none for any other action.
    std::optional<QHttpServerResponse> mobileAction(const QString &action, const QHttpServerRequest &req);
    // /api/streams.php?action=save_settings; none for any other action.
    std::optional<QHttpServerResponse> streamsAction(const QString &action, const QHttpServerRequest &req);
    // /api/user.php?action=save_stream_goals; none for any other action.
    std::optional<QHttpServerResponse> userAction(const QString &action, const QHttpServerRequest &req);

    bool olderOnly() const { return m_olderOnly; }
    void setOlderOnly(bool value) { m_olderOnly = value; }

private:
    struct Studio
    {
        QString title;
        QString description;
        std::optional<qint64> categoryId;
        bool mature18 = false;
        bool ended = false;
        bool goalEnabled = false;
        QString goalTitle;
        qint64 followTarget = 0;
        qint64 subTarget = 0;
        qint64 zeloTarget = 0;
        qint64 balance = 0;
        qint64 totalEarned = 0;
        qint64 totalPaid = 0;
        qint64 subscribers = 0;
        qint64 followers = 0;
        QJsonArray schedules;
    };

    CreatorRoutes();
    // The signed-in streamer's user name, or the refusal to send back.
    std::optional<QString> streamer(const QHttpServerRequest &req, QHttpServerResponse *refusal, bool write);
    Studio &studio(const QString &username);
    const Channel *channelOf(const QString &username) const;
    bool onAir(const QString &username);
    QString categoryName(std::optional<qint64> id) const;
    QJsonArray categoryList() const;

    QHttpServerResponse dashboard(const QString &username);
    QHttpServerResponse endLive(const QString &username, const QJsonObject &body);
    QHttpServerResponse goal(const QString &username, const QJsonObject &body);
    QHttpServerResponse schedule(const QString &username, const QJsonObject &body);
    QHttpServerResponse settings(const QString &username, const QJsonObject &body, bool older);
    QHttpServerResponse publish(const QString &username, const QJsonObject &body);
    QHttpServerResponse partner(const QHttpServerRequest &req);
    QHttpServerResponse olderGoal(const QString &username, const QJsonObject &body);
    // The older "me": the account with its channel's state, as the older site gives it.
    QHttpServerResponse olderMe(const QString &username);

    const Catalog *m_catalog = nullptr;
    QHash<QString, Studio> m_studios; // by user name in lower case
    qint64 m_nextScheduleId = 1;
    bool m_olderOnly = false;
};
