#pragma once

#include "chat/chatmessage.h"
#include "chat/moderationservice.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class AuthService;

// The card about a chat line's author: their names, picture, badges and followers from the
// moderation endpoint, follow and profile, and for a viewer who may moderate them the actions on
// the author (time-out, chat ban, site ban) and on the line (pin, delete). Until the author's
// details come, and when they can't, the card shows what the line itself carries.
class ChatUserSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatMessage message READ message NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    // Maps of `label` and `color`, in the card's order.
    Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
    Q_PROPERTY(QString followersText READ followersText NOTIFY changed)
    Q_PROPERTY(bool showSignIn READ showSignIn NOTIFY changed)
    Q_PROPERTY(bool following READ following NOTIFY changed)
    Q_PROPERTY(bool showModControls READ showModControls NOTIFY changed)
    Q_PROPERTY(bool showMessageActions READ showMessageActions NOTIFY changed)
    Q_PROPERTY(bool chatBanned READ chatBanned NOTIFY changed)
    Q_PROPERTY(bool showSiteBan READ showSiteBan NOTIFY changed)
    Q_PROPERTY(bool siteBanned READ siteBanned NOTIFY changed)

public:
    struct Dependencies
    {
        std::function<std::optional<ZvUser>()> viewer;
        std::function<AuthService *()> auth;
        // Follows (true) or unfollows a user; answers false when the request failed (no reload then).
        std::function<QCoro::Task<bool>(qint64 userId, bool follow)> follow;
    };

    explicit ChatUserSheetModel(QObject *parent = nullptr);
    ChatUserSheetModel(Dependencies dependencies, QObject *parent = nullptr);

    // The sheet opens for a line of a channel: loads its author.
    Q_INVOKABLE void open(qint64 channelId, const ChatMessage &message);
    // The sheet went: answers still on their way are dropped.
    Q_INVOKABLE void close();

    const ChatMessage &message() const { return m_message; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool loaded() const { return m_payload.has_value(); }
    const std::optional<ModUserPayload> &payload() const { return m_payload; }
    const QString &error() const { return m_error; }
    QString name() const;
    QString username() const;
    QString avatarUrl() const;
    QVariantList badges() const;
    QString followersText() const;
    bool showSignIn() const { return m_error == QLatin1String("login"); }
    bool following() const { return m_payload && m_payload->user.isFollowing; }
    bool canAct() const;
    bool showModControls() const;
    bool showMessageActions() const { return showModControls() && m_message.id() > 0; }
    bool chatBanned() const { return m_payload && m_payload->user.isChatBanned; }
    bool showSiteBan() const;
    bool siteBanned() const { return m_payload && m_payload->user.isSiteBanned; }

    // A moderation button: "timeout" (with minutes), "pin_message", "delete_message", "ban",
    // "unban", "site_ban" or "site_unban". The site ban button passes "site_ban" and the card picks
    // the unban when the author is banned.
    Q_INVOKABLE void act(const QString &action, int minutes = 0);
    QCoro::Task<> runAction(QString action, int minutes);
    Q_INVOKABLE void toggleFollow();
    QCoro::Task<> runFollow();
    QCoro::Task<> load();
    // The profile page's arguments: the shown user name and a seed user from what the card shows.
    Q_INVOKABLE QVariantMap profileArguments() const;

Q_SIGNALS:
    void changed();
    void snackBar(const QString &text);
    void loginRequired();

private:
    std::optional<ZvUser> viewer() const { return m_deps.viewer ? m_deps.viewer() : std::nullopt; }

    Dependencies m_deps;
    ChatMessage m_message;
    qint64 m_channelId = 0;
    quint64 m_generation = 0;
    // Moved on by every load: only the latest one's answer is shown.
    quint64 m_loadGeneration = 0;
    std::optional<ModUserPayload> m_payload;
    QString m_error;
    bool m_loading = false;
    bool m_busy = false;
};
