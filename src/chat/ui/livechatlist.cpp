/*
 * Keeps a list model's rows in step with the message list the bound chat service reports, and
 * works out whether the view should move to new lines. An update passes the whole message list to
 * sync(), which turns the difference into row removals, inserts and data changes. Rows start with
 * the message alone; data() has their drawn parts made on first read and kept in the row until it
 * is replaced or rebuildRich() clears its line. Scroll place, pointer and open actions together
 * form following(), which decides whether an update emits followEnd or raises the unread count.
 */
#include "livechatlist.h"

#include "chat/chatrowlook.h"
#include "chat/chatservice.h"
#include "core/navigation/navigator.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvlinks.h"
#include "emojicatalogue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <cmath>

LiveChatList::LiveChatList(QObject *parent)
    : LiveChatList(Dependencies{}, parent)
{
}

LiveChatList::LiveChatList(Dependencies dependencies, QObject *parent)
    : QAbstractListModel(parent)
    , m_deps(std::move(dependencies))
    , m_emojis(m_deps.emojis)
{
    m_prefs = m_deps.prefs ? m_deps.prefs : Providers::get<ChatPrefsState>();
    if (m_prefs) {
        // Emoji runs are drawn 2 px above the text size: a new size draws every line again.
        connect(m_prefs, &ChatPrefsState::changed, this, [this, size = m_prefs->fontSize()]() mutable {
            // The lambda carries its own copy of the last size, so a change signal that leaves the
            // size alone keeps the built lines.
            if (!m_prefs || m_prefs->fontSize() == size)
                return;
            size = m_prefs->fontSize();
            rebuildRich(false);
        });
    }
    if (m_emojis)
        connect(m_emojis, &EmojiCatalogue::mapChanged, this, [this] { rebuildRich(true); });
}

double LiveChatList::fontSize() const
{
    return m_prefs ? m_prefs->fontSize() : ChatPrefsState::defaultFontSize;
}

const EmojiMap &LiveChatList::emojiMap() const
{
    // The map is returned by reference, so the empty fallback has to outlive the call.
    static const EmojiMap none;
    return m_emojis ? m_emojis->emojiMap() : none;
}

const ChatRichLine &LiveChatList::richOf(const Row &row) const
{
    // The reference returned points into the row: it holds only until the line is reset or the row
    // is replaced or removed.
    if (!row.rich)
        row.rich = ChatRichText::build(row.message.message(), emojiMap(), true, fontSize());
    return *row.rich;
}

bool LiveChatList::repliesToMeOf(const Row &row) const
{
    if (!row.repliesToMe) {
        const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
        row.repliesToMe = ChatRowLook::repliesTo(row.message, viewer);
    }
    return *row.repliesToMe;
}

const QString &LiveChatList::timeOf(const Row &row) const
{
    if (!row.time) {
        // Lines of one moment share their stamp: its clock text (a time-zone lookup) is made once.
        const QString createdAt = row.message.createdAt().value_or(QString());
        // A null QString equals an empty one. Without the null check, a first line with no stamp
        // would match the initial state and take a clock text that was never made.
        if (createdAt != m_lastStamp || m_lastStamp.isNull()) {
            m_lastStamp = createdAt;
            m_lastTime = ChatRowLook::timeText(createdAt);
        }
        row.time = m_lastTime;
    }
    return *row.time;
}

void LiveChatList::rebuildRich(bool emojisOnly)
{
    // A new emoji map only changes lines that can hold a token.
    for (Row &row : m_rows)
        if (!emojisOnly || row.message.message().contains(QLatin1Char(':')))
            row.rich.reset();
    // Resetting builds nothing: this signal makes the view read RichRole again, and richOf() then
    // builds the lines it asks for. With no rows the last index would be row -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {RichRole});
    rebuildPinned();
}

void LiveChatList::rebuildPinned()
{
    // The pinned bar reads in its text's own direction.
    m_pinnedRich = m_pinned ? ChatRichText::build(m_pinned->message(), emojiMap(),
                                                  ChatRichText::containsRtl(m_pinned->message()), 12.5,
                                                  m_pinned->name())
                            : ChatRichLine();
    Q_EMIT stateChanged();
}

void LiveChatList::bind(ChatService *chat)
{
    // Without this the former chat would go on driving the rows, and binding the same chat twice
    // would run onUpdate() twice per update.
    if (m_chat)
        disconnect(m_chat, nullptr, this, nullptr);
    m_chat = chat;
    if (!chat)
        return;
    connect(chat, &ChatService::updated, this, &LiveChatList::onUpdate);
    connect(chat, &ChatService::pinnedChanged, this, [this, chat] {
        m_pinned = chat->pinned();
        rebuildPinned();
    });
    m_pinned = chat->pinned();
    // Messages the chat already holds become rows at once, but ready() turns true only with the
    // first update.
    sync(chat->messages());
    rebuildPinned();
}

ChatService *LiveChatList::chatService() const
{
    return m_chat.data();
}

void LiveChatList::onUpdate()
{
    // Read before sync(): its row signals reach the view at once, and a scrolled() call coming
    // back from there could change the answer.
    const bool wasFollowing = following();
    sync(m_chat ? m_chat->messages() : QList<ChatMessage>());
    m_ready = true;
    // Counts updates, not lines: one update with three new messages adds 1.
    if (!wasFollowing)
        ++m_unread;
    Q_EMIT stateChanged();
    if (wasFollowing)
        Q_EMIT followEnd();
}

namespace {
// The service hands the same messages again and again: a text shared with the row's is the same text.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}
} // namespace

void LiveChatList::sync(const QList<ChatMessage> &next)
{
    if (!syncTail(next))
        syncAny(next);
}

bool LiveChatList::syncTail(const QList<ChatMessage> &next)
{
    // The usual update: the oldest rows trimmed off the front, the rest as they were, the new rows
    // after them. Anything else (a deletion in the middle, history before the first row, an
    // optimistic row replaced) takes the general way.
    const qsizetype have = m_rows.size();
    // The number of old rows to drop. Rows 1, 2, 3, 4 against messages 3, 4, 5 give cut 2 and kept
    // 2: the first two rows go and 5 is inserted at index 2.
    qsizetype cut = 0;
    if (!next.isEmpty()) {
        const qint64 firstId = next.first().id();
        while (cut < have && m_rows.at(cut).message.id() != firstId)
            ++cut;
        if (cut == have && have > 0)
            return false;
    } else {
        cut = have;
    }
    const qsizetype kept = have - cut;
    // Fewer messages than kept rows means something went at the end: rows 1, 2, 3 against 1, 2 are
    // left to syncAny().
    if (kept > next.size())
        return false;
    // Rows still holding the very line the service hands again are as they were: only the others
    // are compared by id, and then by text.
    bool allCopies = true;
    for (qsizetype i = 0; i < kept; ++i) {
        const ChatMessage &mine = m_rows.at(cut + i).message;
        if (mine.isCopyOf(next.at(i)))
            continue;
        allCopies = false;
        if (mine.id() != next.at(i).id())
            return false;
    }
    // Every check that can return false lies above this line, so syncAny() starts from untouched
    // rows.
    if (cut > 0) {
        beginRemoveRows({}, 0, int(cut) - 1);
        m_rows.remove(0, cut);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < kept && !allCopies; ++i) {
        if (!sameText(m_rows.at(i).message.message(), next.at(i).message())) {
            // A fresh row also drops the drawn parts cached for the old text.
            m_rows[i] = makeRow(next.at(i));
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (next.size() > kept) {
        beginInsertRows({}, int(kept), int(next.size()) - 1);
        for (qsizetype i = kept; i < next.size(); ++i)
            m_rows.append(makeRow(next.at(i)));
        endInsertRows();
    }
    return true;
}

void LiveChatList::syncAny(const QList<ChatMessage> &next)
{
    QSet<qint64> kept;
    kept.reserve(next.size());
    for (const ChatMessage &m : next)
        kept.insert(m.id());
    // What went: trimmed history, deleted lines, optimistic rows the stored ones replaced.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // Walking from the end, a removal shifts only rows already looked at.
        if (!kept.contains(m_rows.at(i).message.id())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // The rows left keep their order in the new list; what is new goes in between.
    int j = 0;
    // Rows before i already match the new list, and j keeps pace with i. Rows 1, 2, 4 against 1,
    // 3, 4: 2 is gone by now, 3 is inserted at index 1, and 4, pushed to index 2, matches.
    for (int i = 0; i < next.size(); ++i) {
        if (j < m_rows.size() && m_rows.at(j).message.id() == next.at(i).id()) {
            if (!sameText(m_rows.at(j).message.message(), next.at(i).message())) {
                m_rows[j] = makeRow(next.at(i));
                Q_EMIT dataChanged(index(j), index(j));
            }
            ++j;
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, makeRow(next.at(i)));
        endInsertRows();
        ++j;
    }
}

int LiveChatList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LiveChatList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const ChatMessage &m = row.message;
    switch (role) {
    case MessageRole:
        return QVariant::fromValue(m);
    case RichRole:
        return QVariant::fromValue(richOf(row));
    case RepliesToMeRole:
        return repliesToMeOf(row);
    case TimeRole:
        return timeOf(row);
    case IdRole:
        return m.id();
    case AlternateRole:
        // The stripe follows the id, not the row number, so a line keeps its shade when older rows
        // are trimmed. An odd negative id leaves -1, which is why the test is against 0.
        return m.id() % 2 != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChatList::roleNames() const
{
    return {{MessageRole, "message"}, {IdRole, "messageId"}, {AlternateRole, "alternate"}, {RichRole, "rich"}, {RepliesToMeRole, "repliesToMe"}, {TimeRole, "timeText"}};
}

void LiveChatList::scrolled(double distanceToEnd)
{
    // No layout (a hidden list, under another page): where the viewer stands has not changed.
    if (std::isnan(distanceToEnd))
        return;
    const bool atEnd = distanceToEnd <= atBottomSlack;
    // Updates that came while the list was held at its end leave a count behind, so a move within
    // the slack still has to clear it although atBottom stays true.
    if (atEnd == m_atBottom && !(atEnd && m_unread > 0))
        return;
    m_atBottom = atEnd;
    if (atEnd)
        m_unread = 0;
    Q_EMIT stateChanged();
}

void LiveChatList::jumpedToEnd()
{
    // An open row menu is left as it is and goes on holding the list.
    m_atBottom = true;
    m_unread = 0;
    m_pointerOver = false;
    Q_EMIT stateChanged();
}

void LiveChatList::followOwnLine()
{
    // Sends no signal: the update that brings the line finds following() true, unless a row's
    // actions are open, and onUpdate() then signals.
    m_atBottom = true;
    m_unread = 0;
    m_pointerOver = false;
}

void LiveChatList::setPointerOver(bool over)
{
    setHeld(m_pointerOver, over);
}

void LiveChatList::setActionsOpen(bool open)
{
    setHeld(m_actionsOpen, open);
}

void LiveChatList::setHeld(bool &flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    // Still false while the other flag holds the list or the viewer has scrolled away, so closing
    // a menu with the pointer over the rows releases nothing.
    const bool released = following();
    if (released)
        m_unread = 0;
    Q_EMIT stateChanged();
    if (released)
        Q_EMIT followEnd();
}

void LiveChatList::dismissPinned()
{
    // With no message kept, a later rebuildPinned() for a new text size or emoji map leaves the
    // bar hidden.
    m_pinned.reset();
    m_pinnedRich = {};
    Q_EMIT stateChanged();
}

void LiveChatList::copyText(const ChatMessage &message)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(message.message());
    Q_EMIT snackBar(S::copied(), int(snackBarFor.count()));
}

bool LiveChatList::openLink(const QString &text)
{
    const QUrl url = ChatRichText::linkUrl(text);
    // An address the chat's rules turn down is never handed to the desktop.
    return url.isValid() && ZvLinks::openExternal(url.toString(QUrl::FullyEncoded));
}

void LiveChatList::activate(const ChatRichLine &line, const QString &href)
{
    const QString target = line.tapTarget(href);
    switch (line.tapKind(href)) {
    case ChatRichLine::Tap::Link:
        openLink(target);
        break;
    case ChatRichLine::Tap::Mention:
        Q_EMIT mentionTapped(target);
        // The signal goes out even where no navigator is provided; only the page change is
        // skipped.
        if (Navigator *navigator = Providers::get<Navigator>())
            navigator->open(Routes::UserProfile, {{QStringLiteral("username"), target}});
        break;
    case ChatRichLine::Tap::Hashtag:
        Q_EMIT hashtagTapped(target);
        if (Navigator *navigator = Providers::get<Navigator>())
            navigator->open(Routes::Search, {{QStringLiteral("initialQuery"), target}});
        break;
    case ChatRichLine::Tap::None:
        break;
    }
}
