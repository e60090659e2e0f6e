#include "livechatcomposer.h"

#include "chat/chatservice.h"
#include "chat/slashcommands.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "livechatlist.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

LiveChatComposer::LiveChatComposer(LiveChatList &list, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.wallClock)
        m_deps.wallClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_slashRows.follow(this, &LiveChatComposer::slashChanged, [this] { return slashSuggestions(); });
}

void LiveChatComposer::setReplyTarget(const ChatMessage &message)
{
    m_replyTo = message;
    Q_EMIT sendStateChanged();
}

void LiveChatComposer::clearReplyTarget()
{
    m_replyTo.reset();
    Q_EMIT sendStateChanged();
}

bool LiveChatComposer::sendChat(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || m_sendingChat || isHalfTypedCommand(text))
        return false;
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    if (!viewer) {
        Q_EMIT loginRequired();
        return false;
    }
    ChatService *chat = m_list.chatService();
    if (!chat || chat->channelId() < 1) {
        // Nothing would carry the message yet: it stays in the input, and the viewer is told why.
        Q_EMIT snackBar(S::chatNotStarted(), int(snackBarFor.count()));
        return false;
    }
    const std::optional<ChatMessage> target = m_replyTo;
    m_sendingChat = true;
    // The optimistic row's update (which the service reports before the post goes out) takes the
    // list to its end.
    m_list.followOwnLine();
    ChatMessage optimistic = ChatMessage::optimistic(text, viewer, target ? &*target : nullptr, m_deps.wallClock());
    m_replyTo.reset();
    Q_EMIT sendStateChanged();
    zvStart(runSend(text, std::move(optimistic), target), lcChat(), "sending a chat message");
    return true;
}

QCoro::Task<> LiveChatComposer::runSend(QString text, ChatMessage optimistic, std::optional<ChatMessage> target)
{
    const LateGuard guard(this);
    const QPointer<ChatService> chat = m_list.chatService();
    const qint64 replyToId = target && target->id() > 0 ? target->id() : 0;
    try {
        if (chat) {
            QCoro::Task<> sending = chat->send(text, std::move(optimistic), replyToId);
            co_await std::move(sending);
            if (guard)
                announceCommand(text);
        }
    } catch (...) {
        if (guard) {
            Q_EMIT snackBar(sendFailureText(ZvError::fromCurrentException()), int(snackBarFor.count()));
            // The line did not go out: the viewer gets it back to send again, with what it answered
            // unless another line has been chosen meanwhile.
            if (target && !m_replyTo) {
                m_replyTo = target;
                Q_EMIT sendStateChanged();
            }
            Q_EMIT unsent(text);
        }
    }
    if (guard) {
        m_sendingChat = false;
        Q_EMIT sendStateChanged();
    }
}

void LiveChatComposer::announceCommand(const QString &text)
{
    // The service carries the commands out and answers them as any line; the screen says what came of
    // the ones whose result it shows.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString line = text.trimmed();
    const qsizetype at = line.indexOf(blank);
    const QString word = (at < 0 ? line : line.left(at)).toLower();
    for (const SlashCommand &c : slashCommands()) {
        if (c.command == word) {
            Q_EMIT commandSent(word, at < 0 ? QString() : line.mid(at).trimmed());
            return;
        }
    }
}

QString LiveChatComposer::sendFailureText(const ZvError &error)
{
    // The service's refusal for a signed-out viewer is a text of our own table: say it in the app's
    // language. Every other failure reads as the friendly sentence for its kind (a refusal keeps the
    // service's own words).
    if (error.kind() == ZvError::Kind::Api && error.message() == S::text(S::Text::signInToChat, false))
        return S::signInToChat();
    return zvFriendlyNetworkError(error, S::persianNow());
}

bool LiveChatComposer::isHalfTypedCommand(const QString &text)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString word = text.trimmed().toLower();
    if (!word.startsWith(QLatin1Char('/')) || word.contains(blank))
        return false;
    const QList<SlashCommand> &all = slashCommands();
    const bool whole = std::any_of(all.cbegin(), all.cend(), [&word](const SlashCommand &c) { return c.command == word; });
    const bool started = std::any_of(all.cbegin(), all.cend(), [&word](const SlashCommand &c) { return c.command.startsWith(word); });
    return started && !whole;
}

void LiveChatComposer::movePalette(int step)
{
    const int rows = int(m_slash.size());
    if (rows == 0 || step == 0)
        return;
    m_paletteIndex = ((m_paletteIndex + step) % rows + rows) % rows;
    Q_EMIT slashChanged();
}

QString LiveChatComposer::completionFor(const QString &text) const
{
    // Once a blank follows the name, the row is only a reminder: Enter sends the line.
    const auto typed = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
    if (m_slash.isEmpty() || text != m_paletteLine || std::find(typed, text.cend(), QLatin1Char(' ')) != text.cend())
        return {};
    return m_slash.value(m_paletteIndex);
}

QVariantList LiveChatComposer::slashSuggestions() const
{
    QVariantList out;
    const bool persian = S::persianNow();
    for (const SlashCommand &c : slashCommands()) {
        if (m_slash.contains(c.command))
            out << QVariantMap{{QStringLiteral("command"), c.command},
                               {QStringLiteral("description"), persian ? c.descriptionFa : c.descriptionEn}};
    }
    return out;
}

void LiveChatComposer::inputChanged(const QString &text, bool commandsAllowed)
{
    QStringList next;
    if (commandsAllowed)
        for (const SlashCommand &c : filterSlashCommands(text))
            next << c.command;
    if (text != m_paletteLine) {
        m_paletteLine = text;
        Q_EMIT paletteLineChanged();
    }
    // The same rows again: nothing to redraw, and the keyboard's row stays.
    if (next == m_slash)
        return;
    m_slash = next;
    m_paletteIndex = 0;
    Q_EMIT slashChanged();
}

void LiveChatComposer::closePalette()
{
    if (m_slash.isEmpty())
        return;
    m_slash.clear();
    m_paletteIndex = 0;
    Q_EMIT slashChanged();
}
