#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class ApiClient;

// The service's usage figures for the administrator's App insights.
struct AppPresenceStats
{
    qint64 onlineNow = 0;
    qint64 onlineLoggedIn = 0;
    qint64 totalInstalls = 0;
    qint64 installsToday = 0;
    qint64 installs7d = 0;
    qint64 android = 0;
    qint64 androidTv = 0;
    qint64 ios = 0;
    qint64 macos = 0;
    qint64 windows = 0;
    qint64 other = 0;
    std::optional<QString> latestVersion;

    // Throws JsonReader::TypeError for a key of the wrong kind.
    static AppPresenceStats fromJson(const QJsonObject &stats);
};

// Tells the service that this installation runs (the presence heartbeat), under a random device id
// kept in the preferences; reads the usage figures.
class AppPresenceService
{
public:
    explicit AppPresenceService(ApiClient &client);

    // One beat for `userId` (none below 1). Never raises.
    QCoro::Task<> heartbeat(qint64 userId);
    // The stored device id, made (24 random hex digits) when there is none.
    static QString deviceId();
    // The platform every beat and release download names.
    static QString detectPlatform();

    QCoro::Task<AppPresenceStats> fetchStats();

private:
    ApiClient &m_client;
};

// The push registration point. No push client exists on this desktop build, so every call is a
// no-op; they keep their places so that one can be wired in.
class OneSignalPushService
{
public:
    static QCoro::Task<> init() { co_return; }
    static QCoro::Task<> login(qint64 userId);
    static QCoro::Task<> logout();
    static bool ready() { return false; }
};
