// The stories readers: the feed reply, a user's stories, one story, a comment; and the seen list as
// the preferences hold it (one entry a line of the input).
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "discovery/stories/storiespayload.h"
#include "discovery/stories/storycomment.h"
#include "discovery/stories/storyseencache.h"
#include "fuzzsupport.h"

#include <QTemporaryDir>

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    const QByteArray input = Fuzz::bytes(data, size);
    {
        static QTemporaryDir dir;
        static Preferences prefs(dir.path() + QStringLiteral("/prefs.json"));
        prefs.setStringList(PreferenceKeys::storySeenUsers.key(), QString::fromUtf8(input).split(QLatin1Char('\n')));
        const qint64 now = 1'800'000'000'000;
        StorySeenCache cache(prefs, [now] { return now; });
        cache.load();
        // Only fresh entries of real users are taken.
        for (auto it = cache.entries().cbegin(); it != cache.entries().cend(); ++it)
            if (it.key() < 1 || it.value() <= 0 || now - it.value() >= StorySeenCache::lifetimeMs)
                __builtin_trap();
        cache.persist();
    }
    const auto value = Fuzz::json(input);
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        Fuzz::readerErrorsAllowed([&] {
            const StoriesPayload payload = StoriesPayload::fromJson(o);
            for (const StoryUserFeed &user : payload.feed) {
                user.label();
                // Only stories with a media address are kept.
                for (const StoryItem &story : user.stories)
                    if (story.mediaUrl.isEmpty())
                        __builtin_trap();
            }
        });
        Fuzz::readerErrorsAllowed([&] { StoryUserFeed::fromJson(o); });
        Fuzz::readerErrorsAllowed([&] { StoryItem::fromJson(o); });
        Fuzz::readerErrorsAllowed([&] { StoryComment::fromJson(o).name(); });
    });
    return 0;
}
