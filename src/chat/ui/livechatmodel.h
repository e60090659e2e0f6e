#pragma once

#include "chat/chatmessage.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

class ChatService;

// The live screen's chat column as a list: the chat service's messages row by row (keyed by id, so a
// row keeps its place while older ones are trimmed and an optimistic row is replaced), whether the
// chat has reported yet, whether the list sits at its end and how many updates came while it didn't,
// and the pinned message.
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

public:
    enum Role { MessageRole = Qt::UserRole + 1, IdRole, AlternateRole };
    static constexpr double atBottomSlack = 80;

    explicit LiveChatModel(QObject *parent = nullptr);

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

Q_SIGNALS:
    void stateChanged();
    // New rows came while the list was at its end: keep it there, once they are laid out.
    void followEnd();

private:
    void onUpdate();
    void sync(const QList<ChatMessage> &next);

    QPointer<ChatService> m_chat;
    QList<ChatMessage> m_rows;
    std::optional<ChatMessage> m_pinned;
    bool m_ready = false;
    bool m_atBottom = true;
    int m_unread = 0;
};
