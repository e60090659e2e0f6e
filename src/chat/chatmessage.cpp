/*
 * Turns the keys of one chat line into the fixed fields of a ChatMessage and answers what the chat
 * derives from them. A Values array, indexed by Key, is the meeting point: fromJson fills it from
 * an object, and fromValues empties it into Fields, which then sit unchanging behind a shared
 * pointer. A missing key and a null count alike throughout. Text keys are strict and throw on a
 * wrong type, while ids, flags and the line type fall back to a plain value. Display fallbacks,
 * such as which name or badge to show, are worked out on each call and not stored.
 */
#include "chatmessage.h"

#include "core/text/outsidetext.h"

#include "core/json/jsonreader.h"
#include "core/values/zvuser.h"
#include "core/net/webaddress.h"

#include <QRegularExpression>
#include <limits>
#include <string_view>

namespace {

using Key = ChatMessage::Key;
using Value = ChatMessage::Value;

// The service's name of every key, in the order of Key.
constexpr std::array<std::string_view, ChatMessage::keyCount> keyNames{
    "id",
    "message_id",
    "message",
    "username",
    "external_nickname",
    "display_name",
    "user_id",
    "avatar",
    "is_streamer",
    "is_mod",
    "show_admin_badge",
    "is_vip",
    "is_subscriber",
    "sub_badge_filename",
    "channel_sub_badge",
    "site_badges",
    "created_at",
    "reply_to_id",
    "reply_message",
    "reply_username",
    "reply_display_name",
    "message_type",
    "type",
};

// The enum value is the index into keyNames, so a new key must take the same place in both lists.
QLatin1String nameOf(Key key)
{
    const std::string_view name = keyNames[size_t(key)];
    return QLatin1String(name.data(), qsizetype(name.size()));
}

// A null arrives with kind Other, so the kind alone does not tell. An empty text is present, not
// absent.
bool absent(const Value &v)
{
    return v.kind == Value::Absent || (v.kind == Value::Other && JsonReader::absent(v.other));
}

// The first key when it is present and not null, else the second: a present but empty first key wins.
Value &firstPresent(ChatMessage::Values &values, Key first, Key second)
{
    Value &v = values[size_t(first)];
    return absent(v) ? values[size_t(second)] : v;
}

// Only the boolean true and the number 1: the chat's flags never come as texts.
bool chatFlag(const Value &v)
{
    return v.kind == Value::Other
        && ((v.other.isBool() && v.other.toBool()) || (v.other.isDouble() && v.other.toDouble() == 1.0));
}

// A text key read strictly.
std::optional<QString> strictText(Value &v, Key key)
{
    if (absent(v))
        return std::nullopt;
    if (v.kind != Value::Text)
        throw JsonReader::TypeError(nameOf(key), "a text");
    // The text is moved out while the kind stays Text, so each key may be read only once per line.
    return std::move(v.text);
}

std::optional<QString> strictText(ChatMessage::Values &values, Key key)
{
    return strictText(values[size_t(key)], key);
}

// Trimming comes after neutralising, so blanks left at the ends by that step go too. A blank text
// stays present as "", which differs from none.
std::optional<QString> trimmedText(ChatMessage::Values &values, Key key)
{
    auto text = strictText(values, key);
    if (text)
        *text = OutsideText::neutralised(*text).trimmed();
    return text;
}

// Turns a present but blank text into none, so that callers can fall through to their next choice.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Unlike the text keys this never throws for a wrong type: another value is read through its text
// form. " Sub " becomes "sub", and a blank type becomes "chat".
QString lineType(Value &value)
{
    if (absent(value))
        return QStringLiteral("chat");
    QString t = value.kind == Value::Text ? std::move(value.text) : JsonReader::textForm(value.other);
    t = std::move(t).trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("message") || t == QLatin1String("chat_message")
        || t == QLatin1String("chat"))
        return QStringLiteral("chat");
    return t;
}

// An id written as a text: decimal digits (with a sign), 0 otherwise.
qint64 intOfText(const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.trimmed();
    if (!digits.match(text).hasMatch())
        return 0;
    // The pattern sets no length limit, so digits beyond 64 bits fail here: "9223372036854775808"
    // gives 0.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

ChatMessage::ChatMessage()
{
    // Every empty line shares one set of fields.
    static const std::shared_ptr<const Fields> none = std::make_shared<const Fields>();
    // m_d is never null, which lets the accessors dereference it unchecked. Two default lines
    // therefore count as copies of each other.
    m_d = none;
}

ChatMessage::ChatMessage(Fields fields)
    : m_d(std::make_shared<const Fields>(std::move(fields)))
{
}

// Compares whole names byte for byte, case included; the position found is the Key.
std::optional<ChatMessage::Key> ChatMessage::keyOf(QByteArrayView name)
{
    const std::string_view n(name.data(), size_t(name.size()));
    for (size_t i = 0; i < keyNames.size(); ++i) {
        if (keyNames[i] == n)
            return Key(i);
    }
    return std::nullopt;
}

qint64 ChatMessage::readInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Integers keep their full 64 bits; only fractions go through the double.
        const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
        // The smallest qint64 doubles as the "not an integer" answer, so a real value equal to it
        // is told apart by its double. For 12.7 the two differ and the value is cut to 12 below.
        if (exact != std::numeric_limits<qint64>::min() || value.toDouble() == double(exact))
            return exact;
        return JsonReader::truncate(value.toDouble());
    }
    if (JsonReader::absent(value))
        return 0;
    // The text form must be all digits: the text "12.5" gives 0, though the number 12.5 gives 12.
    return intOfText(JsonReader::textForm(value));
}

qint64 ChatMessage::readInt(const Value &value)
{
    switch (value.kind) {
    case Value::Absent:
        return 0;
    case Value::Text:
        return intOfText(value.text);
    case Value::Other:
        break;
    }
    return readInt(value.other);
}

ChatMessage ChatMessage::fromValues(Values &&v)
{
    auto at = [&v](Key key) -> Value & { return v[size_t(key)]; };
    Fields f;
    // An id that is present but unreadable still wins: "abc" beside a message_id of 5 gives 0.
    f.id = readInt(firstPresent(v, Key::Id, Key::MessageId));
    f.message = trimmedText(v, Key::Message).value_or(QString());
    // The nickname is read, and its type checked, only when the user name is absent or null.
    // "user" stands in only when both are; a blank user name stays "".
    const auto author = absent(at(Key::Username)) ? strictText(v, Key::ExternalNickname)
                                                  : strictText(v, Key::Username);
    f.username = author ? OutsideText::neutralised(*author).trimmed() : QStringLiteral("user");
    f.displayName = trimmedText(v, Key::DisplayName).value_or(QString());
    f.userId = readInt(at(Key::UserId));
    f.avatar = strictText(v, Key::Avatar);
    f.isStreamer = chatFlag(at(Key::IsStreamer));
    f.isMod = chatFlag(at(Key::IsMod));
    f.showAdminBadge = chatFlag(at(Key::ShowAdminBadge));
    f.isVip = chatFlag(at(Key::IsVip));
    f.isSubscriber = chatFlag(at(Key::IsSubscriber));
    f.subBadgeFilename = trimmedText(v, Key::SubBadgeFilename);
    f.channelSubBadge = trimmedText(v, Key::ChannelSubBadge);
    f.siteBadges = trimmedText(v, Key::SiteBadges);
    f.createdAt = strictText(v, Key::CreatedAt);
    f.replyToId = readInt(at(Key::ReplyToId));
    f.replyMessage = trimmedText(v, Key::ReplyMessage);
    f.replyUsername = trimmedText(v, Key::ReplyUsername);
    f.replyDisplayName = trimmedText(v, Key::ReplyDisplayName);
    // An empty message_type hides type: "" beside "sub" gives "chat".
    f.type = lineType(firstPresent(v, Key::MessageType, Key::Type));
    return ChatMessage(std::move(f));
}

ChatMessage ChatMessage::fromJson(const QJsonObject &json)
{
    Values values;
    for (int i = 0; i < keyCount; ++i) {
        const QJsonValue v = json.value(nameOf(Key(i)));
        Value &to = values[size_t(i)];
        if (v.isString()) {
            to.kind = Value::Text;
            to.text = v.toString();
        } else if (!v.isUndefined()) {
            // A null is stored as Other, and a missing key keeps the kind Absent.
            to.kind = Value::Other;
            to.other = v;
        }
    }
    return fromValues(std::move(values));
}

ChatMessage ChatMessage::optimistic(const QString &text, const std::optional<ZvUser> &viewer,
                                    const ChatMessage *replyTo, qint64 nowMs)
{
    Fields f;
    // With nowMs 1700000000000 the id is -1700000000000; two calls with the same nowMs share an
    // id.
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
    // The answered line's fields are copied, so replyTo need not outlive the call.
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

// The line's own badge comes first; a blank one gives way to the channel's.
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

// An id of 0 or below does not count, so an answer to an optimistic line is known by its quoted
// text alone.
bool ChatMessage::hasReply() const
{
    return m_d->replyToId >= 1 || nonBlank(m_d->replyMessage).has_value();
}

std::optional<QString> ChatMessage::avatarUrl() const
{
    const auto avatar = nonBlank(m_d->avatar);
    if (!avatar)
        return avatar;
    // The avatar is stored as received and only trimmed and resolved here; an empty address
    // becomes none.
    const QString address = WebAddress::upload(*avatar, QStringLiteral("avatars"));
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// The match is exact and relies on lineType having trimmed and lowercased the type.
bool ChatMessage::isSystemEvent() const
{
    static const QStringList kinds{QStringLiteral("zelo"), QStringLiteral("sub"), QStringLiteral("gift_sub"),
                                   QStringLiteral("follow"), QStringLiteral("admin_msg"),
                                   QStringLiteral("streamer_warn")};
    return kinds.contains(m_d->type);
}
