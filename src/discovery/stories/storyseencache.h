#pragma once

#include "storiespayload.h"

#include <QHash>
#include <functional>

class Preferences;

// Users whose stories were just watched, with the time the viewer closed. The service's unseen flag
// lags behind; for three minutes after that time a user's ring stays grey whatever it says. Kept in
// the device's preferences (not the account's) so that it survives a restart.
class StorySeenCache
{
public:
    // Milliseconds since the epoch, on the local clock.
    using Clock = std::function<qint64()>;

    StorySeenCache(Preferences &store, Clock clock);

    static constexpr qint64 lifetimeMs = 180000;

    // Replaces what is held by the stored entries that are still fresh; a damaged entry is skipped.
    void load();
    // Writes the fresh entries, whole; a failure is ignored.
    void persist() const;
    // Records `userId` as seen now.
    void markSeen(qint64 userId);
    // The payload with recently seen users shown as seen. The signed-in user's own entry is left
    // alone; an entry that has expired while the service still says unseen is dropped.
    StoriesPayload apply(const StoriesPayload &payload, qint64 ownUserId);

    const QHash<qint64, qint64> &entries() const { return m_seen; }

private:
    Preferences *m_store;
    Clock m_clock;
    QHash<qint64, qint64> m_seen;
};
