#pragma once

#include "chat/chatmessage.h"
#include "livechatlist.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class AuthService;

// The moderator's side of the live chat column: the four row buttons (delete, pin, time-out, ban),
// unpinning from the pinned bar, and whether the input offers the slash commands. Whether the viewer
// may moderate comes from the channel header; the service decides every action, and its answer is
// told in the screen's snack bar. A moderator's own deletion and pin show in the list at once.
class ChatModerator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveChatList *list READ list WRITE setList NOTIFY changed)
    Q_PROPERTY(qint64 channelId READ channelId WRITE setChannelId NOTIFY changed)
    Q_PROPERTY(bool canModerate READ canModerate WRITE setCanModerate NOTIFY changed)
    Q_PROPERTY(bool canShowSlashPalette READ canShowSlashPalette NOTIFY changed)
    // The signed-in viewer's user id, 0 when signed out: their own lines get no buttons.
    Q_PROPERTY(qint64 viewerId READ viewerId NOTIFY changed)

public:
    struct Dependencies
    {
        std::function<std::optional<ZvUser>()> viewer; // the signed-in user, none when signed out
        std::function<AuthService *()> auth; // the session's sign-in service
    };

    explicit ChatModerator(QObject *parent = nullptr);
    ChatModerator(Dependencies dependencies, QObject *parent = nullptr);

    LiveChatList *list() const { return m_list; }
    void setList(LiveChatList *list);
    qint64 channelId() const { return m_channelId; }
    void setChannelId(qint64 id);
    bool canModerate() const { return m_canModerate; }
    void setCanModerate(bool can);
    // Signed in, and a moderator, a site administrator or the channel's owner.
    bool canShowSlashPalette() const;
    qint64 viewerId() const;

    // One row button: "delete_message", "pin_message", "timeout" (with `minutes`) or "ban", for the
    // message's author. Nothing while signed out.
    Q_INVOKABLE void modAction(const QString &action, const ChatMessage &message, int minutes = 0);
    QCoro::Task<> runModAction(QString action, ChatMessage message, int minutes);
    // The pinned bar's close: a moderator asks the service to unpin (the bar goes when the chat says
    // so); anyone else only hides it here.
    Q_INVOKABLE void dismissPinned();
    QCoro::Task<> runUnpin();

    // 1m, 5m, 10m, 30m, 1h; in Persian in words.
    Q_INVOKABLE static QString minutesLabel(int minutes);
    Q_INVOKABLE static QList<int> timeoutChoices() { return {1, 5, 10, 30, 60}; }
    // The snack bar's text after an action succeeded.
    static QString actionLabel(const QString &action, int minutes);

Q_SIGNALS:
    void changed();
    void snackBar(const QString &text);

private:
    Dependencies m_deps;
    QPointer<LiveChatList> m_list;
    qint64 m_channelId = 0;
    bool m_canModerate = false;
};
