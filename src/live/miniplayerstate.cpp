/*
 * Holds the player parked in the mini player and brings it back when it fails. A failure seen
 * through the player's changed signal arms a timer; the timer runs tryAgain, which asks for the
 * playlist again, starts a new player and swaps it in, or arms the next, longer pause. Parking
 * another player, handing this one back and clearing all go through stopTrying, whose new
 * generation makes a try still waiting on the network give up. Listeners hear of it all through
 * one queued signal.
 */
#include "miniplayerstate.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "live/livereconnect.h"

#include <QMetaObject>

namespace {
QString channelKey(const QString &username)
{
    return username.trimmed().toLower();
}
} // namespace

MiniPlayerState::MiniPlayerState(QObject *parent)
    : QObject(parent)
{
}

// The parked player, if any, goes with its handle.
MiniPlayerState::~MiniPlayerState()
{
    stopTrying();
}

LivePlayer *MiniPlayerState::safeController() const
{
    return m_controller.usable() ? m_controller.get() : nullptr;
}

void MiniPlayerState::notifyLater()
{
    // Several changes in one go, such as stopTrying followed by the caller's own call, end in one
    // signal, sent from the event loop once the state is whole.
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the signal, so a change made by a listener queues another one.
            m_notifyPending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void MiniPlayerState::attachPlaying(LivePlayerHandle player, bool muted, const StreamPreview &preview)
{
    // Taken out first, so the state is whole again before the old player is disposed.
    LivePlayerHandle old = std::exchange(m_controller, std::move(player));
    m_preview = preview;
    m_muted = muted;
    stopTrying();
    watchParked();
    notifyLater();
}

void MiniPlayerState::watchParked()
{
    disconnect(m_watch);
    if (LivePlayer *player = m_controller.get()) {
        m_watch = connect(player, &LivePlayer::changed, this, [this] {
            if (m_controller && m_controller->hasFailed())
                scheduleTry();
        });
    }
}

void MiniPlayerState::scheduleTry()
{
    // Without the means to recover, or a preview to name the channel, a failed player just stays
    // parked.
    if (!m_recovery.players || !m_recovery.timers || !m_recovery.livePlaylist || !m_preview)
        return;
    if (!m_reconnecting) {
        m_reconnecting = true;
        notifyLater();
    }
    // The player may signal its failure repeatedly; a pause already running absorbs that, and the
    // count of tries does not rise.
    if (m_retry)
        return;
    // The count is raised after use: the pauses are 2 s, 4 s and 8 s, then 10 s from there on.
    m_retry = m_recovery.timers(LiveReconnect::pauseBefore(m_failedTries++), [this] {
        m_retry.reset();
        zvStart(tryAgain(), lcLive(), "starting the mini player again");
    });
}

void MiniPlayerState::stopTrying()
{
    // Makes a tryAgain that is waiting stale: it ends at its next guard check without touching the
    // state.
    ++m_tryGen;
    m_retry.reset();
    m_failedTries = 0;
    if (m_reconnecting) {
        m_reconnecting = false;
        notifyLater();
    }
}

QCoro::Task<> MiniPlayerState::tryAgain()
{
    const LateGuard guard(this, m_tryGen);
    if (!m_preview)
        co_return;
    const QString username = m_preview->username();
    std::optional<QString> playlist;
    try {
        QCoro::Task<std::optional<QString>> asking = m_recovery.livePlaylist(username);
        playlist = co_await std::move(asking);
    } catch (...) {
        ZvLog::swallowed(lcLive(), "the parked live's details did not load for a try again; the next one follows");
        if (guard)
            scheduleTry();
        co_return;
    }
    if (!guard)
        co_return;
    if (!playlist || playlist->isEmpty()) {
        // The live has ended: the bar goes.
        clear();
        co_return;
    }
    LivePlayerHandle made(m_recovery.players(QUrl(*playlist)));
    if (!made) {
        scheduleTry();
        co_return;
    }
    bool ready = false;
    try {
        QCoro::Task<bool> initializing = made->initialize(LiveReconnect::tryTimeout);
        ready = co_await std::move(initializing);
    } catch (...) {
        ZvLog::swallowed(lcLive(), "the parked live's player did not start");
    }
    // Stale: the player goes with its handle.
    if (!guard)
        co_return;
    // The handle is checked again because the player may have gone during the wait.
    if (!ready || !made) {
        scheduleTry();
        co_return;
    }
    // The new player gets its volume before it plays, so a muted bar stays silent.
    made->setLooping(false);
    made->setVolume(m_muted ? 0.0 : 1.0);
    made->play();
    // The broken one is disposed as it leaves.
    LivePlayerHandle old = std::exchange(m_controller, std::move(made));
    // Sets the count back to zero, so a later failure starts again from the 2 s pause.
    stopTrying();
    watchParked();
    notifyLater();
}

bool MiniPlayerState::sameChannel(const QString &a, const QString &b)
{
    return channelKey(a) == channelKey(b);
}

bool MiniPlayerState::parkedForAnother(const QString &username) const
{
    const QString wanted = channelKey(username);
    const QString parked = m_preview ? channelKey(m_preview->username()) : QString();
    // An empty name on either side is no mismatch, so a usable player is still handed back then.
    return !wanted.isEmpty() && !parked.isEmpty() && wanted != parked;
}

bool MiniPlayerState::handsBackFor(const QString &username) const
{
    return m_controller.usable() && !parkedForAnother(username);
}

LivePlayerHandle MiniPlayerState::adoptForLive(const QString &username)
{
    if (parkedForAnother(username)) {
        clear();
        return {};
    }
    if (m_controller.usable()) {
        m_preview.reset();
        stopTrying();
        // Cut before the player leaves, so a failure on its new screen does not start tries here.
        disconnect(m_watch);
        notifyLater();
        return std::exchange(m_controller, {});
    }
    // Same channel, but its player is broken: the bar and any tries go, and the empty handle tells
    // the caller to start its own.
    if (m_preview)
        clear();
    return {};
}

void MiniPlayerState::clear()
{
    stopTrying();
    disconnect(m_watch);
    // Held in a local, so the player is disposed only on return, when the state is already empty.
    LivePlayerHandle player = std::exchange(m_controller, {});
    m_preview.reset();
    m_muted = false;
    notifyLater();
}

void MiniPlayerState::togglePlayPause()
{
    LivePlayer *player = safeController();
    if (!player)
        return;
    if (player->isPlaying())
        player->pause();
    else
        player->play();
    notifyLater();
}
