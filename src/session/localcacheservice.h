#pragma once

#include "core/values/streampreview.h"
#include "core/values/zvuser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class Preferences;
class QJsonArray;

// A write to the preferences store that did not reach the disk.
class CacheWriteError : public std::runtime_error
{
public:
    explicit CacheWriteError(const QString &key);
};

// What a remembered profile carries besides its names.
struct RecentProfileFlags
{
    qint64 userId = 0;
    bool isPartner = false;
    bool isVerified = false;
    bool isLive = false;
};

// The app's small caches in the preferences store: the signed-in user of the last session, each
// user's followed channels (for use without a connection), the recently viewed profiles and the
// recent search queries. It keeps nothing itself: every call reads or writes the store.
//
// The store answers at once, so these calls are plain functions. Readers never fail (damaged or
// missing entries read as none or empty); writers raise CacheWriteError. The root provides the app's
// (Providers); code made without the app keeps no cache.
class LocalCacheService : public QObject
{
    Q_OBJECT
public:
    // Over `store`; null is the app's preferences, looked up at each use.
    explicit LocalCacheService(Preferences *store, QObject *parent = nullptr);
    // The app's, or null.
    static LocalCacheService *forApp();

    void saveUserSession(const ZvUser &user);
    std::optional<ZvUser> loadUserSession() const;
    void clearUserSession();

    void saveFollowing(qint64 userId, const QList<StreamPreview> &channels);
    QList<StreamPreview> loadFollowing(qint64 userId) const;

    // Puts the profile first (replacing one of the same name in any case); keeps 20.
    void rememberProfile(const QString &username, const std::optional<QString> &displayName,
                         const std::optional<QString> &avatarUrl, RecentProfileFlags flags = {});
    QList<ZvUser> loadRecentProfiles() const;

    QStringList loadSearchRecent() const;
    // Puts the query first (replacing one equal in any case); keeps 12; under 2 characters is ignored.
    void pushSearchRecent(const QString &query);
    void removeSearchRecent(const QString &query);
    void clearSearchRecent();

    static constexpr int recentProfilesLimit = 20;
    static constexpr int searchRecentLimit = 12;

    // Milliseconds since the epoch for the `at` of a remembered profile. Tests set their own; an
    // empty function restores the wall clock.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    qint64 now() const;
    Preferences &store() const;
    void write(const QString &key, const QByteArray &json);
    void drop(const QString &key);
    QJsonArray storedList(const QString &key) const;

    Preferences *m_store;
    Clock m_clock;
};
