/*
 * Adds up playing time in runs and hands the sum to a reporting coroutine once per period. Every
 * event that can change whether time counts (player, shown, session, timer) goes through sample,
 * which closes the open run, checks whose time it is and opens a new run if watching still counts.
 * The timer's tick samples first, then rounds, caps and empties the sum, so each interval starts
 * from zero whether or not anything was sent.
 */
#include "livewatchtick.h"

#include "account/accountsession.h"
#include "account/wheel/wheelservice.h"
#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/registry/fallbacks.h"
#include "core/registry/providers.h"
#include "session/authstate.h"

#include <algorithm>

using std::chrono::milliseconds;

namespace {

LiveWatchTick::Dependencies &qmlDependencies()
{
    static LiveWatchTick::Dependencies dependencies;
    return dependencies;
}

// The coroutine owns what it sends with: the tick may go while the report is on its way.
QCoro::Task<> reportQuietly(std::function<QCoro::Task<>(qint64)> report, qint64 seconds)
{
    try {
        co_await report(seconds);
    } catch (...) {
        // Watch time is a bonus: a report that did not arrive is not worth a word to the viewer.
        ZvLog::swallowed(lcLive(), "a watch tick was not reported");
    }
}

QCoro::Task<> reportToWheel(qint64 seconds)
{
    AuthService *auth = AccountSession::auth();
    if (!auth)
        co_return;
    // The service lives in this coroutine's frame, so it lasts until the awaited send is done.
    WheelService service(zvApp().client(), *auth);
    co_await service.watchTick(seconds);
}

} // namespace

LiveWatchTick::Dependencies LiveWatchTick::defaultDependencies()
{
    Dependencies dependencies;
    dependencies.timers = zvQtTimerFactory();
    dependencies.now = [] {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
    dependencies.viewer = []() -> std::optional<qint64> {
        const std::optional<ZvUser> user = AccountSession::viewer();
        return user ? std::optional<qint64>(user->id()) : std::nullopt;
    };
    dependencies.report = &reportToWheel;
    dependencies.watchViewer = [](QObject *context, std::function<void()> changed) {
        AuthState *auth = Providers::get<AuthState>();
        return auth ? QObject::connect(auth, &AuthState::changed, context, std::move(changed)) : QMetaObject::Connection();
    };
    return dependencies;
}

// Ticks already made keep the copy they took when constructed.
void LiveWatchTick::setDependenciesForQml(Dependencies dependencies)
{
    qmlDependencies() = std::move(dependencies);
}

LiveWatchTick::LiveWatchTick(QObject *parent)
    : LiveWatchTick(withFallbacks(qmlDependencies(), defaultDependencies(), &Dependencies::timers, &Dependencies::now,
                                  &Dependencies::viewer, &Dependencies::report, &Dependencies::watchViewer),
                    parent)
{
}

LiveWatchTick::LiveWatchTick(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The viewer and the clock are called unchecked, here and in sample, so dependencies passed in
    // directly must hold both; the report and the session watch may be empty.
    m_viewer = m_deps.viewer();
    if (m_deps.watchViewer)
        m_viewerChanges = m_deps.watchViewer(this, [this] { sample(); });
}

LiveWatchTick::~LiveWatchTick()
{
    // Members are destroyed before the QObject base cuts its connections, so these are cut first:
    // a signal in between would run sample on members already gone.
    disconnect(m_playerChanges);
    disconnect(m_viewerChanges);
}

void LiveWatchTick::setPlayer(LivePlayer *player)
{
    if (player == m_player)
        return;
    disconnect(m_playerChanges);
    m_player = player;
    if (player) {
        m_playerChanges = connect(player, &LivePlayer::changed, this, &LiveWatchTick::sample);
        // A player that goes stops counting at once (the pointer is already cleared then).
        connect(player, &QObject::destroyed, this, &LiveWatchTick::sample);
    }
    // The open run still belongs to the player before; sampling banks it and starts a run for the
    // new one if that is playing.
    sample();
    Q_EMIT playerChanged();
}

void LiveWatchTick::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    sample();
    Q_EMIT shownChanged();
}

void LiveWatchTick::start()
{
    if (m_timer)
        return;
    m_timer = std::make_unique<ZvRepeatingTimer>(m_deps.timers, period, [this] { tick(); });
}

void LiveWatchTick::sample()
{
    const milliseconds now = m_deps.now();
    // A run opened at 10,000 ms and sampled at 14,000 adds 4,000 and may reopen at 14,000, so no
    // time is counted twice or lost between runs.
    if (m_since) {
        m_watched += now - *m_since;
        m_since.reset();
    }
    // Time watched under another account (or signed out) is nobody's now.
    const std::optional<qint64> viewer = m_deps.viewer();
    // Compared after the run was added, so the run that has just closed is wiped together with the
    // rest of the former viewer's time.
    if (viewer != m_viewer) {
        m_viewer = viewer;
        m_watched = milliseconds(0);
    }
    const LivePlayer *player = m_player.data();
    // A stall waiting for data is no watching, though the player still means to play.
    const bool watching = m_shown && m_viewer && player && player->isInitialized() && player->isPlaying()
        && !player->isBuffering();
    if (watching)
        m_since = now;
}

void LiveWatchTick::tick()
{
    sample();
    // Rounds to the nearest second: 42,600 ms gives 43, and 499 ms gives 0, which is not sent.
    const qint64 played = (m_watched.count() + 500) / 1000;
    m_watched = milliseconds(0);
    // A timer that fires late, say after 95 s of playing, still reports 90.
    const qint64 seconds = std::min<qint64>(played, std::chrono::seconds(period).count());
    if (seconds < 1 || !m_viewer || !m_deps.report)
        return;
    zvStart(reportQuietly(m_deps.report, seconds), lcLive(), "reporting the watched time");
}
