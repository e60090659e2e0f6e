#pragma once

#include "catalog.h"

#include <QDate>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

// The daily prize wheel at /api/wheel.php: each signed-in account's watch time of the day (from the
// app's watch ticks), one spin a day once enough was watched, the claim of a sub prize for a channel,
// and the recent winners by day, week and month (a seeded list, and every spin of this run).
//
// Switches (environment): ZELVANE_DEV_WHEEL_SECONDS=N is the watch time a spin needs (3600 by
// default; 1 lets one tick open it); ZELVANE_DEV_WHEEL_PRIZE=I makes every spin win prize I (0-7)
// instead of one at random.
// State lives in memory and starts anew with every run.
class WheelRoutes
{
public:
    // `base` gives the site's own address for a request (some winners' pictures are named under it).
    WheelRoutes(const Catalog &catalog, std::function<QString(const QHttpServerRequest &)> base);

    void install(QHttpServer &server);

    struct Prize
    {
        QString key;
        QString label;
        // A subscription to a streamer the winner names afterwards.
        bool sub = false;
    };
    static const QList<Prize> &prizes();

private:
    struct Day
    {
        qint64 watchSeconds = 0;
        std::optional<int> prize; // today's, once spun
        QString streamer; // named with the spin or the claim
        bool pendingSub = false;
    };
    struct Win
    {
        QString user;
        QString avatar; // a bare file name, a full address, "@base" and the site's path, or nothing
        int prize = 0;
        QDateTime at;
    };

    QHttpServerResponse handle(const QHttpServerRequest &req);
    QJsonObject status(const QString &username);
    QHttpServerResponse winners(const QHttpServerRequest &req);
    Day &today(const QString &username);
    void seedWinners();

    const Catalog &m_catalog;
    std::function<QString(const QHttpServerRequest &)> m_base;
    qint64 m_required = 3600;
    std::optional<int> m_forcedPrize;
    QDate m_date;
    QHash<QString, Day> m_days; // today's, by user name in lower case
    QList<Win> m_wins; // newest first
};
