#pragma once

#include "chatmessage.h"

#include <QList>
#include <functional>
#include <optional>

// The lines of one channel's chat as the viewer sees them: the service's rows in ascending id, then
// the viewer's own rows still on their way (no server id yet) in the order they were sent; no id twice;
// a row's stored copy takes its place; a deleted line does not come back. Over `capTrigger` rows the
// oldest go, down to `capKeep`. It holds the pinned message too.
//
// Plain data, told every change by its owner (the chat service), which says when the change is news.
class ChatMessageStore
{
public:
    static constexpr int capTrigger = 250;
    static constexpr int capKeep = 200;
    // The last deleted ids are remembered (the oldest forgotten first), so that a poll or a second
    // push cannot bring them back; bounded, so it never grows with the chat.
    static constexpr int keptDeletions = 1024;

    const QList<ChatMessage> &messages() const { return m_messages; }
    const std::optional<ChatMessage> &pinned() const { return m_pinned; }

    // A line of the service; false when it is not taken: blank, without an id of 1 or more (it could
    // be neither ordered nor told from its next copy), shown already, or deleted. A row on its way of
    // the same text and author (either may be unknown) is its stored copy's to replace.
    bool add(const ChatMessage &m);
    // The viewer's own line, shown while its send runs; it has no server id. False when blank.
    bool addOnItsWay(const ChatMessage &m);
    // Removes the rows `drop` picks; the ids of the service's rows among them stay deleted. How many went.
    qsizetype removeWhere(const std::function<bool(const ChatMessage &)> &drop);

    // Some pin, or none.
    void setPinned(std::optional<ChatMessage> pinned) { m_pinned = std::move(pinned); }
    // Forgets every line and deletion (a new start); the pin stays until the next one is set.
    void clear();

private:
    bool take(const ChatMessage &m, bool onItsWay);
    void insertSorted(const ChatMessage &m);
    // Where the rows with a server id end: the ones on their way follow them.
    qsizetype sortedEnd() const;
    // A line of this id is shown, or was deleted.
    bool seen(qint64 id) const;
    void rememberDeleted(qint64 id);

    QList<ChatMessage> m_messages;
    // The newest id taken in; a line past it is new without looking further.
    qint64 m_newestId = 0;
    // The ids of the last deleted lines, the oldest overwritten first at m_deletedAt.
    QList<qint64> m_deletedIds;
    qsizetype m_deletedAt = 0;
    std::optional<ChatMessage> m_pinned;
};
