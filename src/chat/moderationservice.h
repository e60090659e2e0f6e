#pragma once

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class ApiClient;
class AuthService;

// One user as the moderation endpoint describes them.
struct ModUserInfo
{
    qint64 id = 0;
    QString username;
    QString displayName;
    std::optional<QString> avatar;
    qint64 followerCount = 0;
    bool isStreamer = false;
    bool isMod = false;
    bool isVip = false;
    bool isAdmin = false;
    bool showAdminBadge = false;
    bool isChatBanned = false; // from this channel's chat
    bool isSiteBanned = false; // from the whole site
    bool isFollowing = false; // the viewer follows this user

    // Raises JsonReader::TypeError when a number or a text has the wrong kind.
    static ModUserInfo fromJson(const QJsonObject &json);
    // The picture's address: none for an empty name or the site's "default.png".
    std::optional<QString> avatarUrl() const;
};

// What the service says about the signed-in viewer's standing toward a user in a channel.
struct ModUserPayload
{
    ModUserInfo user;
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

struct ChatSettingsInfo
{
    std::optional<qint64> followOnlyMinutes;
    bool chatLocked = false;
    bool chatSubOnly = false;

    static ChatSettingsInfo fromReply(const QJsonValue &reply);
};

// Leaves the followers-only minutes out of a settings change, as opposed to switching them off (none).
struct KeepFollowOnly
{
};

// The client of /api/moderation.php, made per use on the shared client and a sign-in service. It keeps
// nothing between calls. Reads wait for the client; writes go through ServiceWrite with a fresh
// anti-forgery token each time and raise ApiException (the service's `error`, else "Action failed", with the status) unless the
// answer is `success` true.
class ModerationService
{
public:
    ModerationService(ApiClient &client, AuthService &auth);

    QCoro::Task<ModUserPayload> userInfo(qint64 channelId, qint64 userId);
    // The pinned message as the service sends it; none when nothing is pinned or the read failed.
    QCoro::Task<std::optional<QJsonObject>> getPinned(qint64 channelId);
    QCoro::Task<QList<QJsonObject>> recentBans(qint64 channelId);
    QCoro::Task<ChatSettingsInfo> getChatSettings(qint64 channelId);
    QCoro::Task<QList<QJsonObject>> slashSuggestCategories(QString query);
    QCoro::Task<QList<QJsonObject>> slashSuggestUsers(QString query, qint64 channelId);

    // One moderation action ("ban", "timeout", "delete_message", ...). The user id goes only when above
    // 0, the message id only when above 0, the duration only when given.
    QCoro::Task<> action(QString action, qint64 channelId, qint64 userId = 0, std::optional<int> durationMinutes = {},
                         std::optional<qint64> messageId = {});
    QCoro::Task<> unpinMessage(qint64 channelId);
    // Each setting goes only when given; followers-only none switches it off.
    QCoro::Task<> updateChatSettings(qint64 channelId, std::optional<bool> chatLocked, std::optional<bool> chatSubOnly,
                                     std::variant<KeepFollowOnly, std::optional<int>> followOnlyMinutes = KeepFollowOnly{});
    QCoro::Task<> changeTitle(qint64 channelId, QString title);
    QCoro::Task<> changeCategory(qint64 categoryId, qint64 channelId);

    static constexpr const char *path = "/api/moderation.php";

private:
    ServiceContext m_context;
};
