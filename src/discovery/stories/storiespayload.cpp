#include "storiespayload.h"

#include "core/json/jsonreader.h"

#include <QJsonArray>

StoriesPayload StoriesPayload::fromJson(const QJsonObject &o)
{
    StoriesPayload payload;
    const QJsonValue feed = o.value(QLatin1String("feed"));
    if (feed.isArray()) {
        for (const QJsonValue &v : feed.toArray()) {
            if (!v.isObject())
                continue;
            StoryUserFeed user = StoryUserFeed::fromJson(v.toObject());
            if (!user.username.isEmpty() && !user.stories.isEmpty())
                payload.feed.append(std::move(user));
        }
    }
    payload.canPost = o.value(QLatin1String("can_post")) == QJsonValue(true);
    payload.showAdd = o.value(QLatin1String("show_add")) == QJsonValue(true);
    payload.dailyRemaining = JsonReader::integer(o, u"daily_remaining");
    return payload;
}
