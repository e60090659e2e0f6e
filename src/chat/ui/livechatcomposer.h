#pragma once

#include "chat/chatmessage.h"
#include "core/errors/zverror.h"
#include "core/values/zvuser.h"
#include "design/screen/rowlistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <optional>

class LiveChatList;

// The input side of a live screen's chat: the line being answered, the slash command palette while a
// line is typed, and the send itself (one at a time, with the optimistic row in the list it writes to).
// A send that fails gives its text back, so nothing typed is lost.
class LiveChatComposer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen")
    Q_PROPERTY(bool sendingChat READ sendingChat NOTIFY sendStateChanged)
    Q_PROPERTY(bool hasReplyTarget READ hasReplyTarget NOTIFY sendStateChanged)
    Q_PROPERTY(ChatMessage replyTarget READ replyTargetOrEmpty NOTIFY sendStateChanged)
    // The palette's rows: maps of `command` and `description` (in the app's language).
    Q_PROPERTY(QVariantList slashSuggestions READ slashSuggestions NOTIFY slashChanged)
    // The same rows for the palette's Repeater: the keyboard's row moving changes none of them.
    Q_PROPERTY(RowListModel *slashRows READ slashRows CONSTANT)
    // The row the keyboard is on (the arrows move it; Enter takes it).
    Q_PROPERTY(int paletteIndex READ paletteIndex NOTIFY slashChanged)
    // The typed line the rows are for: an input shows them while it holds that line (the screen's
    // inputs share the composer).
    Q_PROPERTY(QString paletteLine READ paletteLine NOTIFY paletteLineChanged)

public:
    static constexpr std::chrono::milliseconds snackBarFor{4000};

    struct Dependencies
    {
        // The signed-in user, none when signed out; nobody is signed in when it is not given.
        std::function<std::optional<ZvUser>()> viewer;
        // Milliseconds since the epoch, for the ids of rows on their way; the system clock when empty.
        std::function<qint64()> wallClock;
    };

    // Sends into `list`'s chat; the list outlives it.
    explicit LiveChatComposer(LiveChatList &list, Dependencies dependencies = {}, QObject *parent = nullptr);

    bool sendingChat() const { return m_sendingChat; }
    bool hasReplyTarget() const { return m_replyTo.has_value(); }
    ChatMessage replyTargetOrEmpty() const { return m_replyTo.value_or(ChatMessage()); }
    Q_INVOKABLE void setReplyTarget(const ChatMessage &message);
    Q_INVOKABLE void clearReplyTarget();
    // The send button and the keyboard's send: true when the message went on its way (the input is
    // to be emptied); false when there was nothing to send, a send still runs, the viewer has to
    // sign in first, the chat has not started, or the line is a command still being typed (the text
    // stays in each case).
    Q_INVOKABLE bool sendChat(const QString &text);
    // A slash and the start of a command's name, nothing after it ("/ba"): never a line of the chat.
    static bool isHalfTypedCommand(const QString &text);
    // What the snack bar says when a send failed, in the app's language.
    static QString sendFailureText(const ZvError &error);

    QVariantList slashSuggestions() const;
    RowListModel *slashRows() { return &m_slashRows; }
    QString paletteLine() const { return m_paletteLine; }
    int paletteIndex() const { return m_paletteIndex; }
    // The arrow keys: the next (1) or the previous (-1) row, round the ends.
    Q_INVOKABLE void movePalette(int step);
    // What Enter does in an input holding `text`: while the palette shows for it and the command's
    // name is still being typed, the command of the keyboard's row (the input is to be completed to
    // it); else "" (Enter sends).
    Q_INVOKABLE QString completionFor(const QString &text) const;
    // The input's text changed: the palette follows it, for a viewer who may use the commands
    // (ChatModerator::canShowSlashPalette).
    Q_INVOKABLE void inputChanged(const QString &text, bool commandsAllowed);
    // A palette row was taken (the input now holds the command and a blank): the palette closes
    // until the next edit.
    Q_INVOKABLE void closePalette();

Q_SIGNALS:
    void sendStateChanged();
    void slashChanged();
    void paletteLineChanged();
    // A send needs a signed-in viewer: the screen opens the sign-in screen.
    void loginRequired();
    // A short notice for the screen's snack bar.
    void snackBar(const QString &text, int milliseconds);
    // A send that went on its way failed: its text goes back into the input, so nothing typed is lost.
    void unsent(const QString &text);
    // A line that was one of the slash commands went out and the service took it: `command` is the
    // command word ("/title"), `argument` what followed it, trimmed.
    void commandSent(const QString &command, const QString &argument);

private:
    QCoro::Task<> runSend(QString text, ChatMessage optimistic, std::optional<ChatMessage> target);
    void announceCommand(const QString &text);

    LiveChatList &m_list;
    RowListModel m_slashRows;
    Dependencies m_deps;
    std::optional<ChatMessage> m_replyTo;
    bool m_sendingChat = false;
    QStringList m_slash; // the commands offered, in order
    int m_paletteIndex = 0;
    QString m_paletteLine;
};
