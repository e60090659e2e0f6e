/*
 * Turns the app's cached values into text in the preferences store and back. Writers throw
 * CacheWriteError when the store reports failure, while readers treat damaged text as absent.
 * Remembering a profile or a query rewrites its whole list: the stored one is read, the new entry
 * goes first, older entries of the same name are left out and the result is cut to its limit. The
 * stored text is the one shared state, so two calls affect each other only through it.
 */
#include "localcacheservice.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/registry/providers.h"
#include "core/settings/preferencekeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

CacheWriteError::CacheWriteError(const QString &key)
    : std::runtime_error(QStringLiteral("Could not save %1").arg(key).toStdString())
{
}

namespace {

QByteArray compact(const QJsonArray &list) { return QJsonDocument(list).toJson(QJsonDocument::Compact); }

// One JSON value as text (QJsonDocument only writes lists and objects).
QByteArray scalar(const QJsonValue &value)
{
    // The value is wrapped in a list and the two brackets are cut off again: the text abc becomes
    // ["abc"] and then "abc", with quotes and escapes in place.
    const QByteArray list = compact(QJsonArray{value});
    return list.mid(1, list.size() - 2);
}

// An object with its keys in the given order; QJsonObject would sort them.
QByteArray orderedObject(const QList<std::pair<QString, QJsonValue>> &fields)
{
    // Joined by hand to keep the order. The keys pass through scalar as well, which quotes and
    // escapes them.
    QByteArrayList parts;
    for (const auto &[key, value] : fields)
        parts << scalar(key) + ':' + scalar(value);
    return '{' + parts.join(',') + '}';
}

// The user's id is appended to the base key, so accounts on one device do not overwrite each
// other's list.
QString followingKey(qint64 userId)
{
    return PreferenceKeys::followingCache.key() + QString::number(userId);
}

} // namespace

LocalCacheService::LocalCacheService(Preferences *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

LocalCacheService *LocalCacheService::forApp()
{
    return Providers::get<LocalCacheService>();
}

Preferences &LocalCacheService::store() const
{
    return m_store ? *m_store : zvApp().preferences();
}

// Throws when the store answers false; callers that can go on without the cache have to catch it,
// as AuthState does for the signed-in user.
void LocalCacheService::write(const QString &key, const QByteArray &json)
{
    if (!store().setString(key, QString::fromUtf8(json)))
        throw CacheWriteError(key);
}

void LocalCacheService::drop(const QString &key)
{
    if (!store().remove(key))
        throw CacheWriteError(key);
}

// The list stored under `key`, or empty when it is missing, empty or not a JSON list.
QJsonArray LocalCacheService::storedList(const QString &key) const
{
    const QString text = store().getString(key).value_or(QString());
    if (text.isEmpty())
        return {};
    try {
        // Valid JSON of another kind, such as an object, reads as an empty list without a log
        // entry; text that cannot be parsed is logged.
        const QJsonValue value = JsonReader::parse(text.toUtf8());
        return value.isArray() ? value.toArray() : QJsonArray();
    } catch (const JsonReader::FormatError &) {
        ZvLog::swallowed(lcStorage(), "a cached list is damaged");
        return {};
    }
}

qint64 LocalCacheService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void LocalCacheService::saveUserSession(const ZvUser &user)
{
    write(PreferenceKeys::cachedUser.key(), QJsonDocument(user.toCacheJson()).toJson(QJsonDocument::Compact));
}

std::optional<ZvUser> LocalCacheService::loadUserSession() const
{
    const QString text = store().get(PreferenceKeys::cachedUser);
    if (text.isEmpty())
        return std::nullopt;
    try {
        // Building the user is inside the try as well, so an object that parses but makes
        // ZvUser::fromJson throw a standard exception also reads as no session.
        const QJsonValue value = JsonReader::parse(text.toUtf8());
        if (!value.isObject())
            return std::nullopt;
        return ZvUser::fromJson(value.toObject());
    } catch (const std::exception &) {
        // A damaged entry reads as no session; it stays until the next save replaces it.
        ZvLog::swallowed(lcStorage(), "the cached session is damaged");
        return std::nullopt;
    }
}

void LocalCacheService::clearUserSession() { drop(PreferenceKeys::cachedUser.key()); }

// An id of 0 or less, such as the empty user's, writes nothing and raises nothing. Otherwise the
// stored list is replaced whole; an empty `channels` is stored as [].
void LocalCacheService::saveFollowing(qint64 userId, const QList<StreamPreview> &channels)
{
    if (userId <= 0)
        return;
    QJsonArray list;
    for (const StreamPreview &channel : channels)
        list.append(channel.toCacheJson());
    write(followingKey(userId), compact(list));
}

QList<StreamPreview> LocalCacheService::loadFollowing(qint64 userId) const
{
    if (userId <= 0)
        return {};
    QList<StreamPreview> channels;
    for (const QJsonValue &entry : storedList(followingKey(userId))) {
        // An entry that is not an object, or has no username, is skipped by itself and the rest of
        // the list still counts.
        if (!entry.isObject())
            continue;
        try {
            StreamPreview channel = StreamPreview::fromCacheJson(entry.toObject());
            if (!channel.username().isEmpty())
                channels.append(std::move(channel));
        } catch (const std::exception &) {
            ZvLog::swallowed(lcStorage(), "a cached channel is damaged");
            // One entry that throws discards the whole list, including the channels already read,
            // so a caller gets no partial result from damaged data.
            return {};
        }
    }
    return channels;
}

void LocalCacheService::rememberProfile(const QString &username, const std::optional<QString> &displayName,
                                        const std::optional<QString> &avatarUrl, RecentProfileFlags flags)
{
    const QString name = username.trimmed();
    if (name.isEmpty())
        return;
    // Read before the write below replaces the stored text. A damaged list comes back empty, so
    // the new one then starts with this profile alone.
    const QList<ZvUser> older = loadRecentProfiles();

    QByteArrayList entries;
    entries << orderedObject({
        {QStringLiteral("username"), name},
        {QStringLiteral("display_name"), displayName.value_or(name).trimmed()},
        {QStringLiteral("avatar_url"), avatarUrl ? QJsonValue(*avatarUrl) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("id"), flags.userId},
        {QStringLiteral("is_partner"), flags.isPartner},
        {QStringLiteral("is_verified"), flags.isVerified},
        {QStringLiteral("is_live"), flags.isLive},
        {QStringLiteral("at"), now()},
    });
    const QString lower = name.toLower();
    for (const ZvUser &user : older) {
        // The new profile is already counted: with 20 other profiles stored, 19 are kept and the
        // last is dropped. If the profile was itself among the 20, the other 19 all stay.
        if (entries.size() >= recentProfilesLimit)
            break;
        // Names are compared in lower case, so viewing "Anna" replaces a stored "anna" and takes
        // the new spelling.
        if (user.username().toLower() != lower)
            entries << QJsonDocument(user.toCacheJson()).toJson(QJsonDocument::Compact);
    }
    write(PreferenceKeys::recentProfiles.key(), '[' + entries.join(',') + ']');
}

QList<ZvUser> LocalCacheService::loadRecentProfiles() const
{
    QList<ZvUser> users;
    for (const QJsonValue &entry : storedList(PreferenceKeys::recentProfiles.key())) {
        if (!entry.isObject())
            continue;
        // The same rule as for followed channels: an entry without a username is skipped, while
        // one that throws empties the result.
        try {
            ZvUser user = ZvUser::fromJson(entry.toObject());
            if (!user.username().isEmpty())
                users.append(std::move(user));
        } catch (const std::exception &) {
            ZvLog::swallowed(lcStorage(), "a cached user is damaged");
            return {};
        }
    }
    return users;
}

QStringList LocalCacheService::loadSearchRecent() const
{
    return store().get(PreferenceKeys::searchRecent);
}

void LocalCacheService::pushSearchRecent(const QString &query)
{
    const QString trimmed = query.trimmed();
    // Measured after trimming, so " a " counts as one character and is ignored.
    if (trimmed.size() < 2)
        return;
    const QString lower = trimmed.toLower();
    QStringList list{trimmed};
    for (const QString &stored : loadSearchRecent()) {
        if (stored.toLower() != lower)
            list << stored;
    }
    // The cut comes after the new query is put in front: 12 other stored queries make 13, and the
    // last one falls off. Repeating a stored query only moves it to the front.
    if (!store().set(PreferenceKeys::searchRecent, list.mid(0, searchRecentLimit)))
        throw CacheWriteError(PreferenceKeys::searchRecent.key());
}

// Removes every entry equal in any case. The list is written back even when nothing matched, so
// this can throw for an absent query too.
void LocalCacheService::removeSearchRecent(const QString &query)
{
    const QString lower = query.toLower();
    QStringList list = loadSearchRecent();
    list.removeIf([&](const QString &stored) { return stored.toLower() == lower; });
    if (!store().set(PreferenceKeys::searchRecent, list))
        throw CacheWriteError(PreferenceKeys::searchRecent.key());
}

void LocalCacheService::clearSearchRecent() { drop(PreferenceKeys::searchRecent.key()); }
