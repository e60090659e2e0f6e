#include "liveplayback.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/steptrace.h"
#include "core/diag/zvlog.h"

#include <QUrl>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

LivePlayback::LivePlayback(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

LivePlayback::~LivePlayback()
{
    end();
}

bool LivePlayback::dataSaverActive() const
{
    return m_deps.dataSaverActive && m_deps.dataSaverActive();
}

void LivePlayback::setQualities(const QList<std::pair<QString, QString>> &labels)
{
    if (labels.isEmpty())
        return;
    m_qualities.clear();
    for (const auto &[label, address] : labels)
        m_qualities.insert(label, address);
    m_hasQualityChoice = m_qualities.size() > 1;
    Q_EMIT changed();
}

QCoro::Task<bool> LivePlayback::playStandIn(QString address, std::optional<LiveStartAhead::Start> ahead)
{
    m_qualities.setOwnAuto(address);
    return attachPlayer(std::move(address), std::move(ahead));
}

QCoro::Task<bool> LivePlayback::playStream(QString address)
{
    m_qualities.setOwnAuto(address);
    const QString first = initialPlayUrl(address);
    m_hasQualityChoice = m_qualities.size() > 1;
    return attachPlayer(first);
}

void LivePlayback::takeStreamAddress(const QString &address)
{
    // The player already runs (the card's start, or one taken over): the details' labels replaced the
    // stand-in's entry, and the stream's own playlist is the automatic choice again.
    m_qualities.setOwnAuto(address);
    zvStart(applyDataSaverQualityIfNeeded(), lcLive(), "choosing the data saver's quality");
    m_hasQualityChoice = m_qualities.size() > 1;
    Q_EMIT changed();
}

void LivePlayback::adopt(LivePlayerHandle player, bool muted)
{
    listenTo(player.get());
    m_muted = muted;
    m_userPaused = !player->isPlaying();
    m_player = std::move(player);
    Q_EMIT changed();
    if (!m_userPaused && !m_covered)
        m_player->play();
}

void LivePlayback::listenTo(LivePlayer *player)
{
    stopListening();
    m_listened = player;
    if (player)
        connect(player, &LivePlayer::changed, this, &LivePlayback::onPlayerBufferTick);
}

void LivePlayback::stopListening()
{
    m_stallLimit.reset();
    if (m_listened)
        disconnect(m_listened, &LivePlayer::changed, this, &LivePlayback::onPlayerBufferTick);
    m_listened = nullptr;
}

QCoro::Task<LivePlayerHandle> LivePlayback::tryInitPlayer(QString url, milliseconds timeout,
                                                          std::optional<LiveStartAhead::Start> ahead)
{
    const LateGuard guard(this);
    const LivePlayerFactory players = m_deps.players;
    // Owned by this start until it hands the player on; dropped here, it is disposed.
    LivePlayerHandle made;
    std::optional<QCoro::Task<bool>> started;
    if (ahead && ahead->player && ahead->url == url) {
        made = std::move(ahead->player);
        started.emplace(std::move(ahead->ready));
    }
    ahead.reset();
    if (!made) {
        made = LivePlayerHandle(players ? players(QUrl(url)) : nullptr);
        // Every start here is of a live stream and is played once ready: it runs meanwhile, silent.
        if (made)
            made->playAhead();
    }
    if (!made)
        co_return LivePlayerHandle();
    bool ready = false;
    try {
        QCoro::Task<bool> initializing = started ? std::move(*started) : made->initialize(timeout);
        ready = co_await std::move(initializing);
    } catch (...) {
        ZvLog::swallowed(lcPlayer(), "the player did not start");
        ready = false;
    }
    if (!ready || !made)
        co_return LivePlayerHandle();
    made->setLooping(false);
    made->setVolume(guard && m_muted ? 0.0 : 1.0);
    if (guard && m_covered)
        made->pause();
    else
        made->play();
    co_return std::move(made);
}

QCoro::Task<bool> LivePlayback::replay(QString address)
{
    m_qualities.setOwnAuto(address);
    m_hasQualityChoice = m_qualities.size() > 1;
    const std::optional<QString> current = m_qualities.address(m_quality);
    const QString url = current && !current->isEmpty() ? *current : initialPlayUrl(address);
    return attachPlayer(url, std::nullopt, true);
}

QCoro::Task<bool> LivePlayback::attachPlayer(QString url, std::optional<LiveStartAhead::Start> ahead, bool oneTry)
{
    if (m_ended)
        co_return false;
    ++m_attachGen;
    const LateGuard guard(this, m_attachGen);
    auto stale = [&] { return !guard || m_ended; };
    const ZvTimerFactory timers = m_deps.timers;
    // The old player plays on until the new one is in, but its stalls no longer count. A start that
    // goes stale drops its own player, which disposes it.
    stopListening();

    QCoro::Task<LivePlayerHandle> firstTry = tryInitPlayer(url, oneTry ? replayTryTimeout : firstTryTimeout, std::move(ahead));
    LivePlayerHandle made = co_await std::move(firstTry);
    if (stale())
        co_return false;
    if (!made && !oneTry) {
        co_await ZvDelay(timers, pauseBeforeSecondTry);
        if (stale())
            co_return false;
        QCoro::Task<LivePlayerHandle> secondTry = tryInitPlayer(url, secondTryTimeout);
        made = co_await std::move(secondTry);
        if (stale())
            co_return false;
    }
    if (!made && !oneTry) {
        const std::optional<QString> automatic = m_qualities.autoAddress();
        if (automatic && !automatic->isEmpty() && *automatic != url) {
            const QString automaticUrl = *automatic;
            QCoro::Task<LivePlayerHandle> autoTry = tryInitPlayer(automaticUrl, firstTryTimeout);
            made = co_await std::move(autoTry);
            if (stale())
                co_return false;
            if (made)
                m_quality = LiveQualities::autoLabel;
        }
    }

    if (!made) {
        m_userPaused = false;
        // An automatic step-down whose new player failed while the old one still plays is no
        // playback failure: the viewer keeps watching, with no error over the picture.
        if (!m_downgrading || !m_player.usable())
            Q_EMIT failed();
        else
            Q_EMIT stepDownFailed();
        Q_EMIT changed();
        // The player that plays on is still the one playing: its stalls and failure count again.
        if (m_player) {
            listenTo(m_player.get());
            onPlayerBufferTick();
        }
        co_return false;
    }
    StepTrace::mark("player attached");
    listenTo(made.get());
    // The old player, if any, is disposed as it leaves.
    LivePlayerHandle old = std::exchange(m_player, std::move(made));
    m_userPaused = false;
    old.reset();
    Q_EMIT started();
    Q_EMIT changed();
    co_return true;
}

QString LivePlayback::initialPlayUrl(const QString &url)
{
    if (dataSaverActive()) {
        if (const std::optional<QString> lowest = m_qualities.lowestLabel()) {
            if (const std::optional<QString> address = m_qualities.address(*lowest)) {
                m_quality = *lowest;
                return *address;
            }
        }
    }
    return m_qualities.autoAddress().value_or(url);
}

QCoro::Task<> LivePlayback::applyDataSaverQualityIfNeeded()
{
    if (m_ended || m_qualities.size() <= 1 || !dataSaverActive())
        co_return;
    const std::optional<QString> lowest = m_qualities.lowestLabel();
    if (!lowest)
        co_return;
    const std::optional<QString> address = m_qualities.address(*lowest);
    if (!address || *lowest == m_quality)
        co_return;
    m_quality = *lowest;
    Q_EMIT changed();
    const QString url = *address;
    co_await attachPlayer(url);
}

void LivePlayback::onPlayerBufferTick()
{
    // A player that stopped for good once it played is done: Retry starts a new one (the failed one
    // goes when it is replaced or the playback ends).
    if (m_player && m_player->hasFailed()) {
        stopListening();
        if (!m_ended) {
            m_userPaused = false;
            Q_EMIT failed();
            Q_EMIT changed();
        }
        return;
    }
    // However many qualities there are, a stall that never ends is a failure.
    const bool stalled = m_player.usable() && m_player->isBuffering() && m_player->isPlaying();
    if (!stalled) {
        m_stallLimit.reset();
    } else if (!m_stallLimit) {
        QPointer<LivePlayback> self(this);
        m_stallLimit = m_deps.timers(stallGivesUpAfter, [self] {
            if (self)
                self->onStallPastLimit();
        });
    }
    if (!m_player.usable() || m_downgrading || m_manualQuality || m_qualities.size() <= 1)
        return;
    const bool stalling = stalled;
    const milliseconds threshold = dataSaverActive() ? 1s : 3s;
    if (!stalling) {
        m_stalling = false;
        m_stallSince.reset();
        return;
    }
    if (!m_stalling) {
        m_stalling = true;
        m_stallSince = m_deps.now();
        return;
    }
    if (m_stallSince && m_deps.now() - *m_stallSince >= threshold)
        zvStart(autoDowngradeQuality(), lcLive(), "lowering the quality");
}

void LivePlayback::onStallPastLimit()
{
    if (m_ended || !m_player || !m_player->isBuffering())
        return;
    // The stalled player is let go: Retry starts a new one instead of keeping the frozen one.
    stopListening();
    m_player.reset();
    m_stalling = false;
    m_stallSince.reset();
    m_userPaused = false;
    Q_EMIT failed();
    Q_EMIT changed();
}

QCoro::Task<> LivePlayback::autoDowngradeQuality()
{
    if (m_downgrading || m_ended)
        co_return;
    const milliseconds spacing = dataSaverActive() ? 10s : 20s;
    const milliseconds now = m_deps.now();
    if (m_lastAutoDowngradeAt && now - *m_lastAutoDowngradeAt < spacing)
        co_return;
    const std::optional<QString> target = m_qualities.downgradeTarget(m_quality);
    if (!target || *target == m_quality)
        co_return;
    const std::optional<QString> address = m_qualities.address(*target);
    if (!address)
        co_return;

    const LateGuard guard(this);
    const QString previous = m_quality;
    const QString label = *target;
    const QString url = *address;
    m_downgrading = true;
    m_lastAutoDowngradeAt = now;
    m_stalling = false;
    m_stallSince.reset();
    m_quality = label;
    Q_EMIT changed();
    QCoro::Task<bool> start = attachPlayer(url);
    const quint64 startGen = m_attachGen;
    const bool swapped = co_await std::move(start);
    if (!guard)
        co_return;
    m_downgrading = false;
    // Only the player of the lower quality is news; the start may have fallen back to Auto.
    if (swapped && m_quality == label) {
        Q_EMIT steppedDown(label);
    } else if (!swapped && startGen == m_attachGen && m_quality == label) {
        // Nothing newer took over: the player still playing is the old quality's.
        m_quality = previous;
        Q_EMIT changed();
    }
}

QCoro::Task<> LivePlayback::pickQuality(QString label)
{
    if (m_qualities.size() <= 1)
        co_return;
    const std::optional<QString> address = m_qualities.address(label);
    if (!address)
        co_return;
    m_manualQuality = true;
    m_quality = label;
    m_userPaused = false;
    Q_EMIT pickStarted();
    Q_EMIT changed();
    const QString url = *address;
    co_await attachPlayer(url);
}

void LivePlayback::togglePlayPause()
{
    if (!m_player.usable())
        return;
    if (m_player->isPlaying()) {
        m_player->pause();
        m_userPaused = true;
    } else {
        m_player->play();
        m_userPaused = false;
    }
    Q_EMIT changed();
}

void LivePlayback::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    if (m_player.usable()) {
        if (covered)
            m_player->pause();
        else if (!m_userPaused)
            m_player->play();
    }
    Q_EMIT changed();
}

void LivePlayback::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        m_player->setVolume(m_muted ? 0.0 : 1.0);
    Q_EMIT changed();
}

LivePlayerHandle LivePlayback::handOff()
{
    m_ended = true;
    ++m_attachGen;
    stopListening();
    LivePlayerHandle player = std::move(m_player);
    // A player the viewer paused stays paused in the bar.
    if (player && !player->isPlaying() && !m_userPaused)
        player->play();
    return player;
}

void LivePlayback::end()
{
    m_ended = true;
    ++m_attachGen;
    stopListening();
    m_player.reset();
}
