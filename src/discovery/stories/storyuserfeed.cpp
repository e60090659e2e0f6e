#include "storyuserfeed.h"

#include "core/json/jsonreader.h"

#include <QJsonArray>

StoryUserFeed StoryUserFeed::fromJson(const QJsonObject &o)
{
    using namespace JsonReader;
    StoryUserFeed feed;
    feed.userId = integer(o, u"user_id");
    feed.username = text(o, u"username");
    feed.displayName = text(o, u"display_name");
    feed.avatarUrl = optText(o, u"avatar_url");
    feed.hasUnseen = o.value(QLatin1String("has_unseen")) == QJsonValue(true);
    const QJsonValue stories = o.value(QLatin1String("stories"));
    if (stories.isArray()) {
        for (const QJsonValue &v : stories.toArray()) {
            if (!v.isObject())
                continue;
            StoryItem item = StoryItem::fromJson(v.toObject());
            if (!item.mediaUrl.isEmpty())
                feed.stories.append(std::move(item));
        }
    }
    return feed;
}
