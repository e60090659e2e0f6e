#include "livechatmodel.h"

#include "chat/chatservice.h"
#include "core/async/lateguard.h"
#include "core/errors/zverror.h"
#include "design/s.h"
#include "design/views/zvfriendlynetworkerror.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

LiveChatModel::LiveChatModel(QObject *parent)
    : LiveChatModel(Dependencies{}, parent)
{
}

LiveChatModel::LiveChatModel(Dependencies dependencies, QObject *parent)
    : QAbstractListModel(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.wallClock)
        m_deps.wallClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void LiveChatModel::bind(ChatService *chat)
{
    m_chat = chat;
    if (!chat)
        return;
    QPointer<LiveChatModel> self(this);
    chat->onUpdate = [self] {
        if (self)
            self->onUpdate();
    };
    chat->onPinned = [self](const std::optional<ChatMessage> &pinned) {
        if (!self)
            return;
        self->m_pinned = pinned;
        Q_EMIT self->stateChanged();
    };
    m_pinned = chat->pinned();
    sync(chat->messages());
    Q_EMIT stateChanged();
}

void LiveChatModel::onUpdate()
{
    const bool wasAtBottom = m_atBottom;
    sync(m_chat ? m_chat->messages() : QList<ChatMessage>());
    m_ready = true;
    if (!wasAtBottom)
        ++m_unread;
    Q_EMIT stateChanged();
    if (wasAtBottom)
        Q_EMIT followEnd();
}

void LiveChatModel::sync(const QList<ChatMessage> &next)
{
    QSet<qint64> kept;
    for (const ChatMessage &m : next)
        kept.insert(m.id());
    // What went: trimmed history, deleted lines, optimistic rows the stored ones replaced.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!kept.contains(m_rows.at(i).id())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // The rows left keep their order in the new list; what is new goes in between.
    int j = 0;
    for (int i = 0; i < next.size(); ++i) {
        if (j < m_rows.size() && m_rows.at(j).id() == next.at(i).id()) {
            m_rows[j] = next.at(i);
            ++j;
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, next.at(i));
        endInsertRows();
        ++j;
    }
}

int LiveChatModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LiveChatModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &m = m_rows.at(index.row());
    switch (role) {
    case MessageRole:
        return QVariant::fromValue(m);
    case IdRole:
        return m.id();
    case AlternateRole:
        return m.id() % 2 != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChatModel::roleNames() const
{
    return {{MessageRole, "message"}, {IdRole, "messageId"}, {AlternateRole, "alternate"}};
}

void LiveChatModel::scrolled(double distanceToEnd)
{
    const bool atEnd = !std::isnan(distanceToEnd) && distanceToEnd <= atBottomSlack;
    if (atEnd == m_atBottom && !(atEnd && m_unread > 0))
        return;
    m_atBottom = atEnd;
    if (atEnd)
        m_unread = 0;
    Q_EMIT stateChanged();
}

void LiveChatModel::jumpedToEnd()
{
    m_atBottom = true;
    m_unread = 0;
    Q_EMIT stateChanged();
}

void LiveChatModel::dismissPinned()
{
    m_pinned.reset();
    Q_EMIT stateChanged();
}

void LiveChatModel::setReplyTarget(const ChatMessage &message)
{
    m_replyTo = message;
    Q_EMIT sendStateChanged();
}

void LiveChatModel::clearReplyTarget()
{
    m_replyTo.reset();
    Q_EMIT sendStateChanged();
}

bool LiveChatModel::sendChat(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || m_sendingChat)
        return false;
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    if (!viewer) {
        Q_EMIT loginRequired();
        return false;
    }
    ChatService *chat = m_chat;
    if (!chat || chat->channelId() < 1) {
        // Nothing would carry the message yet: it stays in the input, and the viewer is told why.
        Q_EMIT snackBar(S::chatNotStarted(), int(snackBarFor.count()));
        return false;
    }
    const std::optional<ChatMessage> target = m_replyTo;
    m_sendingChat = true;
    // Whatever the viewer was reading, their own line is what they want to see next: the optimistic
    // row's update (which the service reports before the post goes out) takes the list to its end.
    m_atBottom = true;
    m_unread = 0;
    ChatMessage optimistic = ChatMessage::optimistic(text, viewer, target ? &*target : nullptr, m_deps.wallClock());
    m_replyTo.reset();
    Q_EMIT sendStateChanged();
    runSend(text, std::move(optimistic), target && target->id() > 0 ? target->id() : 0);
    return true;
}

QCoro::Task<> LiveChatModel::runSend(QString text, ChatMessage optimistic, qint64 replyToId)
{
    const LateGuard guard(this);
    const QPointer<ChatService> chat = m_chat;
    try {
        if (chat) {
            QCoro::Task<> sending = chat->send(std::move(text), std::move(optimistic), replyToId);
            co_await std::move(sending);
        }
    } catch (...) {
        if (guard)
            Q_EMIT snackBar(sendFailureText(ZvError::fromCurrentException()), int(snackBarFor.count()));
    }
    if (guard) {
        m_sendingChat = false;
        Q_EMIT sendStateChanged();
    }
}

QString LiveChatModel::sendFailureText(const ZvError &error)
{
    // The service's refusal for a signed-out viewer is a text of our own table: say it in the app's
    // language. Every other failure reads as the friendly sentence for its kind (a refusal keeps the
    // service's own words).
    if (error.kind() == ZvError::Kind::Api && error.message() == S::text(S::Text::signInToChat, false))
        return S::signInToChat();
    return zvFriendlyNetworkError(error, S::persianNow());
}
