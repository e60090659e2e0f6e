/*
 * Turns the feed reply into a payload, leaving out users without a user name or without stories.
 */
#include "storiespayload.h"

#include "core/json/jsonreader.h"

StoriesPayload StoriesPayload::fromJson(const QJsonObject &o)
{
    StoriesPayload payload;
    payload.feed = JsonReader::readObjects(o.value(QLatin1String("feed")), &StoryUserFeed::fromJson,
                                           [](const StoryUserFeed &user) { return !user.username.isEmpty() && !user.stories.isEmpty(); });
    // Only a JSON true sets the flag: a missing key, 1 or "true" leaves it false.
    payload.canPost = o.value(QLatin1String("can_post")) == QJsonValue(true);
    payload.showAdd = o.value(QLatin1String("show_add")) == QJsonValue(true);
    payload.dailyRemaining = JsonReader::integer(o, u"daily_remaining");
    return payload;
}
