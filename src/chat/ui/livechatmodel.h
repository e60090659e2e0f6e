#pragma once

#include "chat/chatmessage.h"
#include "chat/chatrichtext.h"
#include "chat/emojiinfo.h"
#include "chat/chatprefsstate.h"
#include "chat/emojiservice.h"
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
    // The pinned line's text as it is drawn, in its own direction.
    Q_PROPERTY(ChatRichLine pinnedRich READ pinnedRich NOTIFY stateChanged)
    // The emoji picker: loading (the button waits) and what its tabs show.
    Q_PROPERTY(bool emojiLoading READ emojiLoading NOTIFY emojiChanged)
    Q_PROPERTY(QVariantList siteEmojis READ siteEmojiList NOTIFY emojiChanged)
    Q_PROPERTY(QVariantList membershipGifs READ membershipGifList NOTIFY emojiChanged)
    Q_PROPERTY(QVariantList streamerPacks READ streamerPackList NOTIFY emojiChanged)
    Q_PROPERTY(bool showGifTab READ showGifTab NOTIFY emojiChanged)
    Q_PROPERTY(QStringList unicodeEmojis READ unicodeEmojis CONSTANT)

public:
    enum Role { MessageRole = Qt::UserRole + 1, IdRole, AlternateRole, RichRole, RepliesToMeRole, TimeRole };
    static constexpr double atBottomSlack = 80;
    static constexpr std::chrono::milliseconds snackBarFor{4000};

    struct Dependencies
    {
        // The signed-in user, none when signed out; nobody is signed in when it is not given.
        std::function<std::optional<ZvUser>()> viewer;
        // Milliseconds since the epoch, for the ids of rows on their way; the system clock when empty.
        std::function<qint64()> wallClock;
        // Makes the screen's emoji catalogue when a chat is bound; by default one on the chat's client.
        std::function<EmojiService *(ChatService &chat, QObject *owner)> emojis;
        // The app's chat preferences (text size); the provided one when not given.
        ChatPrefsState *prefs = nullptr;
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
    ChatRichLine pinnedRich() const { return m_pinnedRich; }
    EmojiService *emojiService() const { return m_emoji; }
    // The bound chat, none before the screen made one.
    ChatService *chatService() const;

    bool emojiLoading() const { return m_emojiLoading; }
    QList<EmojiInfo> siteEmojis() const;
    QList<EmojiInfo> membershipGifs() const;
    QList<StreamerEmojiPack> streamerPacks() const;
    bool showGifTab() const;
    QVariantList siteEmojiList() const;
    QVariantList membershipGifList() const;
    QVariantList streamerPackList() const;
    // The picker's first tab, in order.
    static QStringList unicodeEmojis();
    // The emoji button: loads what the picker needs, then asks the screen to show it
    // (emojiPickerReady). Nothing while a picker is loading or open.
    Q_INVOKABLE void openEmojiPicker();
    // The picker closed (with a pick or without): the button works again.
    Q_INVOKABLE void emojiPickerClosed();
    // The token the picker inserts for a picture emoji.
    Q_INVOKABLE static QString emojiToken(const QString &name) { return QLatin1Char(':') + name + QLatin1Char(':'); }

    // A tap on an anchor of a drawn line: opens a link (http and https only), a mention's profile or
    // the search for a hashtag's tag. Anything we did not make is ignored.
    Q_INVOKABLE void activate(const ChatRichLine &line, const QString &href);
    // A tapped link by the chat's rules (ChatRichText::linkUrl) in the desktop's browser; false when
    // it is no address we open.
    Q_INVOKABLE static bool openLink(const QString &text);
    // The row's "Copy text": the message on the clipboard, and a short notice.
    Q_INVOKABLE void copyText(const ChatMessage &message);

    // What the snack bar says when a send failed, in the app's language.
    static QString sendFailureText(const ZvError &error);

Q_SIGNALS:
    void stateChanged();
    void sendStateChanged();
    // New rows came while the list was at its end: keep it there, once they are laid out.
    void followEnd();
    // A send needs a signed-in viewer: the screen opens the sign-in screen.
    void loginRequired();
    void emojiChanged();
    // The catalogues are in: the screen opens the picker sheet.
    void emojiPickerReady();
    // A tapped mention (the name without "@") and a tapped hashtag (the tag without "#").
    void mentionTapped(const QString &username);
    void hashtagTapped(const QString &tag);
    // A short notice for the screen's snack bar.
    void snackBar(const QString &text, int milliseconds);
    // A send that went on its way failed: its text goes back into the input, so nothing typed is lost.
    void unsent(const QString &text);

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
    // The emoji map or the text size changed: every line is drawn again.
    void rebuildRich(bool emojisOnly);
    void rebuildPinned();
    double fontSize() const;
    QCoro::Task<> loadPicker();
    QCoro::Task<> runSend(QString text, ChatMessage optimistic, std::optional<ChatMessage> target);

    Dependencies m_deps;
    QPointer<ChatService> m_chat;
    std::optional<ChatMessage> m_replyTo;
    bool m_sendingChat = false;
    QList<Row> m_rows;
    std::optional<ChatMessage> m_pinned;
    ChatRichLine m_pinnedRich;
    QPointer<EmojiService> m_emoji;
    QPointer<ChatPrefsState> m_prefs;
    bool m_emojiLoading = false;
    bool m_packsAsked = false;
    bool m_ready = false;
    bool m_atBottom = true;
    int m_unread = 0;
    // The last stamp made into a clock text, and that text.
    mutable QString m_lastStamp;
    mutable QString m_lastTime;
};
