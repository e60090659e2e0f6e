/*
 * Keeps the stories row in step with the service, the session and the viewer. boot() reads the
 * seen cache and starts the first load; after that a session change, a posted story or a closed
 * viewer starts another. Each answer passes through the seen cache before it becomes the payload,
 * from which the bubbles are built anew on every read. Loads may overlap, and a generation counter
 * decides whose answer counts.
 */
#include "storiesstripstate.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "storyevents.h"
#include "core/async/lateguard.h"
#include "core/registry/providers.h"
#include "core/storage/preferences.h"
#include "session/authstate.h"

#include <QDateTime>
#include <QVariantMap>

StoriesStripState::StoriesStripState(QObject *parent)
    : StoriesStripState(
        StoryBackend::live(), zvApp().preferences(),
        [] { return QDateTime::currentMSecsSinceEpoch(); }, zvQtTimerFactory(), parent)
{
}

StoriesStripState::StoriesStripState(StoryBackend backend, Preferences &store, StorySeenCache::Clock clock,
                                     ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_seen(store, std::move(clock))
    , m_timers(std::move(timers))
{
    // A strip made on its own (no app) hears of no pages.
    if (StoryEvents *events = Providers::get<StoryEvents>()) {
        connect(events, &StoryEvents::viewerClosed, this, &StoriesStripState::viewerClosed);
        connect(events, &StoryEvents::storyPosted, this, [this] {
            Q_EMIT storyPosted();
            zvStart(load(false), lcDiscovery(), "loading the stories after a post");
        });
    }
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &StoriesStripState::sessionChanged);
}

void StoriesStripState::sessionChanged()
{
    // A backend without a `me` call counts as signed out, with id 0.
    const std::optional<StoryBackend::Me> me = m_backend.me ? m_backend.me() : std::nullopt;
    // The signal alone does not prove a new viewer: with user 7 loaded, a change that leaves user
    // 7 signed in starts nothing. Before boot() there is no row to replace.
    if (!m_booted || (me ? me->id : 0) == m_loadedFor)
        return;
    zvStart(load(false), lcDiscovery(), "loading the new viewer's stories");
}

void StoriesStripState::componentComplete()
{
    boot();
}

void StoriesStripState::boot()
{
    if (m_booted)
        return;
    // Set before the load starts, so a second call cannot start another first load.
    m_booted = true;
    // Must come before the feed, whose answer is matched against these marks.
    m_seen.load();
    zvStart(load(false), lcDiscovery(), "loading the stories");
}

bool StoriesStripState::shown() const
{
    if (showPlaceholders())
        return true;
    if (!m_payload)
        return false;
    // An empty feed still shows the row when the own bubble has a place in it.
    return m_payload->canPost || m_payload->showAdd || !m_payload->feed.isEmpty();
}

QVariantList StoriesStripState::bubbles() const
{
    QVariantList out;
    if (!m_payload)
        return out;
    // The own bubble comes first and shifts the feed by one place, so each bubble carries its feed
    // index in `user` and nobody has to work it out from the position.
    if (m_payload->canPost || m_payload->showAdd) {
        const std::optional<StoryBackend::Me> me = m_backend.me ? m_backend.me() : std::nullopt;
        out << QVariantMap{{"label", QString()},
                           {"isOwn", true},
                           {"avatarName", me ? me->displayName : QStringLiteral("You")},
                           {"avatarUrl", me ? me->avatarUrl : QString()},
                           {"highlighted", true},
                           {"isAdd", true},
                           {"user", -1}};
    }
    for (int i = 0; i < m_payload->feed.size(); ++i) {
        const StoryUserFeed &u = m_payload->feed[i];
        out << QVariantMap{{"label", u.label()},
                           {"isOwn", false},
                           {"avatarName", u.displayName},
                           {"avatarUrl", u.avatarUrl.value_or(QString())},
                           {"highlighted", u.hasUnseen},
                           {"isAdd", false},
                           {"user", i}};
    }
    return out;
}

QCoro::Task<> StoriesStripState::load(bool quiet)
{
    // Every load makes the earlier ones stale. If load 1 answers after load 2 has started, its
    // guard holds 1 against a counter of 2 and the answer is dropped.
    ++m_loadGeneration;
    const LateGuard guard(this, m_loadGeneration);
    {
        // Noted before the wait, so that sessionChanged() compares with the viewer this load was
        // started for.
        const std::optional<StoryBackend::Me> asking = m_backend.me ? m_backend.me() : std::nullopt;
        m_loadedFor = asking ? asking->id : 0;
    }
    if (!quiet) {
        m_loading = true;
        Q_EMIT changed();
    }
    try {
        const StoriesPayload payload = co_await m_backend.fetchFeed();
        if (!guard)
            co_return;
        // Asked again, because the user may have changed during the wait.
        const std::optional<StoryBackend::Me> me = m_backend.me ? m_backend.me() : std::nullopt;
        m_payload = m_seen.apply(payload, me ? me->id : 0);
        // Cleared after a quiet load too: it may have overtaken a loud one, whose own answer is
        // then dropped and would leave the row loading.
        m_loading = false;
        Q_EMIT changed();
        m_seen.persist();
    } catch (...) {
        ZvLog::swallowed(lcDiscovery(), "the stories row did not load");
        if (!guard)
            co_return;
        // Silent: the row keeps what it showed.
        m_loading = false;
        Q_EMIT changed();
    }
}

void StoriesStripState::tap(int i)
{
    const QVariantList all = bubbles();
    if (i < 0 || i >= all.size())
        return;
    // With an own bubble, tap 0 gives -1 and tap 1 gives feed user 0; without one, tap 0 gives
    // user 0. An index in range also means that m_payload is set.
    const int user = all[i].toMap().value("user").toInt();
    if (user < 0) {
        if (!m_backend.signedIn())
            Q_EMIT signInNeeded();
        else
            Q_EMIT openCompose();
        return;
    }
    // The viewer plays what this bubble was built from, whatever a reload brings meanwhile.
    Q_EMIT openViewer(QVariant::fromValue(m_payload->feed), user);
}

void StoriesStripState::viewerClosed(const QList<qint64> &userIds)
{
    const std::optional<StoryBackend::Me> me = m_backend.me ? m_backend.me() : std::nullopt;
    const qint64 own = me ? me->id : 0;
    bool recorded = false;
    // The own stories and ids of 0 or less leave no mark, and the store is written once after the
    // loop, not for each user.
    for (const qint64 id : userIds) {
        if (id > 0 && id != own) {
            m_seen.markSeen(id);
            recorded = true;
        }
    }
    if (recorded)
        m_seen.persist();
    if (m_payload) {
        // Applied to the row at hand, so the rings change at once and not only after the delayed
        // reload.
        m_payload = m_seen.apply(*m_payload, own);
        Q_EMIT changed();
    }
    zvStart(reloadLater(), lcDiscovery(), "reloading the stories");
}

// Each closing starts its own wait, so two within 900 ms bring two reloads, and load() keeps the
// newer answer. The guard is made before the delay because the strip may be gone after it.
QCoro::Task<> StoriesStripState::reloadLater()
{
    const LateGuard guard(this);
    co_await ZvDelay(m_timers, std::chrono::milliseconds(reloadAfterViewerMs));
    if (guard)
        co_await load(true);
}
