#include "moderationservice.h"

#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"

namespace {

// Moderation flags are the JSON true or the number 1; the texts "1" and "true" are not.
bool strictFlag(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v == QJsonValue(true) || (v.isDouble() && v.toDouble() == 1.0);
}

QCoro::Task<ModUserPayload> userInfoOn(ApiClient *client, qint64 channelId, qint64 userId)
{
    co_await client->init();
    ApiRequest request;
    request.path = QStringLiteral("/api/moderation.php");
    request.query = {{QStringLiteral("action"), QStringLiteral("user_info")},
                     {QStringLiteral("user_id"), QString::number(userId)},
                     {QStringLiteral("channel_id"), QString::number(channelId)}};
    request.headers = SiteRequest::headers();
    const ApiReply reply = co_await client->send(std::move(request));
    co_return ModUserPayload::fromReply(ReplyReader::map(reply));
}

} // namespace

bool ModUserPayload::canModerate() const
{
    if (canModerateFlag)
        return true;
    const QString role = actorRole.value_or(QString()).trimmed().toLower();
    return role == QLatin1String("moderator") || role == QLatin1String("streamer") || role == QLatin1String("site_admin")
        || role == QLatin1String("admin");
}

bool ModUserPayload::isSiteAdmin() const
{
    const QString role = actorRole.value_or(QString()).toLower();
    return role == QLatin1String("site_admin") || role == QLatin1String("admin");
}

ModUserPayload ModUserPayload::fromReply(const QJsonObject &reply)
{
    if (!ReplyReader::success(reply))
        throw ApiException(ReplyReader::error(reply, QStringLiteral("Could not load user")));
    ModUserPayload payload;
    const QJsonValue role = reply.value(QLatin1String("actor_role"));
    if (role.isString()) {
        const QString trimmed = role.toString().trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("false") && trimmed != QLatin1String("0"))
            payload.actorRole = trimmed;
    }
    payload.isSelf = strictFlag(reply, QLatin1String("is_self"));
    payload.canModerateFlag = strictFlag(reply, QLatin1String("can_moderate"));
    return payload;
}

ModerationService::ModerationService(ApiClient &client, AuthService &auth)
    : m_client(&client)
    , m_auth(&auth)
{
}

QCoro::Task<ModUserPayload> ModerationService::userInfo(qint64 channelId, qint64 userId)
{
    return userInfoOn(m_client, channelId, userId);
}
