#include "chatmessage.h"

#include "core/json/jsonreader.h"
#include "session/zvuser.h"
#include "core/net/webaddress.h"

#include <QRegularExpression>
#include <limits>

namespace {

using JsonReader::absent;

// The first key when it is present and not null, else the second: a present but empty first key wins.
QJsonValue firstPresent(const QJsonObject &json, QLatin1String first, QLatin1String second)
{
    const QJsonValue v = json.value(first);
    return absent(v) ? json.value(second) : v;
}

// Only the boolean true and the number 1: the chat's flags never come as texts.
bool chatFlag(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue v = json.value(key);
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0);
}

// A text key read strictly, from a value already picked out of the map.
std::optional<QString> strictText(const QJsonValue &v, QLatin1String key)
{
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        throw JsonReader::TypeError(key, "a text");
    return v.toString();
}

std::optional<QString> trimmedText(const QJsonObject &json, QLatin1String key)
{
    auto text = strictText(json.value(key), key);
    if (text)
        *text = text->trimmed();
    return text;
}

std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QString lineType(const QJsonValue &value)
{
    if (absent(value))
        return QStringLiteral("chat");
    const QString t = JsonReader::textForm(value).trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("message") || t == QLatin1String("chat_message"))
        return QStringLiteral("chat");
    return t;
}

} // namespace

ChatMessage::ChatMessage()
{
    // Every empty line shares one set of fields.
    static const std::shared_ptr<const Fields> none = std::make_shared<const Fields>();
    m_d = none;
}

ChatMessage::ChatMessage(Fields fields)
    : m_d(std::make_shared<const Fields>(std::move(fields)))
{
}

qint64 ChatMessage::readInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Integers keep their full 64 bits; only fractions go through the double.
        const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
        if (exact != std::numeric_limits<qint64>::min() || value.toDouble() == double(exact))
            return exact;
        return JsonReader::truncate(value.toDouble());
    }
    if (absent(value))
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = JsonReader::textForm(value).trimmed();
    if (!digits.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

ChatMessage ChatMessage::fromJson(const QJsonObject &json)
{
    const QLatin1String usernameKey("username");
    const QLatin1String nicknameKey("external_nickname");
    const QJsonValue username = json.value(usernameKey);

    Fields f;
    f.id = readInt(firstPresent(json, QLatin1String("id"), QLatin1String("message_id")));
    f.message = trimmedText(json, QLatin1String("message")).value_or(QString());
    const auto author = absent(username) ? strictText(json.value(nicknameKey), nicknameKey)
                                         : strictText(username, usernameKey);
    f.username = author ? author->trimmed() : QStringLiteral("user");
    f.displayName = trimmedText(json, QLatin1String("display_name")).value_or(QString());
    f.userId = readInt(json.value(QLatin1String("user_id")));
    f.avatar = strictText(json.value(QLatin1String("avatar")), QLatin1String("avatar"));
    f.isStreamer = chatFlag(json, QLatin1String("is_streamer"));
    f.isMod = chatFlag(json, QLatin1String("is_mod"));
    f.showAdminBadge = chatFlag(json, QLatin1String("show_admin_badge"));
    f.isVip = chatFlag(json, QLatin1String("is_vip"));
    f.isSubscriber = chatFlag(json, QLatin1String("is_subscriber"));
    f.subBadgeFilename = trimmedText(json, QLatin1String("sub_badge_filename"));
    f.channelSubBadge = trimmedText(json, QLatin1String("channel_sub_badge"));
    f.siteBadges = trimmedText(json, QLatin1String("site_badges"));
    f.createdAt = strictText(json.value(QLatin1String("created_at")), QLatin1String("created_at"));
    f.replyToId = readInt(json.value(QLatin1String("reply_to_id")));
    f.replyMessage = trimmedText(json, QLatin1String("reply_message"));
    f.replyUsername = trimmedText(json, QLatin1String("reply_username"));
    f.replyDisplayName = trimmedText(json, QLatin1String("reply_display_name"));
    f.type = lineType(firstPresent(json, QLatin1String("message_type"), QLatin1String("type")));
    return ChatMessage(std::move(f));
}

ChatMessage ChatMessage::optimistic(const QString &text, const std::optional<ZvUser> &viewer,
                                    const ChatMessage *replyTo, qint64 nowMs)
{
    Fields f;
    f.id = -nowMs;
    f.message = text.trimmed();
    const QString me = QStringLiteral("me");
    if (viewer) {
        f.username = viewer->username().isEmpty() ? me : viewer->username();
        f.displayName = !viewer->displayName().isEmpty() ? viewer->displayName() : f.username;
        f.userId = viewer->id();
        f.avatar = viewer->avatarUrl();
    } else {
        f.username = me;
        f.displayName = me;
    }
    if (replyTo) {
        f.replyToId = replyTo->id();
        f.replyMessage = replyTo->message();
        f.replyUsername = replyTo->username();
        f.replyDisplayName = replyTo->displayName();
    }
    return ChatMessage(std::move(f));
}

QString ChatMessage::name() const
{
    const QString display = m_d->displayName.trimmed();
    return display.isEmpty() ? m_d->username : display;
}

std::optional<QString> ChatMessage::effectiveSubBadgeFilename() const
{
    if (auto own = nonBlank(m_d->subBadgeFilename))
        return own;
    return nonBlank(m_d->channelSubBadge);
}

std::optional<QString> ChatMessage::replyName() const
{
    if (auto display = nonBlank(m_d->replyDisplayName))
        return display;
    return nonBlank(m_d->replyUsername);
}

bool ChatMessage::hasReply() const
{
    return m_d->replyToId >= 1 || nonBlank(m_d->replyMessage).has_value();
}

std::optional<QString> ChatMessage::avatarUrl() const
{
    const auto avatar = nonBlank(m_d->avatar);
    if (!avatar)
        return avatar;
    const QString address = WebAddress::upload(*avatar, QStringLiteral("avatars"));
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

bool ChatMessage::isSystemEvent() const
{
    static const QStringList kinds{QStringLiteral("zelo"), QStringLiteral("sub"), QStringLiteral("gift_sub"),
                                   QStringLiteral("follow"), QStringLiteral("admin_msg"),
                                   QStringLiteral("streamer_warn")};
    return kinds.contains(m_d->type);
}
