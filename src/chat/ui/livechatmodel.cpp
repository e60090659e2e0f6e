#include "livechatmodel.h"

#include "chat/chatservice.h"

#include <QSet>
#include <cmath>

LiveChatModel::LiveChatModel(QObject *parent)
    : QAbstractListModel(parent)
{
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
