#include "chatmessagestore.h"

#include <algorithm>

bool ChatMessageStore::add(const ChatMessage &m)
{
    return take(m, false);
}

bool ChatMessageStore::addOnItsWay(const ChatMessage &m)
{
    return take(m, true);
}

bool ChatMessageStore::take(const ChatMessage &m, bool onItsWay)
{
    if (m.message().trimmed().isEmpty())
        return false;
    if (m.id() < 1) {
        if (!onItsWay)
            return false;
        m_messages.append(m);
    } else {
        if (seen(m.id()))
            return false;
        m_newestId = std::max(m_newestId, m.id());
        // Rows on their way sit in the tail only.
        const qsizetype tail = sortedEnd();
        const auto twin = std::find_if(m_messages.cbegin() + tail, m_messages.cend(), [&m](const ChatMessage &row) {
            return row.id() < 0 && row.message() == m.message()
                && (row.userId() == 0 || m.userId() == 0 || row.userId() == m.userId());
        });
        if (twin != m_messages.cend())
            m_messages.erase(twin);
        insertSorted(m);
    }
    if (m_messages.size() > capTrigger) {
        // The ids cut away are forgotten with their rows.
        m_messages.remove(0, m_messages.size() - capKeep);
    }
    return true;
}

bool ChatMessageStore::seen(qint64 id) const
{
    // The usual line is newer than any before it.
    if (id > m_newestId)
        return false;
    const auto end = m_messages.cbegin() + sortedEnd();
    const auto at = std::lower_bound(m_messages.cbegin(), end, id,
                                     [](const ChatMessage &row, qint64 id) { return row.id() < id; });
    if (at != end && at->id() == id)
        return true;
    return m_deletedIds.contains(id);
}

qsizetype ChatMessageStore::sortedEnd() const
{
    qsizetype end = m_messages.size();
    while (end > 0 && m_messages.at(end - 1).id() < 1)
        --end;
    return end;
}

void ChatMessageStore::insertSorted(const ChatMessage &m)
{
    // Rows without a server id (the optimistic ones) stay in the tail in the order they came; the
    // sorted rows end before them.
    const qsizetype boundary = sortedEnd();
    if (boundary == 0 || m_messages.at(boundary - 1).id() < m.id()) {
        m_messages.insert(boundary, m);
        return;
    }
    const auto at = std::lower_bound(m_messages.cbegin(), m_messages.cbegin() + boundary, m.id(),
                                     [](const ChatMessage &row, qint64 id) { return row.id() < id; });
    m_messages.insert(at - m_messages.cbegin(), m);
}

qsizetype ChatMessageStore::removeWhere(const std::function<bool(const ChatMessage &)> &drop)
{
    // Removed ids stay seen: a later poll cannot bring a deleted message back.
    return m_messages.removeIf([this, &drop](const ChatMessage &m) {
        if (!drop(m))
            return false;
        if (m.id() >= 1)
            rememberDeleted(m.id());
        return true;
    });
}

void ChatMessageStore::rememberDeleted(qint64 id)
{
    if (m_deletedIds.size() < keptDeletions) {
        m_deletedIds.append(id);
        return;
    }
    m_deletedIds[m_deletedAt] = id;
    m_deletedAt = (m_deletedAt + 1) % keptDeletions;
}

void ChatMessageStore::clear()
{
    m_messages.clear();
    m_newestId = 0;
    m_deletedIds.clear();
    m_deletedAt = 0;
}
