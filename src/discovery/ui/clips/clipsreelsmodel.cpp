/*
 * Holds the clips feed as a list model and decides which rows own a page with a player. Setters
 * and viewer actions change the tab, index and pause fields, then call updatePages(), which brings
 * the current and the prepared page in line with them. Loading is a coroutine, started from a
 * zero-delay timer once the tab is active and again as the viewer nears the end of the list. Pages
 * report back through signals, so a pause, a changed clip or a profile request made on a page is
 * handled by the model.
 */
#include "clipsreelsmodel.h"

#include "clipcommentsmodel.h"

#include "core/async/lateguard.h"
#include "core/net/apiexception.h"
#include "core/errors/zverror.h"
#include "discovery/clips/clipsservice.h"

#include <QSet>

ClipsReelsModel::ClipsReelsModel(QObject *parent)
    : ClipsReelsModel(ClipsScreenDeps::forQml(), parent)
{
    // QML assigns properties after construction, so nothing loads before componentComplete(). A
    // model given its dependencies directly counts as complete from the start.
    m_complete = false;
}

ClipsReelsModel::ClipsReelsModel(ClipsScreenDeps deps, QObject *parent)
    : QAbstractListModel(parent)
    , m_deps(ClipsScreenDeps::completed(std::move(deps)))
{
}

ClipsReelsModel::~ClipsReelsModel()
{
    dropPage(m_current);
    dropPage(m_prepared);
}

void ClipsReelsModel::componentComplete()
{
    m_complete = true;
    // Replays the value QML assigned earlier, which until now was stored without further effect.
    setTabActive(m_tabActive);
}

int ClipsReelsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant ClipsReelsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const ClipItem &clip = m_clips.at(index.row());
    if (role == ClipRole)
        return QVariant::fromValue(clip);
    if (role == ClipIdRole)
        return clip.id();
    return {};
}

QHash<int, QByteArray> ClipsReelsModel::roleNames() const
{
    return {{ClipRole, "clipItem"}, {ClipIdRole, "clipId"}};
}

void ClipsReelsModel::setTabActive(bool active)
{
    const bool was = m_tabActive;
    m_tabActive = active;
    if (!m_complete)
        return;
    // A pending timer or a started load blocks another one, so switching the tab off and on again
    // still gives one first load.
    if (active && !m_started && !m_startTimer) {
        // After the frame that shows the tab, so the spinner draws first.
        const QPointer<ClipsReelsModel> self = this;
        m_startTimer = m_deps.timers(std::chrono::milliseconds(0), [self] {
            if (self) {
                self->m_startTimer.reset();
                zvStart(self->ensureLoaded(), lcDiscovery(), "loading the clips");
            }
        });
    }
    updatePages();
    if (was != active)
        Q_EMIT changed();
}

void ClipsReelsModel::setWindowShown(bool shown)
{
    if (shown == m_windowShown)
        return;
    m_windowShown = shown;
    // Hidden or minimised: the clip pauses and stays paused until the viewer plays it again.
    if (!shown)
        m_paused = true;
    updatePages();
    Q_EMIT changed();
}

void ClipsReelsModel::setPrepareAhead(bool prepare)
{
    if (prepare == m_prepareAhead)
        return;
    m_prepareAhead = prepare;
    updatePages();
    Q_EMIT changed();
}

QCoro::Task<> ClipsReelsModel::ensureLoaded()
{
    if (m_started)
        co_return;
    // Told together with the load's own start: announced alone, "started and not loading" would
    // take the spinner away (the empty pager shows) until the load says it is loading.
    m_started = true;
    co_await load(true);
}

QCoro::Task<> ClipsReelsModel::load(bool reset)
{
    if (reset) {
        m_loading = true;
        m_error.clear();
        m_failure = {};
    } else {
        // One further page at a time: a call made while one is under way returns without a
        // request.
        if (m_loadingMore)
            co_return;
        m_loadingMore = true;
    }
    Q_EMIT changed();
    const LateGuard guard(this);
    std::shared_ptr<ClipsService> service = m_deps.clips();
    // The offset is the number of clips held, so with 20 held the next request starts at 20.
    const int offset = reset ? 0 : int(m_clips.size());
    QList<ClipItem> page;
    std::exception_ptr failure;
    try {
        page = co_await service->fetchFeed(offset, reset ? QStringLiteral("random") : QStringLiteral("views_desc"));
    } catch (...) {
        // Kept until the guard has been checked, since the error fields belong to a model that may
        // be gone after the wait.
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        m_loading = false;
        m_loadingMore = false;
        m_error = clipFailureText(failure, QStringLiteral("Could not load clips"));
        m_failure = ZvError::fromException(failure);
        // A failed reload leaves the old rows in place. Lowering the flag makes the result read as
        // an error, not as an empty feed.
        if (reset)
            m_empty = false;
        Q_EMIT changed();
        co_return;
    }
    // The first page comes in random order and later ones by views, so a later page can bring
    // clips already held. With ids 1, 2, 3 held, a page of 3, 4, 4 adds a single 4.
    QSet<qint64> held;
    QList<ClipItem> added;
    if (!reset) {
        for (const ClipItem &clip : std::as_const(m_clips))
            held.insert(clip.id());
    }
    for (const ClipItem &clip : std::as_const(page)) {
        if (held.contains(clip.id()))
            continue;
        held.insert(clip.id());
        added.append(clip);
    }
    if (reset) {
        beginResetModel();
        m_clips = added;
        endResetModel();
        m_index = 0;
        m_paused = false;
        m_empty = m_clips.isEmpty();
        // A fresh list: no page carries over.
        dropPage(m_current);
        dropPage(m_prepared);
    } else if (!added.isEmpty()) {
        beginInsertRows({}, int(m_clips.size()), int(m_clips.size() + added.size() - 1));
        m_clips.append(added);
        endInsertRows();
    }
    m_loading = false;
    m_loadingMore = false;
    m_error.clear();
    m_failure = {};
    updatePages();
    Q_EMIT changed();
}

void ClipsReelsModel::pageChanged(int index)
{
    if (index < 0 || index >= m_clips.size())
        return;
    const bool moved = index != m_index;
    m_index = index;
    if (moved)
        m_paused = false;
    updatePages();
    Q_EMIT changed();
    // With 10 clips, reaching row 8 or 9 asks for more; with one or two clips, row 0 already does.
    if (index >= m_clips.size() - 2)
        zvStart(load(false), lcDiscovery(), "loading more clips");
}

void ClipsReelsModel::togglePause()
{
    m_paused = !m_paused;
    updatePages();
    Q_EMIT changed();
}

ClipPageModel *ClipsReelsModel::pageFor(int index) const
{
    if (index < 0 || index >= m_clips.size())
        return nullptr;
    const qint64 id = m_clips.at(index).id();
    // The id is compared as well as the row, because the pages can lag behind the list for a
    // moment: load(true) swaps the rows before it drops the old pages.
    if (index == m_index && m_current && m_current->clip().id() == id)
        return m_current;
    if (index == m_index + 1 && m_prepared && m_prepared->clip().id() == id)
        return m_prepared;
    return nullptr;
}

void ClipsReelsModel::replaceClip(const ClipItem &clip)
{
    for (int i = 0; i < m_clips.size(); ++i) {
        if (m_clips.at(i).id() != clip.id())
            continue;
        m_clips[i] = clip;
        Q_EMIT dataChanged(index(i), index(i));
        for (ClipPageModel *page : {m_current.data(), m_prepared.data()}) {
            if (page)
                page->setClip(clip);
        }
        return;
    }
}

void ClipsReelsModel::openProfile(const ClipItem &clip)
{
    // Paused before the signal goes out, so the clip does not play on behind the profile.
    m_paused = true;
    updatePages();
    Q_EMIT changed();
    m_deps.rememberProfile(clip.channelUsername(), clip.channelDisplayName(), clip.channelAvatar());
    Q_EMIT profileRequested(clip.channelUsername());
}

ClipPageModel *ClipsReelsModel::makePage(const ClipItem &clip)
{
    auto *page = new ClipPageModel(clip, m_deps, this);
    connect(page, &ClipPageModel::togglePauseRequested, this, &ClipsReelsModel::togglePause);
    connect(page, &ClipPageModel::clipChanged, this, &ClipsReelsModel::replaceClip);
    connect(page, &ClipPageModel::openProfileRequested, this, &ClipsReelsModel::openProfile);
    return page;
}

void ClipsReelsModel::dropPage(QPointer<ClipPageModel> &page)
{
    if (!page)
        return;
    ClipPageModel *dropped = page;
    // The member is cleared before release(), so code that runs from there no longer finds this
    // page. Deletion waits for the event loop, because a signal of the page itself may have led
    // here.
    page.clear();
    dropped->release();
    dropped->disconnect(this);
    dropped->deleteLater();
}

void ClipsReelsModel::updatePages()
{
    const QPointer<ClipPageModel> current = m_current;
    const QPointer<ClipPageModel> prepared = m_prepared;
    // Leaving the tab gives up both pages, while m_index and m_paused stay, so coming back
    // rebuilds the same row in the same pause state.
    if (!m_tabActive || m_clips.isEmpty()) {
        dropPage(m_current);
        dropPage(m_prepared);
    } else {
        m_index = qBound(0, m_index, int(m_clips.size()) - 1);
        const qint64 id = m_clips.at(m_index).id();
        if (!m_current || m_current->clip().id() != id) {
            dropPage(m_current);
            // Moving from row 3 to row 4 takes over the page prepared for row 4, and a new one is
            // then prepared for row 5. A jump to row 7 builds its page anew.
            if (m_prepared && m_prepared->clip().id() == id) {
                m_current = m_prepared;
                m_prepared.clear();
            } else {
                m_current = makePage(m_clips.at(m_index));
            }
        }
        m_current->setState(true, m_paused);

        const bool wantNext = m_prepareAhead && m_index + 1 < m_clips.size();
        const qint64 nextId = wantNext ? m_clips.at(m_index + 1).id() : 0;
        // The prepared page goes once its clip is no longer the next one, as after a jump or a
        // step back.
        if (!wantNext || (m_prepared && m_prepared->clip().id() != nextId))
            dropPage(m_prepared);
        if (wantNext && !m_prepared) {
            m_prepared = makePage(m_clips.at(m_index + 1));
            m_prepared->prepare();
        }
    }
    // Compared with the pointers taken on entry. Dropped pages are still alive here, so a replaced
    // page cannot pass for an unchanged one.
    if (current != m_current || prepared != m_prepared)
        Q_EMIT pagesChanged();
}
