/*
 * Keeps, per user, the time their stories were last watched, and uses it to overrule the unseen
 * flag in a payload. load fills m_seen from the preferences and apply reads it. markSeen changes
 * only memory, so persist must follow for a mark to outlast the app.
 */
#include "storyseencache.h"

#include "core/settings/preferencekeys.h"

StorySeenCache::StorySeenCache(Preferences &store, Clock clock)
    : m_store(&store)
    , m_clock(std::move(clock))
{
}

void StorySeenCache::load()
{
    m_seen.clear();
    const QStringList stored = m_store->get(PreferenceKeys::storySeenUsers);
    const qint64 now = m_clock();
    for (const QString &entry : stored) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        // A part that is not a number reads as 0, which no entry may hold.
        const qint64 user = parts[0].toLongLong();
        const qint64 at = parts[1].toLongLong();
        // With a lifetime of 180000 ms, an entry 179999 ms old is kept and one 180000 ms old is
        // not.
        if (user >= 1 && at > 0 && now - at < lifetimeMs)
            m_seen.insert(user, at);
    }
}

void StorySeenCache::persist() const
{
    const qint64 now = m_clock();
    QStringList out;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
        if (now - it.value() < lifetimeMs)
            out << QString::number(it.key()) + QLatin1Char(':') + QString::number(it.value());
    }
    m_store->set(PreferenceKeys::storySeenUsers, out);
}

void StorySeenCache::markSeen(qint64 userId)
{
    m_seen.insert(userId, m_clock());
}

StoriesPayload StorySeenCache::apply(const StoriesPayload &payload, qint64 ownUserId)
{
    const qint64 now = m_clock();
    // Works on a copy, so the caller's payload keeps the flags as they came.
    StoriesPayload out = payload;
    for (StoryUserFeed &user : out.feed) {
        // An own id below 1 exempts nobody.
        if (ownUserId >= 1 && user.userId == ownUserId)
            continue;
        const auto it = m_seen.constFind(user.userId);
        if (it == m_seen.cend())
            continue;
        if (now - it.value() <= lifetimeMs)
            user.hasUnseen = false;
        else if (user.hasUnseen)
            m_seen.remove(user.userId);
    }
    return out;
}
