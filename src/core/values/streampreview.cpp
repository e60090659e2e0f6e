/*
 * Builds channel and stream cards from three JSON shapes (an explore card, a cached entry, a
 * stream reply) and writes them back out for the cache. Each reader fills a Fields from the keys
 * its source uses, settles missing values with defaults of its own, and moves the result into the
 * constructor, after which the value no longer changes. The defaults and flag rules differ between
 * readers on purpose of their source, so a change to one does not carry over to the others. The
 * cache writer and the cache reader share key names and have to be changed together.
 */
#include "streampreview.h"

#include "core/net/webaddress.h"
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/text/outsidetext.h"

using namespace JsonReader;

namespace {

// Cards are stricter than user records: only the boolean true and the number 1 count, not "1".
bool cardFlag(const QJsonObject &o, QStringView key)
{
    // A missing key gives an undefined value, which is neither boolean nor number, so the flag
    // reads as false.
    const QJsonValue v = o.value(key);
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0);
}

// Either sign is enough: the flag itself, or a status that is exactly "approved", compared with
// regard to case.
bool approvedPartner(const QJsonObject &o)
{
    return cardFlag(o, u"is_partner") || textForm(o.value(QLatin1String("partner_status"))) == QLatin1String("approved");
}

// The text of `key` when it is present and not blank.
std::optional<QString> nonBlank(const QJsonObject &o, QStringView key)
{
    auto text = optText(o, key);
    // Empty text becomes none so that orElse and value_or move on to the next key or the default.
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// `second` is a callable run only when `first` is none, so the fallback key is not read at all
// otherwise. Presence decides, not the value: a count of 0 is kept.
template<typename T>
std::optional<T> orElse(std::optional<T> first, auto &&second)
{
    return first ? first : second();
}

// A shown text kept as sent, but for the direction controls that would turn it (or what follows it)
// around.
std::optional<QString> shownAsSent(const QJsonObject &o, QStringView key)
{
    auto text = optString(o, key);
    if (text)
        *text = OutsideText::neutralised(*text);
    return text;
}

// A bad address is dropped by itself; the rest of the card is still read.
std::optional<QString> webAddressOrNone(std::optional<QString> address)
{
    if (address && !WebAddress::isWebAddress(*address))
        return std::nullopt;
    return address;
}

// None is written as an explicit null, which keeps the key in the object and keeps none apart from
// an empty text.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

StreamPreview::StreamPreview(Fields fields)
    : f(std::move(fields))
{
}

StreamPreview StreamPreview::fromExploreCard(const QJsonObject &card)
{
    Fields p;
    p.username = optText(card, u"username").value_or(QString());
    p.title = nonBlank(card, u"title").value_or(QStringLiteral("Live Stream"));
    // With category "" and category_name "Chess" the card gets "Chess"; with neither, "Live".
    p.category = orElse(nonBlank(card, u"category"), [&] { return nonBlank(card, u"category_name"); })
                     .value_or(QStringLiteral("Live"));
    p.viewerCount = orElse(optInt(card, u"viewers"), [&] { return optInt(card, u"viewer_count"); }).value_or(0);
    p.displayName = optText(card, u"display_name");
    p.thumbnailUrl = optText(card, u"thumbnail");
    p.avatarUrl = orElse(optText(card, u"avatar"), [&] { return optText(card, u"avatar_url"); });
    p.categoryImageUrl =
        orElse(optText(card, u"category_image_url"), [&] { return optText(card, u"category_image"); });
    // A playlist the player could not safely open counts as none.
    p.hlsUrl = webAddressOrNone(nonBlank(card, u"hls_url"));

    // Anything but an object under `platforms` leaves `zelo` undefined, so the checks below need
    // no case of their own for it.
    const QJsonValue platforms = card.value(QLatin1String("platforms"));
    const QJsonValue zelo = platforms.isObject() ? platforms.toObject().value(QLatin1String("zelo"))
                                                 : QJsonValue(QJsonValue::Undefined);
    // The card's own address wins; the one inside the zelo entry is only a fallback.
    p.watchUrl = nonBlank(card, u"watch_url");
    if (!p.watchUrl && zelo.isObject())
        p.watchUrl = nonBlank(zelo.toObject(), u"url");

    // No key is consulted: a card from this source counts as live.
    p.isLive = true;
    const QJsonValue zelvane = card.value(QLatin1String("is_zelvane"));
    // A zelo entry marks the card whatever its kind. The flag has to be the boolean true here; the
    // number 1, which cardFlag accepts, does not count.
    p.isZelvane = !absent(zelo) || (zelvane.isBool() && zelvane.toBool());
    // 0 stands for an unknown id, here and for the user id.
    p.streamId = orElse(optInt(card, u"stream_id"), [&] { return optInt(card, u"live_stream_id"); }).value_or(0);
    p.userId = orElse(optInt(card, u"user_id"), [&] { return optInt(card, u"id"); }).value_or(0);
    p.isVerified = cardFlag(card, u"is_verified") || cardFlag(card, u"site_verified_streamer");
    p.isPartner = approvedPartner(card);
    p.isStreamer = cardFlag(card, u"is_streamer");
    return StreamPreview(std::move(p));
}

// Reads what toCacheJson writes, and also accepts thumbnail_url, avatar and id as second names. An
// entry without a title or category reads as "Offline" and "Following", and one without is_live as
// not live.
StreamPreview StreamPreview::fromCacheJson(const QJsonObject &entry)
{
    Fields p;
    p.username = optText(entry, u"username").value_or(QString());
    p.title = optText(entry, u"title").value_or(QStringLiteral("Offline"));
    p.category = optText(entry, u"category").value_or(QStringLiteral("Following"));
    p.viewerCount = optInt(entry, u"viewer_count").value_or(0);
    p.displayName = optText(entry, u"display_name");
    p.thumbnailUrl = orElse(optText(entry, u"thumbnail"), [&] { return optText(entry, u"thumbnail_url"); });
    p.avatarUrl = orElse(optText(entry, u"avatar_url"), [&] { return optText(entry, u"avatar"); });
    p.categoryImageUrl = optText(entry, u"category_image_url");
    p.hlsUrl = optText(entry, u"hls_url");
    p.watchUrl = optText(entry, u"watch_url");
    p.isLive = cardFlag(entry, u"is_live");
    const QJsonValue zelvane = entry.value(QLatin1String("is_zelvane"));
    // Only the boolean false clears this flag; a missing key, null or the number 0 leaves it true.
    p.isZelvane = !(zelvane.isBool() && !zelvane.toBool());
    p.streamId = optInt(entry, u"stream_id").value_or(0);
    p.userId = orElse(optInt(entry, u"user_id"), [&] { return optInt(entry, u"id"); }).value_or(0);
    // The plain flags suffice from here on: the other signs of verification and partnership were
    // already folded into them before the entry was written.
    p.isVerified = cardFlag(entry, u"is_verified");
    p.isPartner = cardFlag(entry, u"is_partner");
    p.isStreamer = cardFlag(entry, u"is_streamer");
    return StreamPreview(std::move(p));
}

StreamPreview StreamPreview::fromStreamReply(const QJsonObject &reply, const QString &username,
                                             const std::optional<QString> &hlsUrl)
{
    const QJsonValue sv = reply.value(QLatin1String("stream"));
    const QJsonValue uv = reply.value(QLatin1String("user"));
    // A part that is missing or not an object is replaced by an empty one, so its fields fall to
    // their defaults (title "Live Stream", 0 viewers, id 0).
    const QJsonObject s = sv.isObject() ? sv.toObject() : QJsonObject();
    const bool hasUser = uv.isObject();
    const QJsonObject u = hasUser ? uv.toObject() : QJsonObject();

    Fields p;
    p.username = username;
    p.title = nonBlank(s, u"title").value_or(QStringLiteral("Live Stream"));
    p.category = shownAsSent(s, u"category_name").value_or(QStringLiteral("Live"));
    p.viewerCount = optInt(s, u"viewer_count").value_or(0);
    p.displayName = shownAsSent(u, u"display_name");
    p.thumbnailUrl = optString(s, u"thumbnail");
    p.avatarUrl = orElse(optString(u, u"avatar_url"), [&] { return optString(u, u"avatar"); });
    p.categoryImageUrl =
        orElse(optText(reply, u"category_image_url"), [&] { return optText(s, u"category_image_url"); });
    p.hlsUrl = hlsUrl && !hlsUrl->isEmpty() ? hlsUrl : std::nullopt;
    p.watchUrl = optString(reply, u"watch_url");
    // Without an address in the reply, one is made from the requested user name, so watchUrl is
    // set either way.
    if (!p.watchUrl)
        p.watchUrl = AppConfig::liveUrl(username);
    // Strictly the boolean true; a missing key or the number 1 means not live.
    const QJsonValue live = reply.value(QLatin1String("is_live"));
    p.isLive = live.isBool() && live.toBool();
    p.isZelvane = true;
    p.streamId = optInt(s, u"id").value_or(0);
    p.userId = optInt(u, u"id").value_or(0);
    p.isVerified = hasUser && (cardFlag(u, u"is_verified") || cardFlag(u, u"site_verified_streamer"));
    p.isPartner = hasUser && approvedPartner(u);
    p.isStreamer = hasUser && cardFlag(u, u"is_streamer");
    return StreamPreview(std::move(p));
}

// Defaults chosen by a reader are stored like real values: a card that fell back to "Live Stream"
// comes back with that title, not with "Offline".
QJsonObject StreamPreview::toCacheJson() const
{
    return QJsonObject{
        {QStringLiteral("username"), f.username},
        {QStringLiteral("display_name"), orNull(f.displayName)},
        {QStringLiteral("title"), f.title},
        {QStringLiteral("category"), f.category},
        {QStringLiteral("viewer_count"), f.viewerCount},
        {QStringLiteral("thumbnail"), orNull(f.thumbnailUrl)},
        {QStringLiteral("avatar_url"), orNull(f.avatarUrl)},
        {QStringLiteral("category_image_url"), orNull(f.categoryImageUrl)},
        {QStringLiteral("hls_url"), orNull(f.hlsUrl)},
        {QStringLiteral("watch_url"), orNull(f.watchUrl)},
        {QStringLiteral("is_live"), f.isLive},
        {QStringLiteral("is_zelvane"), f.isZelvane},
        {QStringLiteral("stream_id"), f.streamId},
        {QStringLiteral("user_id"), f.userId},
        {QStringLiteral("is_verified"), f.isVerified},
        {QStringLiteral("is_partner"), f.isPartner},
        {QStringLiteral("is_streamer"), f.isStreamer},
    };
}

StreamPreview StreamPreview::copyWith(const Changes &c) const
{
    Fields p = f;
    // Tests whether a change was given, not its value, so isPartner = false or viewerCount = 0
    // does replace the old one. It serves plain and optional fields alike.
    auto keepOr = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    // A new member of Changes needs its line here, or it is silently ignored.
    keepOr(p.avatarUrl, c.avatarUrl);
    keepOr(p.category, c.category);
    keepOr(p.categoryImageUrl, c.categoryImageUrl);
    keepOr(p.displayName, c.displayName);
    keepOr(p.isPartner, c.isPartner);
    keepOr(p.isVerified, c.isVerified);
    keepOr(p.thumbnailUrl, c.thumbnailUrl);
    keepOr(p.title, c.title);
    keepOr(p.userId, c.userId);
    keepOr(p.viewerCount, c.viewerCount);
    return StreamPreview(std::move(p));
}

// "  Ana " gives "Ana"; a display name that is none or only spaces gives the user name, untrimmed.
QString StreamPreview::name() const
{
    const QString display = f.displayName.value_or(QString()).trimmed();
    return display.isEmpty() ? f.username : display;
}

// " Ana " and "ana" both give "ana". Both sides of a comparison have to pass through here; spaces
// inside the name stay.
QString StreamPreview::channelKey(const QString &username)
{
    return username.trimmed().toLower();
}
