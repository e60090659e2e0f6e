#pragma once

#include <QDateTime>
#include <QJsonArray>

#include <QHash>
#include <QHttpServerResponse>
#include <QList>
#include <QString>
#include <optional>

class Catalog;
class QHttpServerRequest;
struct Channel;

// Streamer subscriptions at /api/subscriptions.php: what each channel offers (`tiers`), a payment
// request for one tier and duration (`request`, paid on the wallet's gateway) and the viewer's
// `status`. Pay makes the viewer a subscriber at that tier; the channel's owner subscribes to their
// own channel without paying (`owner_free`). Also the badge pictures under /uploads/sub_badges/.
//
// Subscriptions live in memory and start anew with every run; the first sample account starts
// subscribed to channel 103 at tier 2.
class SubscriptionRoutes
{
public:
    static SubscriptionRoutes &shared();

    void attach(const Catalog *catalog);
    // `tiers`, `request` and `status`; none for another action.
    std::optional<QHttpServerResponse> handle(const QString &action, const QHttpServerRequest &req);
    // The channels (user ids) the account subscribed to during this run, for its emoji packs.
    QList<qint64> subscribedChannels(const QString &username) const;
    // The account's subscriptions as the list of `my_subs` writes them: the channel's name, user name
    // and picture, the tier, the months and when it ends.
    QJsonArray rowsOf(const QString &username) const;
    // "/uploads/sub_badges/<file>": a badge drawn on first request.
    QHttpServerResponse badge(const QString &file);

private:
    SubscriptionRoutes();

    QHttpServerResponse tiers(const QHttpServerRequest &req) const;
    QHttpServerResponse request(const QHttpServerRequest &req);
    QHttpServerResponse status(const QHttpServerRequest &req) const;
    const Channel *channelById(qint64 id) const;

    struct Held
    {
        int tier = 0;
        int months = 0;
        QDateTime until;
    };
    // A subscription bought (or renewed) for `months`: on top of what is left at the same tier.
    void hold(const QString &key, qint64 channelId, int tier, int months);

    const Catalog *m_catalog = nullptr;
    // By user name in lower case: channel id to the subscription held.
    QHash<QString, QHash<qint64, Held>> m_subs;
    QHash<QString, QByteArray> m_badges;
};
