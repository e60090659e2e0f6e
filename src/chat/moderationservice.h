#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class ApiClient;
class AuthService;

// What the service says about the signed-in viewer's standing toward a user in a channel.
struct ModUserPayload
{
    // The viewer's role in the channel as the service names it; none for "", "false" or "0".
    std::optional<QString> actorRole;
    bool isSelf = false;
    // The service's own verdict that the viewer may moderate.
    bool canModerateFlag = false;

    // The verdict, or a role that moderates (moderator, streamer, site_admin, admin; trimmed, any case).
    bool canModerate() const;
    bool isSiteAdmin() const;

    // Raises ApiException (the reply's `error`, else "Could not load user") unless `success` is true.
    static ModUserPayload fromReply(const QJsonObject &reply);
};

// The client of /api/moderation.php, made per use on the shared client and a sign-in service. Only
// the rights read is here so far.
class ModerationService
{
public:
    ModerationService(ApiClient &client, AuthService &auth);

    QCoro::Task<ModUserPayload> userInfo(qint64 channelId, qint64 userId);

private:
    ApiClient *m_client;
    AuthService *m_auth;
};
