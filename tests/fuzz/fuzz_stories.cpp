// The stories readers: the feed (users with their stories), one user's feed, a story, a comment.
#include "discovery/stories/storiespayload.h"
#include "discovery/stories/storycomment.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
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
