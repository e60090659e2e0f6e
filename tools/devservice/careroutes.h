#pragma once

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSet>
#include <optional>

class Catalog;

// The app-care side of the dev service: the presence heartbeat, the live toasts of followed channels
// with their read marks, the latest release with its publishing, the administrator's statistics and
// whether a sample account's own channel is live.
//
// Switches (environment): ZELVANE_DEV_TOAST_SECONDS, how often a sample channel goes live (default 60;
// 5 for every few seconds); ZELVANE_DEV_FORCED_UPDATE=1 makes the sample release a forced one;
// ZELVANE_DEV_SELF_LIVE=0 takes the streamer accounts (sara_dev, admin_dev) off the air;
// ZELVANE_DEV_RELEASE_CODE sets the sample release's build (default 39, one above the app's 38).
class CareRoutes
{
public:
    explicit CareRoutes(const Catalog &catalog);

    void install(QHttpServer &server);
    // The mobile API's app-care actions; none for any other action.
    std::optional<QHttpServerResponse> mobileAction(const QString &action, const QHttpServerRequest &req);
    // The mobile "stream" answer for a sample account's own channel; none for other names.
    std::optional<QHttpServerResponse> ownChannel(const QString &username) const;

private:
    QHttpServerResponse notifications(const QHttpServerRequest &req);
    QJsonObject release() const;

    const Catalog &m_catalog;
    qint64 m_startMs = 0;
    int m_toastSeconds = 60;
    bool m_toastsOff = false; // ZELVANE_DEV_TOAST_SECONDS=0: no channel goes live
    bool m_selfLive = true;
    QJsonObject m_published; // a release the administrator published; empty for the sample one
    QHash<QString, QSet<qint64>> m_read; // user name -> toast ids marked read
    QHash<QString, QJsonObject> m_beats; // device id -> last beat
};
