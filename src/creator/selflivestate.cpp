/*
 * Keeps one flag, whether the watched user is live, by asking an injected check at once and then
 * on a repeating timer. Starting and stopping set the watched name and move a generation counter
 * on, while each check notes that generation and its own serial number before it waits. An answer
 * is stored and signalled only if both still hold when it arrives.
 */
#include "selflivestate.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "discovery/streamsservice.h"

SelfLiveState::SelfLiveState(QObject *parent)
    : QObject(parent)
    , m_timers(zvQtTimerFactory())
    , m_streams(std::make_shared<StreamsService>(zvApp().client()))
{
    // The closure holds the service weakly; the lock inside keeps it alive for the length of one
    // call.
    std::weak_ptr<StreamsService> streams = m_streams;
    m_check = [streams](QString username) -> QCoro::Task<bool> {
        auto service = streams.lock();
        if (!service)
            co_return false;
        co_return co_await service->isUserLive(std::move(username));
    };
}

SelfLiveState::SelfLiveState(LiveCheck check, ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
    , m_timers(std::move(timers))
{
}

SelfLiveState::~SelfLiveState() = default;

void SelfLiveState::startPolling(const QString &username)
{
    const QString name = username.trimmed();
    if (name.isEmpty()) {
        stopPolling();
        return;
    }
    // Asking again for the same name neither restarts the period nor sends an extra check.
    if (m_username == name && m_timer)
        return;
    m_username = name;
    ++m_generation;
    m_timer.reset();
    QPointer<SelfLiveState> self(this);
    auto run = [self] {
        if (self)
            zvStart(self->load(), lcLive(), "reading whether the viewer is live");
    };
    run();
    // The first check may have signalled already, and a listener may have deleted this object.
    if (self)
        m_timer = std::make_unique<ZvRepeatingTimer>(m_timers, period, run);
}

void SelfLiveState::stopPolling()
{
    m_timer.reset();
    m_username.reset();
    ++m_generation;
    if (m_isLive) {
        m_isLive = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> SelfLiveState::load()
{
    const LateGuard guard(this, m_generation);
    // Checks may overlap (one slower than the period): an older answer never replaces a newer one's.
    const quint64 asked = ++m_checksAsked;
    bool live = false;
    if (m_username && !m_username->isEmpty()) {
        try {
            live = co_await m_check(*m_username);
        } catch (...) {
            ZvLog::swallowed(lcLive(), "whether the viewer is live is unknown");
            live = false;
        }
    }
    // If check 2 answers first, m_checkShown is 2 and a late check 1 is dropped.
    if (!guard || asked < m_checkShown)
        co_return;
    m_checkShown = asked;
    m_isLive = live;
    Q_EMIT changed();
}

// Emits nothing and keeps the name and flag; the moved generation drops checks still under way.
void SelfLiveState::dispose()
{
    m_timer.reset();
    ++m_generation;
}
