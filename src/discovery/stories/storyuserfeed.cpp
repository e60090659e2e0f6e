/*
 * Builds one user's feed from JSON, each story being read by StoryItem::fromJson.
 */
#include "storyuserfeed.h"

#include "core/json/jsonreader.h"

StoryUserFeed StoryUserFeed::fromJson(const QJsonObject &o)
{
    using namespace JsonReader;
    StoryUserFeed feed;
    feed.userId = integer(o, u"user_id");
    feed.username = text(o, u"username");
    feed.displayName = text(o, u"display_name");
    feed.avatarUrl = optText(o, u"avatar_url");
    feed.hasUnseen = o.value(QLatin1String("has_unseen")) == QJsonValue(true);
    // Stories with an empty mediaUrl are dropped, so the list can end up empty; the viewer removes
    // such users.
    feed.stories = readObjects(o.value(QLatin1String("stories")), &StoryItem::fromJson,
                               [](const StoryItem &item) { return !item.mediaUrl.isEmpty(); });
    return feed;
}
