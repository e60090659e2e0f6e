/*
 * Builds clip and comment values from the JSON of the clips endpoint, and derives changed copies
 * and a share address from a clip. Parsing fills a plain set of fields first and wraps it last, so
 * a clip is complete from the moment it exists. A value of the wrong kind throws out of the
 * parsing, and nothing here catches it.
 */
#include "clipitem.h"

#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/webaddress.h"

namespace {

// A text that is none when absent or empty after trimming.
std::optional<QString> nonEmpty(const QJsonObject &o, QStringView key)
{
    std::optional<QString> value = JsonReader::optText(o, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

ClipItem ClipItem::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    Fields f;
    f.id = integer(json, u"id");
    f.title = text(json, u"title");
    f.playbackUrl = text(json, u"playback_url");
    f.thumbnailUrl = text(json, u"thumbnail_url");
    f.channelUsername = text(json, u"channel_username");
    // Has to come after the username is read, because a clip with an absent or blank display name
    // is shown under its username.
    f.channelDisplayName = nonEmpty(json, u"channel_display_name").value_or(f.channelUsername);
    if (const std::optional<QString> avatar = nonEmpty(json, u"channel_avatar")) {
        const QString address = WebAddress::upload(*avatar, QStringLiteral("avatars"));
        // An address that upload() answers with an empty text leaves the avatar unset, so QML
        // reads it just like a missing one.
        if (!address.isEmpty())
            f.channelAvatar = address;
    }
    f.viewCount = integer(json, u"view_count");
    f.duration = integer(json, u"duration");
    f.likeCount = integer(json, u"like_count");
    f.commentCount = integer(json, u"comment_count");
    // Only a JSON true counts: 1, "true" and a missing key all read as not liked, without an
    // error.
    f.liked = json.value(QLatin1String("liked")) == QJsonValue(true);
    return ClipItem(std::move(f));
}

ClipItem ClipItem::copyWith(const Changes &changes) const
{
    // Only changes that hold a value apply, so 0 and false are real changes. A likeCount of 5 on a
    // clip with 4 likes and 2 comments gives 5 and 2.
    Fields copy = f;
    if (changes.commentCount)
        copy.commentCount = *changes.commentCount;
    if (changes.likeCount)
        copy.likeCount = *changes.likeCount;
    if (changes.liked)
        copy.liked = *changes.liked;
    return ClipItem(std::move(copy));
}

QString ClipItem::shareUrl() const
{
    return AppConfig::siteUrl() + QStringLiteral("/clip/") + QString::number(f.id);
}

bool ClipItem::operator==(const ClipItem &o) const
{
    // A new field in Fields has to be compared here too, or two clips that differ only in it would
    // count as equal.
    return f.id == o.f.id && f.title == o.f.title && f.playbackUrl == o.f.playbackUrl
        && f.thumbnailUrl == o.f.thumbnailUrl && f.channelUsername == o.f.channelUsername
        && f.channelDisplayName == o.f.channelDisplayName && f.channelAvatar == o.f.channelAvatar
        && f.viewCount == o.f.viewCount && f.duration == o.f.duration && f.likeCount == o.f.likeCount
        && f.commentCount == o.f.commentCount && f.liked == o.f.liked;
}

ClipComment ClipComment::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    // Read for their kind only: a comment of the wrong shape fails the whole list.
    optInt(json, u"id");
    optInt(json, u"user_id");
    const QString username = text(json, u"username");
    const std::optional<QString> shown = nonEmpty(json, u"display_name");
    std::optional<QString> avatar = JsonReader::optText(json, u"avatar_url");
    if (avatar && avatar->isEmpty())
        avatar.reset();
    return ClipComment(shown.value_or(username), text(json, u"message"), std::move(avatar));
}
