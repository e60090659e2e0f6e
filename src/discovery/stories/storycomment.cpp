/*
 * Reads a comment from the service's JSON and picks the name to show for it.
 */
#include "storycomment.h"

#include "core/json/jsonreader.h"

StoryComment StoryComment::fromJson(const QJsonObject &o)
{
    using namespace JsonReader;
    // The results are dropped on purpose; the reads only reject ids of the wrong kind.
    for (const QStringView key : {u"id", u"story_id", u"user_id", u"parent_id"})
        optInt(o, key);
    StoryComment comment;
    comment.message = text(o, u"message");
    comment.username = text(o, u"username");
    comment.displayName = text(o, u"display_name");
    comment.avatarUrl = optText(o, u"avatar_url");
    return comment;
}

QString StoryComment::name() const
{
    const QString shown = displayName.trimmed();
    return shown.isEmpty() ? username : shown;
}
