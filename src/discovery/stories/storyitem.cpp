/*
 * Reads one story from its JSON object and makes copies with a changed like state.
 */
#include "storyitem.h"

#include "core/json/jsonreader.h"

StoryItem StoryItem::fromJson(const QJsonObject &o)
{
    using namespace JsonReader;
    StoryItem item;
    item.id = integer(o, u"id");
    item.mediaType = optString(o, u"media_type").value_or(QStringLiteral("image"));
    item.mediaUrl = text(o, u"media_url");
    item.thumbUrl = optText(o, u"thumb_url");
    const QJsonValue created = o.value(QLatin1String("created_at"));
    // An absent time leaves createdAt unset instead of failing the read.
    if (!absent(created))
        item.createdAt = textForm(created);
    item.viewCount = integer(o, u"view_count");
    item.likeCount = integer(o, u"like_count");
    // Only a JSON true counts here; a missing key, 1 or "true" gives false without an error.
    item.liked = o.value(QLatin1String("liked")) == QJsonValue(true);
    item.seen = o.value(QLatin1String("seen")) == QJsonValue(true);
    return item;
}

StoryItem StoryItem::copyWith(qint64 newLikeCount, bool newLiked) const
{
    StoryItem copy = *this;
    copy.likeCount = newLikeCount;
    copy.liked = newLiked;
    return copy;
}
