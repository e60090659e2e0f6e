/*
 * Turns a JSON object into an immutable user value and back. fromJson accepts several spellings of
 * some fields, derives the partner, verified and streamer flags from one another, and hands a
 * filled Details to the constructor. toCacheJson writes keys that the same reader understands, so
 * a cached user and a service reply take one path. The list from networks() fixes which links are
 * read and the order in which they are stored, cached and shown.
 */
#include "zvuser.h"

#include "core/json/jsonreader.h"
#include "core/net/webaddress.h"

#include <QVariantMap>

namespace {

using JsonReader::absent;

// Pictures may come as a bare file name under the site's uploads, or as a full address.
std::optional<QString> media(const QJsonValue &value, QLatin1String folder)
{
    // An absent value, a blank text and a text that WebAddress::upload has no address for all end
    // as none, so a picture that is set is never an empty string.
    if (absent(value))
        return std::nullopt;
    const QString text = JsonReader::textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString address = WebAddress::upload(text, folder);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// The first of `keys` that is present and not null.
QJsonValue firstPresent(const QJsonObject &json, std::initializer_list<QLatin1String> keys)
{
    // The order of the keys is their priority. An empty string still counts as present and ends
    // the search: "avatar_url": "" beside "avatar": "a.png" gives "", which media then turns into
    // none.
    for (const QLatin1String key : keys) {
        const QJsonValue v = json.value(key);
        if (!absent(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// None becomes an explicit null, so the cached object has the key whether or not the text is set.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

const QStringList &ZvUser::networks()
{
    // Built on the first call and shared by later ones. A name added here makes fromJson look for
    // the matching social_ key as well.
    static const QStringList list{
        QStringLiteral("instagram"),
        QStringLiteral("youtube"),
        QStringLiteral("tiktok"),
        QStringLiteral("twitter"),
        QStringLiteral("telegram"),
        QStringLiteral("discord"),
        QStringLiteral("twitch"),
        QStringLiteral("kick"),
        QStringLiteral("spotify"),
    };
    return list;
}

ZvUser::ZvUser(qint64 id, QString username, QString displayName)
    : ZvUser(id, std::move(username), std::move(displayName), Details())
{
}

ZvUser::ZvUser(qint64 id, QString username, QString displayName, Details details)
    : m_id(id)
    , m_username(std::move(username))
    , m_displayName(std::move(displayName))
    , m_d(std::move(details))
{
}

ZvUser ZvUser::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    Details d;
    // Walking the list and not the JSON object gives the links a fixed order, since QJsonObject
    // keeps its keys sorted. The key is the prefix and the name: "youtube" is read from
    // social_youtube.
    for (const QString &network : networks()) {
        const QString link = optText(json, QStringLiteral("social_") + network).value_or(QString());
        if (!link.isEmpty())
            d.socials.append({network, link});
    }
    // Partner has to be settled first, because verified takes it in and streamer, further down,
    // takes in both. A partner_status of "approved" alone therefore sets all three flags.
    d.isPartner = flag(json, u"is_partner")
        || textForm(json.value(QLatin1String("partner_status"))) == QLatin1String("approved");
    d.isVerified = flag(json, u"is_verified") || flag(json, u"site_verified_streamer") || d.isPartner;

    const qint64 id = optInt(json, u"id").value_or(0);
    const std::optional<QString> username = optText(json, u"username");
    std::optional<QString> displayName = optText(json, u"display_name");
    // Falls back only when there is no display name at all; with no username either, both end as
    // empty texts.
    if (!displayName)
        displayName = username;

    d.avatarUrl = media(firstPresent(json, {QLatin1String("avatar_url"), QLatin1String("avatar")}),
                        QLatin1String("avatars"));
    d.bannerUrl = media(firstPresent(json, {QLatin1String("banner_url"), QLatin1String("banner"), QLatin1String("offline_banner")}),
                        QLatin1String("banners"));
    d.email = optText(json, u"email");
    d.phone = optText(json, u"phone");
    d.bio = optText(json, u"bio");
    d.donateLink = optText(json, u"donate_link");
    d.streamDescription = optText(json, u"stream_description");
    d.isAdmin = flag(json, u"is_admin");
    d.showAdminBadge = flag(json, u"show_admin_badge");
    d.followerCount = optInt(json, u"follower_count").value_or(0);
    d.totalViews = optInt(json, u"total_views").value_or(0);
    d.isLive = flag(json, u"is_live");
    d.isStreamer = flag(json, u"is_streamer") || flag(json, u"site_verified_streamer") || d.isPartner || d.isVerified;
    d.isFollowing = flag(json, u"is_following");
    d.subEnabled = flag(json, u"sub_enabled");
    const QJsonValue created = json.value(QLatin1String("created_at"));
    if (!absent(created))
        d.createdAt = textForm(created);

    return ZvUser(id, username.value_or(QString()), displayName.value_or(QString()), std::move(d));
}

QJsonObject ZvUser::toCacheJson() const
{
    // The derived flags are stored as they stand. For a user that came from fromJson, reading them
    // back through the same conditions changes nothing, as a partner was already verified and a
    // verified user already a streamer.
    QJsonObject o{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("username"), m_username},
        {QStringLiteral("display_name"), m_displayName},
        {QStringLiteral("avatar_url"), textOrNull(m_d.avatarUrl)},
        {QStringLiteral("banner_url"), textOrNull(m_d.bannerUrl)},
        {QStringLiteral("email"), textOrNull(m_d.email)},
        {QStringLiteral("phone"), textOrNull(m_d.phone)},
        {QStringLiteral("bio"), textOrNull(m_d.bio)},
        {QStringLiteral("donate_link"), textOrNull(m_d.donateLink)},
        {QStringLiteral("stream_description"), textOrNull(m_d.streamDescription)},
        {QStringLiteral("is_admin"), m_d.isAdmin},
        {QStringLiteral("show_admin_badge"), m_d.showAdminBadge},
        {QStringLiteral("follower_count"), m_d.followerCount},
        {QStringLiteral("total_views"), m_d.totalViews},
        {QStringLiteral("is_live"), m_d.isLive},
        {QStringLiteral("is_verified"), m_d.isVerified},
        {QStringLiteral("is_partner"), m_d.isPartner},
        {QStringLiteral("is_streamer"), m_d.isStreamer},
        {QStringLiteral("is_following"), m_d.isFollowing},
        {QStringLiteral("sub_enabled"), m_d.subEnabled},
        {QStringLiteral("created_at"), textOrNull(m_d.createdAt)},
    };
    // Networks without a link get no key, unlike the texts above, which are written as null.
    for (const auto &[network, link] : m_d.socials)
        o.insert(QStringLiteral("social_") + network, link);
    return o;
}

ZvUser ZvUser::copyWith(const Changes &c) const
{
    ZvUser copy = *this;
    // Tests whether a change was given, not what it holds, so a followerCount of 0 or an
    // isFollowing of false does replace the field. A text such as bio can be replaced by an empty
    // one but not set back to none, because none means keep.
    auto keepOr = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    keepOr(copy.m_d.avatarUrl, c.avatarUrl);
    keepOr(copy.m_d.bannerUrl, c.bannerUrl);
    keepOr(copy.m_d.bio, c.bio);
    keepOr(copy.m_displayName, c.displayName);
    keepOr(copy.m_d.donateLink, c.donateLink);
    keepOr(copy.m_d.email, c.email);
    keepOr(copy.m_d.followerCount, c.followerCount);
    keepOr(copy.m_d.isFollowing, c.isFollowing);
    keepOr(copy.m_d.phone, c.phone);
    return copy;
}

std::optional<QString> ZvUser::social(const QString &network) const
{
    // The comparison is case-sensitive: with a link stored under "youtube", asking for "YouTube"
    // gives none.
    for (const auto &[name, link] : m_d.socials) {
        if (name == network)
            return link;
    }
    return std::nullopt;
}

QVariantList ZvUser::socialsList() const
{
    QVariantList list;
    // A std::pair has no properties that QML could read, so each link becomes a map.
    for (const auto &[network, link] : m_d.socials)
        list.append(QVariantMap{{QStringLiteral("network"), network}, {QStringLiteral("url"), link}});
    return list;
}
