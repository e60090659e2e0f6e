#pragma once

#include "chat/chatmessage.h"
#include "core/errors/zverror.h"
#include "session/zvuser.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <chrono>
#include <functional>
#include <optional>

class ChatService;

// The live screen's chat column as a list: the chat service's messages row by row (keyed by id, so a
// row keeps its place while older ones are trimmed and an optimistic row is replaced), whether the
// chat has reported yet, whether the list sits at its end and how many updates came while it didn't,
// and the pinned message. It also holds the input's side of sending: the message being answered,
// whether a send runs, and the send itself with its optimistic row.
class LiveChatModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen")
    Q_PROPERTY(bool hasService READ hasService NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(bool atBottom READ atBottom NOTIFY stateChanged)
    Q_PROPERTY(int unread READ unread NOTIFY stateChanged)
    Q_PROPERTY(bool hasPinned READ hasPinned NOTIFY stateChanged)
    Q_PROPERTY(ChatMessage pinned READ pinnedOrEmpty NOTIFY stateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY stateChanged)
    Q_PROPERTY(bool sendingChat READ sendingChat NOTIFY sendStateChanged)
    Q_PROPERTY(bool hasReplyTarget READ hasReplyTarget NOTIFY sendStateChanged)
    Q_PROPERTY(ChatMessage replyTarget READ replyTargetOrEmpty NOTIFY sendStateChanged)

public:
    enum Role { MessageRole = Qt::UserRole + 1, IdRole, AlternateRole };
    static constexpr double atBottomSlack = 80;
    static constexpr std::chrono::milliseconds snackBarFor{4000};

    struct Dependencies
    {
        // The signed-in user, none when signed out; nobody is signed in when it is not given.
        std::function<std::optional<ZvUser>()> viewer;
        // Milliseconds since the epoch, for the ids of rows on their way; the system clock when empty.
        std::function<qint64()> wallClock;
    };

    explicit LiveChatModel(QObject *parent = nullptr);
    explicit LiveChatModel(Dependencies dependencies, QObject *parent = nullptr);

    // Follows `chat` from now on (its updates and pin changes); the screen owns it.
    void bind(ChatService *chat);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasService() const { return !m_chat.isNull(); }
    bool ready() const { return m_ready; }
    bool atBottom() const { return m_atBottom; }
    int unread() const { return m_unread; }
    bool hasPinned() const { return m_pinned.has_value(); }
    ChatMessage pinnedOrEmpty() const { return m_pinned.value_or(ChatMessage()); }

    // The list moved: `distanceToEnd` is how far its end lies below the view (not a number while it
    // has no layout yet).
    Q_INVOKABLE void scrolled(double distanceToEnd);
    // The jump button took the list to its end.
    Q_INVOKABLE void jumpedToEnd();
    // The pinned bar's close for a viewer who can't moderate: hidden here until the next pin.
    Q_INVOKABLE void dismissPinned();

    bool sendingChat() const { return m_sendingChat; }
    bool hasReplyTarget() const { return m_replyTo.has_value(); }
    ChatMessage replyTargetOrEmpty() const { return m_replyTo.value_or(ChatMessage()); }
    Q_INVOKABLE void setReplyTarget(const ChatMessage &message);
    Q_INVOKABLE void clearReplyTarget();
    // The send button and the keyboard's send: true when the message went on its way (the input is
    // to be emptied); false when there was nothing to send, a send still runs, the viewer has to
    // sign in first, or the chat has not started (the text stays in each case).
    Q_INVOKABLE bool sendChat(const QString &text);
    // What the snack bar says when a send failed, in the app's language.
    static QString sendFailureText(const ZvError &error);

Q_SIGNALS:
    void stateChanged();
    void sendStateChanged();
    // New rows came while the list was at its end: keep it there, once they are laid out.
    void followEnd();
    // A send needs a signed-in viewer: the screen opens the sign-in screen.
    void loginRequired();
    // A short notice for the screen's snack bar.
    void snackBar(const QString &text, int milliseconds);

private:
    void onUpdate();
    void sync(const QList<ChatMessage> &next);
    QCoro::Task<> runSend(QString text, ChatMessage optimistic, qint64 replyToId);

    Dependencies m_deps;
    QPointer<ChatService> m_chat;
    std::optional<ChatMessage> m_replyTo;
    bool m_sendingChat = false;
    QList<ChatMessage> m_rows;
    std::optional<ChatMessage> m_pinned;
    bool m_ready = false;
    bool m_atBottom = true;
    int m_unread = 0;
};
