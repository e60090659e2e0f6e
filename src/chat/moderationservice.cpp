/*
 * Turns moderation calls into requests to one endpoint and its JSON replies into values. Reads
 * build their query in a plain function, send it through moderationRead and then parse the body;
 * list reads share moderationList. Writes meet in moderationWrite, which puts the token between
 * the `head` and `tail` fields, so the list a field is added to decides its place in the body. A
 * refusal shows differently by call: userInfo and the writes throw, getPinned gives none, and a
 * list read gives an empty list when its keys hold no list.
 */
#include "moderationservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"
#include "session/authservice.h"

#include <QJsonArray>
#include <utility>
#include <vector>

namespace {

const QString modPath = QString::fromLatin1(ModerationService::path);

// Moderation flags are the JSON true or the number 1; the texts "1" and "true" are not.
bool strictFlag(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    // A missing key is undefined and so false; 1 and 1.0 pass, 2 does not.
    return v == QJsonValue(true) || (v.isDouble() && v.toDouble() == 1.0);
}

HttpHeaders readHeaders()
{
    HttpHeaders headers = SiteRequest::headers();
    headers << std::make_pair(QByteArray("Accept"), QByteArray("application/json"));
    return headers;
}

// The body's fields go in the order the service documents; QJsonObject would sort them.
using Fields = std::vector<std::pair<QString, QJsonValue>>;

QList<QJsonObject> objectsOf(const QJsonValue &list)
{
    QList<QJsonObject> out;
    if (!list.isArray())
        return out;
    for (const QJsonValue &v : list.toArray()) {
        if (v.isObject())
            out << v.toObject();
    }
    return out;
}

// `key`, or `fallback` when `key` is absent or null, as a list of objects.
QList<QJsonObject> listOf(const QJsonValue &reply, QLatin1String key, QLatin1String fallback)
{
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body)
        return {};
    const QJsonValue primary = body->value(key);
    // `fallback` is tried only when `key` is absent or null: {"bans": null, "items": [...]} gives
    // the items, while {"bans": 5} gives an empty list. An empty `fallback` means there is no
    // second key.
    if (!JsonReader::absent(primary) || fallback.size() == 0)
        return objectsOf(primary);
    return objectsOf(body->value(fallback));
}

// The context and query are taken by value, so the coroutine owns them while it waits and the
// caller's may go.
QCoro::Task<ApiReply> moderationRead(ServiceContext context, QueryParams query)
{
    co_await context.client().init();
    ApiRequest request;
    request.path = modPath;
    request.query = std::move(query);
    request.headers = readHeaders();
    co_return co_await context.client().send(std::move(request));
}

// A write: the head's fields, the token's, then the tail's.
QCoro::Task<> moderationWrite(ServiceContext context, QString action, Fields head, Fields tail)
{
    ServiceWrite write;
    write.path = modPath;
    write.action = std::move(action);
    write.headers = readHeaders();
    for (const auto &[key, value] : head)
        write.body.add(key, value);
    // The order of these three steps is the order of the body. A timeout of user 42 in channel 7
    // for 10 minutes gives channel_id, user_id, the token, then duration.
    write.body.addToken();
    for (const auto &[key, value] : tail)
        write.body.add(key, value);
    const ApiReply reply = co_await context.write(std::move(write));
    const QJsonObject answer = ReplyReader::map(reply);
    // The answer's own `success` decides here, not the status, which only travels with the
    // exception.
    if (!ReplyReader::success(answer))
        throw ApiException(ReplyReader::error(answer, QStringLiteral("Action failed")), reply.status);
}

// Queries are made outside the coroutines (braced lists of QStringLiteral trip g++ 12 inside one): the
// calls pass them in.
QueryParams readQuery(const QString &action, QueryParams params)
{
    QueryParams query{{QStringLiteral("action"), action}};
    query << params;
    return query;
}

QueryParams channelQuery(const char *action, qint64 channelId)
{
    return readQuery(QString::fromLatin1(action), {{QStringLiteral("channel_id"), QString::number(channelId)}});
}

// `key` and `fallback` are views that own no text and are read after the wait, so callers must
// pass literals or text that lives as long.
QCoro::Task<QList<QJsonObject>> moderationList(ServiceContext context, QueryParams query, QLatin1String key,
                                               QLatin1String fallback)
{
    const ApiReply reply = co_await moderationRead(context, std::move(query));
    co_return listOf(reply.body, key, fallback);
}

} // namespace

ModUserInfo ModUserInfo::fromJson(const QJsonObject &json)
{
    ModUserInfo u;
    u.id = JsonReader::optInt(json, u"id").value_or(0);
    u.username = JsonReader::optText(json, u"username").value_or(QString());
    // Falls back to the user name, which must therefore be read first.
    if (const std::optional<QString> display = JsonReader::optText(json, u"display_name"))
        u.displayName = *display;
    else
        u.displayName = u.username;
    const QJsonValue avatar = json.value(QLatin1String("avatar"));
    if (!JsonReader::absent(avatar))
        u.avatar = JsonReader::textForm(avatar);
    u.followerCount = JsonReader::optInt(json, u"follower_count").value_or(0);
    u.isStreamer = strictFlag(json, QLatin1String("is_streamer"));
    u.isMod = strictFlag(json, QLatin1String("is_mod"));
    u.isVip = strictFlag(json, QLatin1String("is_vip"));
    u.isAdmin = strictFlag(json, QLatin1String("is_admin"));
    u.showAdminBadge = strictFlag(json, QLatin1String("show_admin_badge"));
    u.isChatBanned = strictFlag(json, QLatin1String("is_chat_banned"));
    u.isSiteBanned = strictFlag(json, QLatin1String("is_site_banned"));
    u.isFollowing = strictFlag(json, QLatin1String("is_following"));
    return u;
}

std::optional<QString> ModUserInfo::avatarUrl() const
{
    // The compare comes after trimming and minds case: " default.png " gives none, while
    // "Default.png" goes on to become an address.
    const QString name = avatar.value_or(QString()).trimmed();
    if (name.isEmpty() || name == QLatin1String("default.png"))
        return std::nullopt;
    // Bare names go under the site's avatars folder, encoded; anything that can't be an address is none.
    const QString address = WebAddress::upload(name, QStringLiteral("avatars"));
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

bool ModUserPayload::canModerate() const
{
    // A false flag does not deny: a role of "Moderator" still passes below, while "vip" does not.
    if (canModerateFlag)
        return true;
    const QString role = actorRole.value_or(QString()).trimmed().toLower();
    return role == QLatin1String("moderator") || role == QLatin1String("streamer") || role == QLatin1String("site_admin")
        || role == QLatin1String("admin");
}

bool ModUserPayload::isSiteAdmin() const
{
    // Lowers the case but does not trim, because fromReply stores the role trimmed. The service's
    // verdict plays no part here.
    const QString role = actorRole.value_or(QString()).toLower();
    return role == QLatin1String("site_admin") || role == QLatin1String("admin");
}

ModUserPayload ModUserPayload::fromReply(const QJsonObject &reply)
{
    if (!ReplyReader::success(reply))
        throw ApiException(ReplyReader::error(reply, QStringLiteral("Could not load user")));
    ModUserPayload payload;
    const QJsonValue user = reply.value(QLatin1String("user"));
    if (!user.isObject())
        throw JsonReader::TypeError(QStringLiteral("user"), "object");
    payload.user = ModUserInfo::fromJson(user.toObject());
    const QJsonValue role = reply.value(QLatin1String("actor_role"));
    // A role that is not text, such as JSON false, leaves actorRole unset, as do the texts "false"
    // and "0". " admin " is stored as "admin".
    if (role.isString()) {
        const QString trimmed = role.toString().trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("false") && trimmed != QLatin1String("0"))
            payload.actorRole = trimmed;
    }
    payload.isSelf = strictFlag(reply, QLatin1String("is_self"));
    payload.canModerateFlag = strictFlag(reply, QLatin1String("can_moderate"));
    return payload;
}

ChatSettingsInfo ChatSettingsInfo::fromReply(const QJsonValue &reply)
{
    ChatSettingsInfo info;
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    // A reply that is not an object gives the defaults: unlocked, open to non-subscribers, no
    // minutes. Callers can't tell that from a channel with those settings.
    if (!body)
        return info;
    info.followOnlyMinutes = JsonReader::optInt(*body, u"follow_only_minutes");
    info.chatLocked = strictFlag(*body, QLatin1String("chat_locked"));
    info.chatSubOnly = strictFlag(*body, QLatin1String("chat_sub_only"));
    return info;
}

ModerationService::ModerationService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<ModUserPayload> ModerationService::userInfo(qint64 channelId, qint64 userId)
{
    // The lambda captures nothing on purpose to keep: captures live in the lambda object, which
    // may be gone when the coroutine resumes, while parameters are copied into its frame. Pass new
    // values as parameters, here and in the other run() calls.
    return m_context.run(
        [](ServiceContext context, QueryParams query) -> QCoro::Task<ModUserPayload> {
            const ApiReply reply = co_await moderationRead(context, std::move(query));
            co_return ModUserPayload::fromReply(ReplyReader::map(reply));
        },
        readQuery(QStringLiteral("user_info"), {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("channel_id"), QString::number(channelId)}}));
}

QCoro::Task<std::optional<QJsonObject>> ModerationService::getPinned(qint64 channelId)
{
    return m_context.run(
        [](ServiceContext context, QueryParams query) -> QCoro::Task<std::optional<QJsonObject>> {
            const ApiReply reply = co_await moderationRead(context, std::move(query));
            const std::optional<QJsonObject> body = ReplyReader::object(reply);
            // A refused read and a missing pin both end as none, without the exception userInfo
            // raises.
            if (!body || !ReplyReader::success(*body) || !body->value(QLatin1String("pinned")).isObject())
                co_return std::nullopt;
            co_return body->value(QLatin1String("pinned")).toObject();
        },
        channelQuery("get_pinned", channelId));
}

QCoro::Task<QList<QJsonObject>> ModerationService::recentBans(qint64 channelId)
{
    // The context is copied into the coroutine, so the task doesn't need this object once the call
    // has returned. The writes work the same way.
    return moderationList(m_context, channelQuery("recent_bans", channelId), QLatin1String("bans"), QLatin1String("items"));
}

QCoro::Task<ChatSettingsInfo> ModerationService::getChatSettings(qint64 channelId)
{
    return m_context.run(
        [](ServiceContext context, QueryParams query) -> QCoro::Task<ChatSettingsInfo> {
            const ApiReply reply = co_await moderationRead(context, std::move(query));
            co_return ChatSettingsInfo::fromReply(reply.body);
        },
        channelQuery("get_chat_settings", channelId));
}

QCoro::Task<QList<QJsonObject>> ModerationService::slashSuggestCategories(QString query)
{
    QueryParams params;
    const QString q = query.trimmed();
    // A blank query leaves `q` out: "  chess " sends q=chess, "  " sends no `q`. slashSuggestUsers
    // sends it even when empty.
    if (!q.isEmpty())
        params << std::make_pair(QStringLiteral("q"), q);
    return moderationList(m_context, readQuery(QStringLiteral("slash_suggest_categories"), params), QLatin1String("categories"), QLatin1String(""));
}

QCoro::Task<QList<QJsonObject>> ModerationService::slashSuggestUsers(QString query, qint64 channelId)
{
    return moderationList(m_context,
                          readQuery(QStringLiteral("slash_suggest_users"), {{QStringLiteral("q"), query.trimmed()}, {QStringLiteral("channel_id"), QString::number(channelId)}}),
                          QLatin1String("users"), QLatin1String("items"));
}

QCoro::Task<> ModerationService::action(QString action, qint64 channelId, qint64 userId, std::optional<int> durationMinutes,
                                        std::optional<qint64> messageId)
{
    // The channel always goes, and the user joins it before the token; duration and message id go
    // after it. action("timeout", 7, 42, 10) sends channel_id 7, user_id 42, the token, duration
    // 10.
    Fields head{{QStringLiteral("channel_id"), channelId}};
    if (userId > 0)
        head.emplace_back(QStringLiteral("user_id"), userId);
    Fields tail;
    // Tests that a duration was given, not its value, so 0 is sent too.
    if (durationMinutes)
        tail.emplace_back(QStringLiteral("duration"), *durationMinutes);
    if (messageId && *messageId > 0)
        tail.emplace_back(QStringLiteral("message_id"), *messageId);
    return moderationWrite(m_context, std::move(action), std::move(head), std::move(tail));
}

QCoro::Task<> ModerationService::unpinMessage(qint64 channelId)
{
    return action(QStringLiteral("unpin_message"), channelId);
}

QCoro::Task<> ModerationService::updateChatSettings(qint64 channelId, std::optional<bool> chatLocked, std::optional<bool> chatSubOnly,
                                                    std::variant<KeepFollowOnly, std::optional<int>> followOnlyMinutes)
{
    Fields tail;
    // Tests that a value was given: false is sent and unlocks the chat, none leaves the lock as it
    // is.
    if (chatLocked)
        tail.emplace_back(QStringLiteral("chat_locked"), *chatLocked);
    if (chatSubOnly)
        tail.emplace_back(QStringLiteral("chat_sub_only"), *chatSubOnly);
    // Three cases: KeepFollowOnly gives a null pointer and no field, an empty optional sends JSON
    // null to switch the mode off, and 10 sends the number 10.
    if (const auto *minutes = std::get_if<std::optional<int>>(&followOnlyMinutes))
        tail.emplace_back(QStringLiteral("follow_only_minutes"), *minutes ? QJsonValue(**minutes) : QJsonValue(QJsonValue::Null));
    return moderationWrite(m_context, QStringLiteral("update_chat_settings"), {{QStringLiteral("channel_id"), channelId}},
                           std::move(tail));
}

QCoro::Task<> ModerationService::changeTitle(qint64 channelId, QString title)
{
    // Trimmed but not checked, so a blank title goes out as an empty text.
    return moderationWrite(m_context, QStringLiteral("change_title"),
                           {{QStringLiteral("channel_id"), channelId}, {QStringLiteral("title"), title.trimmed()}}, {});
}

// The category comes first here, unlike the channel-first order of the other writes. Both are
// qint64, so swapped arguments would still compile.
QCoro::Task<> ModerationService::changeCategory(qint64 categoryId, qint64 channelId)
{
    return moderationWrite(m_context, QStringLiteral("change_category"),
                           {{QStringLiteral("channel_id"), channelId}, {QStringLiteral("category_id"), categoryId}}, {});
}
