/*
 * Keeps a chat's messages as list rows for the view and carries the state of sending, replying and
 * the emoji picker beside them. A service update enters through onUpdate, and sync first tries the
 * cheap trim-and-append path, then a general merge by id. What a row draws is made on first read
 * and cached in the row, so replacing the row or clearing its cache is what makes it be drawn
 * anew. Sending and picker loading are coroutines that test a guard after their waits before they
 * touch the model again.
 */
#include "livechatmodel.h"

#include "chat/chatprefsstate.h"
#include "chat/chatrowlook.h"
#include "chat/chatservice.h"
#include "chat/emojiservice.h"
#include "core/async/lateguard.h"
#include "core/navigation/navigator.h"
#include "core/registry/providers.h"
#include "core/errors/zverror.h"
#include "design/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "design/views/zvlinks.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QSet>
#include <cmath>

LiveChatModel::LiveChatModel(QObject *parent)
    : LiveChatModel(Dependencies{}, parent)
{
}

// Fills the gaps in the given dependencies. The viewer function alone may stay empty, which is why
// its callers test it before the call and read an empty one as nobody signed in.
LiveChatModel::LiveChatModel(Dependencies dependencies, QObject *parent)
    : QAbstractListModel(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.wallClock)
        m_deps.wallClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_deps.emojis)
        m_deps.emojis = [](ChatService &chat, QObject *owner) { return new EmojiService(chat.client(), owner); };
    // The provider may have nothing to give, so m_prefs can be null from here on; fontSize() then
    // answers with the default size.
    m_prefs = m_deps.prefs ? m_deps.prefs : Providers::get<ChatPrefsState>();
    if (m_prefs) {
        // Emoji runs are drawn 2 px above the text size: a new size draws every line again.
        connect(m_prefs, &ChatPrefsState::changed, this, [this, size = m_prefs->fontSize()]() mutable {
            // The mutable lambda carries the size the lines were last drawn with, so a change that
            // leaves the size alone throws no cached line away.
            if (!m_prefs || m_prefs->fontSize() == size)
                return;
            size = m_prefs->fontSize();
            rebuildRich(false);
        });
    }
}

double LiveChatModel::fontSize() const
{
    return m_prefs ? m_prefs->fontSize() : ChatPrefsState::defaultFontSize;
}

// Builds the drawn line on first read and keeps it in the row; the field is mutable because data()
// is const. Before an emoji service exists the line is built with an empty map, and
// rebuildRich(true) clears it once the map changes. The returned reference points into the row, so
// it must not be held across a reset or a sync.
const ChatRichLine &LiveChatModel::richOf(const Row &row) const
{
    static const EmojiMap none;
    if (!row.rich)
        row.rich = ChatRichText::build(row.message.message(), m_emoji ? m_emoji->emojiMap() : none, true, fontSize());
    return *row.rich;
}

// Worked out once, with the viewer known at the first read, and kept for as long as the row itself
// is kept.
bool LiveChatModel::repliesToMeOf(const Row &row) const
{
    if (!row.repliesToMe) {
        const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
        row.repliesToMe = ChatRowLook::repliesTo(row.message, viewer);
    }
    return *row.repliesToMe;
}

const QString &LiveChatModel::timeOf(const Row &row) const
{
    if (!row.time) {
        // Lines of one moment share their stamp: its clock text (a time-zone lookup) is made once.
        const QString createdAt = row.message.createdAt().value_or(QString());
        // QString treats null and empty as equal, so a first row without a stamp would match the
        // initial null m_lastStamp and take a clock text that was never made. The isNull test
        // sends that case through timeText.
        if (createdAt != m_lastStamp || m_lastStamp.isNull()) {
            m_lastStamp = createdAt;
            m_lastTime = ChatRowLook::timeText(createdAt);
        }
        row.time = m_lastTime;
    }
    return *row.time;
}

// Only clears the caches and reports one change over the whole list; richOf builds a line again
// when the view next reads it. The pinned line has no such cache and is rebuilt right away, which
// also emits stateChanged.
void LiveChatModel::rebuildRich(bool emojisOnly)
{
    // A new emoji map only changes lines that can hold a token.
    for (Row &row : m_rows)
        if (!emojisOnly || row.message.message().contains(QLatin1Char(':')))
            row.rich.reset();
    // With no rows the last index would be -1, which is no valid range to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {RichRole});
    rebuildPinned();
}

// Call this after m_pinned, the emoji map or the text size changes. The bar has its own fixed size
// of 12.5, whatever the preference says, and no pin gives an empty line. It emits stateChanged
// itself, so bind and rebuildRich rely on it for that.
void LiveChatModel::rebuildPinned()
{
    static const EmojiMap none;
    // The pinned bar reads in its text's own direction.
    m_pinnedRich = m_pinned ? ChatRichText::build(m_pinned->message(), m_emoji ? m_emoji->emojiMap() : none,
                                                  ChatRichText::containsRtl(m_pinned->message()), 12.5,
                                                  m_pinned->name())
                            : ChatRichLine();
    Q_EMIT stateChanged();
}

void LiveChatModel::bind(ChatService *chat)
{
    // Drops every connection from the former chat to this model, lambdas included. Binding the
    // same chat again would otherwise handle each of its updates twice.
    if (m_chat)
        disconnect(m_chat, nullptr, this, nullptr);
    m_chat = chat;
    if (!chat)
        return;
    // The emoji service is made for the first chat bound and kept for later ones, with this model
    // passed as its owner. It is connected before ensureLoaded, so a change reported during that
    // call is not missed.
    if (!m_emoji && m_deps.emojis) {
        m_emoji = m_deps.emojis(*chat, this);
        if (m_emoji) {
            connect(m_emoji, &EmojiService::changed, this, [this] {
                rebuildRich(true);
                Q_EMIT emojiChanged();
            });
            m_emoji->ensureLoaded();
        }
    }
    connect(chat, &ChatService::updated, this, &LiveChatModel::onUpdate);
    connect(chat, &ChatService::pinnedChanged, this, [this, chat] {
        m_pinned = chat->pinned();
        rebuildPinned();
    });
    m_pinned = chat->pinned();
    // The signals cover only what comes later, so the present messages and pin are taken here.
    // Calling sync rather than onUpdate leaves ready and unread as they were: this first fill is
    // not an update from the chat.
    sync(chat->messages());
    rebuildPinned();
}

void LiveChatModel::onUpdate()
{
    // Read before sync, because row signals reach the view at once and a view that answers with
    // scrolled() would change m_atBottom halfway through.
    const bool wasAtBottom = m_atBottom;
    sync(m_chat ? m_chat->messages() : QList<ChatMessage>());
    m_ready = true;
    // The channel's subscriber emoji, once its chat is known to run.
    if (!m_packsAsked && m_emoji && m_chat && m_chat->channelId() > 0) {
        // Set before the call, so this automatic request goes out once per model; loadPicker makes
        // its own request whenever the picker is opened.
        m_packsAsked = true;
        m_emoji->loadAllowedStreamerEmojis(m_chat->channelId());
    }
    // Counts updates, not lines: one update that brings three messages adds 1.
    if (!wasAtBottom)
        ++m_unread;
    Q_EMIT stateChanged();
    if (wasAtBottom)
        Q_EMIT followEnd();
}

namespace {
// The service hands the same messages again and again: a text shared with the row's is the same text.
bool sameText(const QString &a, const QString &b)
{
    // Strings that share one buffer are settled by pointer and size; only the others are compared
    // character by character.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}
} // namespace

// The order matters: syncTail gives up before it touches a row, so syncAny starts from the same
// rows and can do the whole job alone.
void LiveChatModel::sync(const QList<ChatMessage> &next)
{
    if (!syncTail(next))
        syncAny(next);
}

// Finds the first new id among the rows, drops what stands before it and appends what follows the
// overlap. With rows 1 to 5 and an update of 3 to 7, cut is 2 and kept is 3: rows 0 and 1 go, and
// two rows are inserted at 3 and 4.
bool LiveChatModel::syncTail(const QList<ChatMessage> &next)
{
    // The usual update: the oldest rows trimmed off the front, the rest as they were, the new rows
    // after them. Anything else (a deletion in the middle, history before the first row, an
    // optimistic row replaced) takes the general way.
    const qsizetype have = m_rows.size();
    qsizetype cut = 0;
    if (!next.isEmpty()) {
        const qint64 firstId = next.first().id();
        while (cut < have && m_rows.at(cut).message.id() != firstId)
            ++cut;
        // No row carries the first new id, so there is no overlap to build on. An empty model
        // passes instead, with nothing kept and the entire update appended.
        if (cut == have && have > 0)
            return false;
    } else {
        // An empty update counts every row as trimmed, which clears the list.
        cut = have;
    }
    const qsizetype kept = have - cut;
    // More rows overlap than the update holds, so something went from the end or the middle: rows
    // 3, 4, 5 against an update of 3, 4 end here.
    if (kept > next.size())
        return false;
    // Rows still holding the very line the service hands again are as they were: only the others
    // are compared by id, and then by text.
    bool allCopies = true;
    // Every id is checked before the first row signal, since returning false promises the caller
    // that nothing has changed.
    for (qsizetype i = 0; i < kept; ++i) {
        const ChatMessage &mine = m_rows.at(cut + i).message;
        if (mine.isCopyOf(next.at(i)))
            continue;
        allCopies = false;
        if (mine.id() != next.at(i).id())
            return false;
    }
    if (cut > 0) {
        beginRemoveRows({}, 0, int(cut) - 1);
        m_rows.remove(0, cut);
        endRemoveRows();
    }
    // After the trim, row i stands opposite entry i of the update. A changed text gets a fresh row
    // rather than a new message in the old one, so the parts drawn from the old text go with it.
    for (qsizetype i = 0; i < kept && !allCopies; ++i) {
        if (!sameText(m_rows.at(i).message.message(), next.at(i).message())) {
            m_rows[i] = makeRow(next.at(i));
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (next.size() > kept) {
        // Qt wants the last row inclusive: 3 kept of 5 gives the range 3 to 4.
        beginInsertRows({}, int(kept), int(next.size()) - 1);
        for (qsizetype i = kept; i < next.size(); ++i)
            m_rows.append(makeRow(next.at(i)));
        endInsertRows();
    }
    return true;
}

// The general merge: first drop the rows whose id is gone, then walk the new list once, matching
// or inserting. Rows 1, 2, 3 against 0, 1, 3 lose row 2, gain 0 at the front, and leave 1 and 3 in
// place with their cached parts.
void LiveChatModel::syncAny(const QList<ChatMessage> &next)
{
    QSet<qint64> kept;
    kept.reserve(next.size());
    for (const ChatMessage &m : next)
        kept.insert(m.id());
    // What went: trimmed history, deleted lines, optimistic rows the stored ones replaced.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // Going from the last row to the first keeps the indexes still to be visited valid after a
        // removal.
        if (!kept.contains(m_rows.at(i).message.id())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // The rows left keep their order in the new list; what is new goes in between.
    int j = 0;
    for (int i = 0; i < next.size(); ++i) {
        if (j < m_rows.size() && m_rows.at(j).message.id() == next.at(i).id()) {
            if (!sameText(m_rows.at(j).message.message(), next.at(i).message())) {
                m_rows[j] = makeRow(next.at(i));
                Q_EMIT dataChanged(index(j), index(j));
            }
            ++j;
            continue;
        }
        // Both branches move j on by one, so j equals i here and i is the row where the missing
        // line belongs.
        beginInsertRows({}, i, i);
        m_rows.insert(i, makeRow(next.at(i)));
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
    // Turns away invalid and out-of-range indexes, so the at() below stays within the rows.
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
        // Striping follows the id, not the row number, so a line keeps its shade when older ones
        // are trimmed: id 7 is alternate, id 8 is not. Comparing with zero also covers negative
        // odd ids, whose remainder is -1.
        return m.id() % 2 != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChatModel::roleNames() const
{
    return {{MessageRole, "message"}, {IdRole, "messageId"}, {AlternateRole, "alternate"},
            {RichRole, "rich"}, {RepliesToMeRole, "repliesToMe"}, {TimeRole, "timeText"}};
}

void LiveChatModel::scrolled(double distanceToEnd)
{
    // A distance of exactly 80 still counts as the end, 81 does not. The NaN test states outright
    // that a list without a layout is not at its end.
    const bool atEnd = !std::isnan(distanceToEnd) && distanceToEnd <= atBottomSlack;
    // Scrolling reports often, so an unchanged position is silent unless there is still an unread
    // count to clear.
    if (atEnd == m_atBottom && !(atEnd && m_unread > 0))
        return;
    m_atBottom = atEnd;
    if (atEnd)
        m_unread = 0;
    Q_EMIT stateChanged();
}

// Sets the state without waiting for a scroll report, so an update that comes in between already
// follows the end.
void LiveChatModel::jumpedToEnd()
{
    m_atBottom = true;
    m_unread = 0;
    Q_EMIT stateChanged();
}

// Touches only this model's copy; the next pinnedChanged or bind reads the pin from the service
// again.
void LiveChatModel::dismissPinned()
{
    m_pinned.reset();
    m_pinnedRich = {};
    Q_EMIT stateChanged();
}

QList<EmojiInfo> LiveChatModel::siteEmojis() const
{
    return m_emoji ? m_emoji->siteEmojis() : QList<EmojiInfo>();
}

QList<EmojiInfo> LiveChatModel::membershipGifs() const
{
    return m_emoji ? m_emoji->membershipGifs() : QList<EmojiInfo>();
}

QList<StreamerEmojiPack> LiveChatModel::streamerPacks() const
{
    return m_emoji ? m_emoji->streamerPacks() : QList<StreamerEmojiPack>();
}

namespace {
template<typename T>
QVariantList variants(const QList<T> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T &item : list)
        out << QVariant::fromValue(item);
    return out;
}
} // namespace

QVariantList LiveChatModel::siteEmojiList() const
{
    return variants(siteEmojis());
}

QVariantList LiveChatModel::membershipGifList() const
{
    return variants(membershipGifs());
}

QVariantList LiveChatModel::streamerPackList() const
{
    return variants(streamerPacks());
}

bool LiveChatModel::showGifTab() const
{
    // The tab needs both a positive access answer and at least one GIF to show.
    return m_emoji && m_emoji->gifAccess() == true && !m_emoji->membershipGifs().isEmpty();
}

QStringList LiveChatModel::unicodeEmojis()
{
    static const QStringList set = [] {
        QStringList out;
        for (const char32_t c : {0x1F600, 0x1F601, 0x1F602, 0x1F923, 0x1F60A, 0x1F60D, 0x1F618, 0x1F60E, 0x1F929, 0x1F607,
                                 0x1F642, 0x1F917, 0x1F914, 0x1F605, 0x1F622, 0x1F62D, 0x1F621, 0x1F44D, 0x1F44E, 0x1F44F,
                                 0x1F525, 0x2764, 0x1F4AF, 0x2B50, 0x1F389, 0x1F3C6, 0x1F4AA, 0x1F64F, 0x2728, 0x1F480,
                                 0x1F440, 0x1F4AC, 0x1F4CC, 0x26A1, 0x1F31F, 0x1F340, 0x1F3AE, 0x1F3AF, 0x1F680, 0x1F48E}) {
            QString e = QString::fromUcs4(&c, 1);
            // U+2764 is a text character by default, and the variation selector U+FE0F asks for
            // its emoji form. That entry is therefore two characters long, so don't treat the
            // entries as single code points.
            if (c == 0x2764)
                e += QChar(0xFE0F);
            out << e;
        }
        return out;
    }();
    return set;
}

// The flag spans loading and the open sheet. It falls when loading fails or when the screen calls
// emojiPickerClosed; a successful load leaves it set.
void LiveChatModel::openEmojiPicker()
{
    if (m_emojiLoading)
        return;
    m_emojiLoading = true;
    Q_EMIT emojiChanged();
    loadPicker();
}

// Loads in order, as the GIF list is asked for only once access is known. The viewer's role and
// the channel are read before the first wait, so one run keeps to one chat. The emoji service is
// tested again after each wait because it may be gone by then.
QCoro::Task<> LiveChatModel::loadPicker()
{
    const LateGuard guard(this);
    const QPointer<EmojiService> emoji = m_emoji;
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    const bool isAdmin = viewer && viewer->isAdmin();
    const qint64 channelId = m_chat ? m_chat->channelId() : 0;
    try {
        if (emoji) {
            co_await emoji->ensureLoaded();
            if (emoji)
                co_await emoji->resolveGifAccess(isAdmin);
            if (emoji && emoji->gifAccess() == true)
                co_await emoji->loadMembershipGifs(isAdmin);
            if (emoji && channelId > 0)
                co_await emoji->loadAllowedStreamerEmojis(channelId);
        }
    } catch (...) {
        // No picker will open after a failure, so nobody would call emojiPickerClosed; the flag
        // has to fall here for the button to work again.
        if (guard) {
            m_emojiLoading = false;
            Q_EMIT emojiChanged();
        }
        co_return;
    }
    if (!guard)
        co_return;
    Q_EMIT emojiChanged();
    Q_EMIT emojiPickerReady();
}

void LiveChatModel::emojiPickerClosed()
{
    m_emojiLoading = false;
    Q_EMIT emojiChanged();
}

void LiveChatModel::copyText(const ChatMessage &message)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(message.message());
    Q_EMIT snackBar(S::copied(), int(snackBarFor.count()));
}

bool LiveChatModel::openLink(const QString &text)
{
    const QUrl url = ChatRichText::linkUrl(text);
    return url.isValid() && ZvLinks::openExternal(url.toString(QUrl::FullyEncoded));
}

// Both the kind of tap and its target come from the drawn line, not from the href alone. The
// mention and hashtag signals go out before the navigation, which is skipped when no navigator is
// provided.
void LiveChatModel::activate(const ChatRichLine &line, const QString &href)
{
    const QString target = line.tapTarget(href);
    switch (line.tapKind(href)) {
    case ChatRichLine::Tap::Link:
        openLink(target);
        break;
    case ChatRichLine::Tap::Mention:
        Q_EMIT mentionTapped(target);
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
    // Copied before m_replyTo is cleared, so runSend can put the reply target back if the send
    // fails.
    const std::optional<ChatMessage> target = m_replyTo;
    // A QCoro task runs at once up to its first wait, so this flag and the scroll state must be
    // set before runSend is called.
    m_sendingChat = true;
    // Whatever the viewer was reading, their own line is what they want to see next: the optimistic
    // row's update (which the service reports before the post goes out) takes the list to its end.
    m_atBottom = true;
    m_unread = 0;
    ChatMessage optimistic = ChatMessage::optimistic(text, viewer, target ? &*target : nullptr, m_deps.wallClock());
    m_replyTo.reset();
    Q_EMIT sendStateChanged();
    runSend(text, std::move(optimistic), target);
    return true;
}

// The parameters are taken by value because the coroutine outlives sendChat's locals. A failure is
// shown, the reply target restored and the text handed back, in that order; the sending flag falls
// last, after success and failure alike.
QCoro::Task<> LiveChatModel::runSend(QString text, ChatMessage optimistic, std::optional<ChatMessage> target)
{
    const LateGuard guard(this);
    const QPointer<ChatService> chat = m_chat;
    // Only a positive id is sent as a reply; any other target goes out as 0.
    const qint64 replyToId = target && target->id() > 0 ? target->id() : 0;
    try {
        if (chat) {
            QCoro::Task<> sending = chat->send(text, std::move(optimistic), replyToId);
            co_await std::move(sending);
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

QString LiveChatModel::sendFailureText(const ZvError &error)
{
    // The service's refusal for a signed-out viewer is a text of our own table: say it in the app's
    // language. Every other failure reads as the friendly sentence for its kind (a refusal keeps the
    // service's own words).
    if (error.kind() == ZvError::Kind::Api && error.message() == S::text(S::Text::signInToChat, false))
        return S::signInToChat();
    return zvFriendlyNetworkError(error, S::persianNow());
}

ChatService *LiveChatModel::chatService() const
{
    // Null again once the chat is destroyed, as the pointer is a QPointer.
    return m_chat.data();
}
