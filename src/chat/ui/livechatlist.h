#pragma once

#include "chat/chatmessage.h"
#include "chat/chatrichtext.h"
#include "chat/chatprefsstate.h"
#include "core/values/zvuser.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <chrono>
#include <functional>
#include <optional>

class ChatService;
class EmojiCatalogue;

// The live screen's chat column as a list: the chat service's messages row by row (keyed by id, so a
// row keeps its place while older ones are trimmed and an optimistic row is replaced), whether the
// chat has reported yet, whether the list sits at its end and how many updates came while it didn't,
// and the pinned message. A row's taps (links, mentions, hashtags) and its "Copy text" are its own.
class LiveChatList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen")
    Q_PROPERTY(bool hasService READ hasService NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(bool atBottom READ atBottom NOTIFY stateChanged)
    Q_PROPERTY(int unread READ unread NOTIFY stateChanged)
    // The list holds still (the pointer is over its rows, or a row's actions are open): new lines
    // gather under the jump button instead of moving the rows under the pointer.
    Q_PROPERTY(bool held READ held NOTIFY stateChanged)
    Q_PROPERTY(bool pointerOver READ pointerOver NOTIFY stateChanged)
    Q_PROPERTY(bool following READ following NOTIFY stateChanged)
    Q_PROPERTY(bool hasPinned READ hasPinned NOTIFY stateChanged)
    Q_PROPERTY(ChatMessage pinned READ pinnedOrEmpty NOTIFY stateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY stateChanged)
    // The pinned line's text as it is drawn, in its own direction.
    Q_PROPERTY(ChatRichLine pinnedRich READ pinnedRich NOTIFY stateChanged)

public:
    enum Role {
        MessageRole = Qt::UserRole + 1,
        IdRole,
        AlternateRole,
        RichRole,
        RepliesToMeRole,
        TimeRole
    };
    static constexpr double atBottomSlack = 80;
    static constexpr std::chrono::milliseconds snackBarFor{4000};

    struct Dependencies
    {
        // The signed-in user, none when signed out; nobody is signed in when it is not given.
        std::function<std::optional<ZvUser>()> viewer;
        // The custom emoji the lines draw; without them a token reads as typed.
        EmojiCatalogue *emojis = nullptr;
        // The app's chat preferences (text size); the provided one when not given.
        ChatPrefsState *prefs = nullptr;
    };

    explicit LiveChatList(QObject *parent = nullptr);
    explicit LiveChatList(Dependencies dependencies, QObject *parent = nullptr);

    // Follows `chat` from now on (its updates and pin changes); the screen owns it.
    void bind(ChatService *chat);
    // The bound chat, none before the screen made one.
    ChatService *chatService() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasService() const { return !m_chat.isNull(); }
    bool ready() const { return m_ready; }
    bool atBottom() const { return m_atBottom; }
    int unread() const { return m_unread; }
    bool held() const { return m_pointerOver || m_actionsOpen; }
    bool pointerOver() const { return m_pointerOver; }
    // Whether new lines take the list to its end: at the end and not held.
    bool following() const { return m_atBottom && !held(); }
    bool hasPinned() const { return m_pinned.has_value(); }
    ChatMessage pinnedOrEmpty() const { return m_pinned.value_or(ChatMessage()); }
    ChatRichLine pinnedRich() const { return m_pinnedRich; }

    // The list moved: `distanceToEnd` is how far its end lies below the view; not a number while it
    // has no layout (not yet, or hidden under another page), which leaves the viewer's place as it was.
    Q_INVOKABLE void scrolled(double distanceToEnd);
    // The jump button took the list to its end. The pointer, on the button, holds the list again
    // once it moves over the rows (setPointerOver).
    Q_INVOKABLE void jumpedToEnd();
    // The pointer came over the rows or left them; a row's menu opened or closed. When the last hold
    // goes while the list is at its end, what came meanwhile is shown: the list goes to the end.
    Q_INVOKABLE void setPointerOver(bool over);
    Q_INVOKABLE void setActionsOpen(bool open);
    // The viewer's own line is on its way: whatever they were reading, it is what they want to see
    // next, so the update that brings it takes the list to its end.
    void followOwnLine();
    // The pinned bar's close for a viewer who can't moderate: hidden here until the next pin.
    Q_INVOKABLE void dismissPinned();

    // A tap on an anchor of a drawn line: opens a link (http and https only), a mention's profile or
    // the search for a hashtag's tag. Anything we did not make is ignored.
    Q_INVOKABLE void activate(const ChatRichLine &line, const QString &href);
    // A tapped link by the chat's rules (ChatRichText::linkUrl) in the desktop's browser; false when
    // it is no address we open.
    Q_INVOKABLE static bool openLink(const QString &text);
    // The row's "Copy text": the message on the clipboard, and a short notice.
    Q_INVOKABLE void copyText(const ChatMessage &message);

Q_SIGNALS:
    void stateChanged();
    // New rows came while the list was at its end: keep it there, once they are laid out.
    void followEnd();
    // A tapped mention (the name without "@") and a tapped hashtag (the tag without "#").
    void mentionTapped(const QString &username);
    void hashtagTapped(const QString &tag);
    // A short notice for the screen's snack bar.
    void snackBar(const QString &text, int milliseconds);

private:
    void onUpdate();
    void sync(const QList<ChatMessage> &next);
    // Rows dropped from the front and added at the end only, in place; false (nothing changed) when
    // the update is of another kind.
    bool syncTail(const QList<ChatMessage> &next);
    void syncAny(const QList<ChatMessage> &next);
    // A line and what its row draws. The drawn parts are made on the view's first read: of a busy
    // chat's lines only those the column shows pay for their pieces and clock text.
    struct Row
    {
        ChatMessage message;
        mutable std::optional<ChatRichLine> rich;
        mutable std::optional<bool> repliesToMe;
        mutable std::optional<QString> time;
    };
    static Row makeRow(const ChatMessage &m) { return Row{m, {}, {}, {}}; }
    const ChatRichLine &richOf(const Row &row) const;
    bool repliesToMeOf(const Row &row) const;
    const QString &timeOf(const Row &row) const;
    const EmojiMap &emojiMap() const;
    // The emoji map or the text size changed: every line is drawn again.
    void rebuildRich(bool emojisOnly);
    void rebuildPinned();
    double fontSize() const;

    Dependencies m_deps;
    QPointer<ChatService> m_chat;
    QPointer<EmojiCatalogue> m_emojis;
    QPointer<ChatPrefsState> m_prefs;
    QList<Row> m_rows;
    std::optional<ChatMessage> m_pinned;
    ChatRichLine m_pinnedRich;
    bool m_ready = false;
    void setHeld(bool &flag, bool on);

    bool m_atBottom = true;
    int m_unread = 0;
    bool m_pointerOver = false;
    bool m_actionsOpen = false;
    // The last stamp made into a clock text, and that text.
    mutable QString m_lastStamp;
    mutable QString m_lastTime;
};
