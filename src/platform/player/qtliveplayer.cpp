#include "qtliveplayer.h"

#include "core/net/webaddress.h"
#include "core/async/lateguard.h"
#include "core/diag/steptrace.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace {

// GStreamer 1.22 prefers its new hlsdemux2, which misbehaves on sliding live playlists; ranked out,
// playbin takes the older hlsdemux. It has to be in the environment before GStreamer starts, which is
// the first media object of any kind (a QML VideoOutput counts), so it is done when the library
// loads. A rank the user gave hlsdemux2 wins; other ranks they gave stay.
void rankOutNewHlsDemuxer()
{
    const QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (ranks.contains("hlsdemux2"))
        return;
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks.isEmpty() ? QByteArray("hlsdemux2:NONE") : ranks + ",hlsdemux2:NONE");
}
[[maybe_unused]] const bool rankedAtLoad = (rankOutNewHlsDemuxer(), true);


} // namespace

// One wait for the stream to become playable. It lives in the waiting coroutine, not in the player,
// so the wait ends (with false) however the player goes away; its own timer bounds it.
class PlayerReadyWait : public QObject
{
    Q_OBJECT
public:
    explicit PlayerReadyWait(std::chrono::milliseconds timeout)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { settle(false); });
        m_timer.start(timeout);
    }

    // The first answer counts: GStreamer goes on reporting after it has failed.
    void settle(bool ready)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_ready = ready;
        m_timer.stop();
        // QCoro resumes the waiter from the event loop, so this may be called from anywhere,
        // a destructor included.
        Q_EMIT settled();
    }

    bool isSettled() const { return m_settled; }
    bool ready() const { return m_ready; }

Q_SIGNALS:
    void settled();

private:
    QTimer m_timer;
    bool m_settled = false;
    bool m_ready = false;
};

QtLivePlayer::QtLivePlayer(const QUrl &hlsUrl, QObject *parent)
    : LivePlayer(parent)
    , m_source(hlsUrl)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_audio);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtLivePlayer::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtLivePlayer::onError);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtLivePlayer::announce);
    connect(m_audio, &QAudioOutput::volumeChanged, this, &QtLivePlayer::announce);
    connect(m_player, &QMediaPlayer::positionChanged, this, &QtLivePlayer::onProgress);
    m_progressWatch.setInterval(500);
    connect(&m_progressWatch, &QTimer::timeout, this, &QtLivePlayer::checkProgress);
    m_announced = observe();
}

QtLivePlayer::~QtLivePlayer()
{
    // What the media objects say while they shut down concerns nobody any more.
    disconnect(m_player, nullptr, this, nullptr);
    disconnect(m_audio, nullptr, this, nullptr);
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    if (m_wait)
        m_wait->settle(false);
}

QCoro::Task<bool> QtLivePlayer::initialize(std::chrono::milliseconds timeout)
{
    if (m_initialized)
        co_return true;
    // Only web addresses reach GStreamer: it would open a file or any other scheme it knows.
    if (m_disposed || m_wait || !WebAddress::isWebAddress(m_source))
        co_return false;

    const LateGuard guard(this);
    PlayerReadyWait wait(timeout);
    m_wait = &wait;
    StepTrace::mark("player setSource");
    m_player->setSource(m_source);
    // An answer given while the source was being set has no listener yet.
    if (!wait.isSettled())
        co_await qCoro(&wait, &PlayerReadyWait::settled);
    if (!guard)
        co_return false;
    m_wait = nullptr;

    if (!wait.ready() || m_disposed) {
        // Nothing left trying in the background: a stalled server keeps its connection otherwise.
        letGo();
        announce();
        co_return false;
    }
    m_initialized = true;
    if (m_playWanted) {
        startPipeline();
        watchProgress();
    }
    announce();
    co_return true;
}

bool QtLivePlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtLivePlayer::startPipeline()
{
    StepTrace::mark("player play()");
    m_player->play();
}

bool QtLivePlayer::isBuffering() const
{
    if (!m_playWanted)
        return false;
    if (m_starved)
        return true;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
        return true;
    default:
        return false;
    }
}

double QtLivePlayer::volume() const
{
    return m_audio->volume();
}

double QtLivePlayer::aspectRatio() const
{
    if (m_frameSize.isEmpty())
        return 0;
    return double(m_frameSize.width()) / m_frameSize.height();
}

void QtLivePlayer::play()
{
    if (m_disposed)
        return;
    m_playWanted = true;
    m_stillFrame.reset();
    // Before it is ready the wish is kept; initialize starts playing once it can.
    if (m_initialized) {
        startPipeline();
        watchProgress();
    }
    announce();
}

void QtLivePlayer::pause()
{
    m_playWanted = false;
    m_progressWatch.stop();
    m_starved = false;
    keepStillFrame();
    if (m_initialized && !m_disposed)
        m_player->pause();
    announce();
}

void QtLivePlayer::setVolume(double volume)
{
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

void QtLivePlayer::setLooping(bool looping)
{
    m_looping = looping;
    m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtLivePlayer::restart()
{
    if (m_disposed || !m_initialized || !m_looping)
        return;
    m_player->setPosition(0);
    if (m_playWanted) {
        m_player->play();
        watchProgress();
    }
    announce();
}

void QtLivePlayer::setVideoOutput(QObject *output)
{
    if (m_disposed && output)
        return;
    if (!m_playWanted)
        keepStillFrame();
    if (output)
        StepTrace::mark("player video output");
    m_player->setVideoOutput(output);
    watchSink();
    // Moved while paused (to the mini bar and back): the new place shows the picture it stopped on.
    if (!m_playWanted && m_sink && m_stillFrame)
        m_sink->setVideoFrame(*m_stillFrame);
}

void QtLivePlayer::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_playWanted = false;
    m_initialized = false;
    m_progressWatch.stop();
    m_starved = false;
    m_stillFrame.reset();
    letGo();
    setVideoOutput(nullptr);
    if (m_wait)
        m_wait->settle(false);
    announce();
}

QtLivePlayer::Observed QtLivePlayer::observe() const
{
    return {m_initialized, isPlaying(), isBuffering(), m_failed, volume(), aspectRatio()};
}

void QtLivePlayer::announce()
{
    const Observed now = observe();
    if (now == m_announced)
        return;
    m_announced = now;
    Q_EMIT changed();
}

void QtLivePlayer::onStatus()
{
    // "Loaded" means the pipeline prerolled: the playlist parsed and the first segment decoded.
    // "Buffered" alone proves nothing; GStreamer says it of a web page before failing on it.
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (StepTrace::enabled())
        StepTrace::note(QStringLiteral("player status %1").arg(int(status)));
    if (m_wait && status == QMediaPlayer::LoadedMedia)
        m_wait->settle(true);
    else if (m_wait && status == QMediaPlayer::InvalidMedia)
        m_wait->settle(false);
    // A looping clip at its end: again from the start, once the player has finished saying so.
    else if (m_initialized && !m_disposed && m_looping && status == QMediaPlayer::EndOfMedia)
        QMetaObject::invokeMethod(this, &QtLivePlayer::restart, Qt::QueuedConnection);
    // Once it played, the end of a live stream means the broadcast is over for this player.
    else if (m_initialized && !m_disposed && (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia))
        m_failed = true;
    announce();
}

void QtLivePlayer::onError()
{
    if (m_wait)
        m_wait->settle(false);
    else if (m_initialized && !m_disposed)
        m_failed = true;
    announce();
}

void QtLivePlayer::watchSink()
{
    QVideoSink *sink = m_player->videoSink();
    if (sink == m_sink)
        return;
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    if (!sink)
        return;
    // The playlist's RESOLUTION does not reach the player's metadata; the decoded frames tell.
    // A stopped sink reports no size: the stream keeps the one it had.
    auto takeSize = [this] {
        const QSize size = m_sink ? m_sink->videoSize() : QSize();
        if (size.isEmpty() || size == m_frameSize)
            return;
        m_frameSize = size;
        announce();
    };
    // Queued: the sink announces a new size with its lock held, and asking it the size takes the lock.
    connect(sink, &QVideoSink::videoSizeChanged, this, takeSize, Qt::QueuedConnection);
    takeSize();
}

void QtLivePlayer::letGo()
{
    m_player->stop();
    m_player->setSource(QUrl());
}

void QtLivePlayer::watchProgress()
{
    m_sinceProgress.start();
    m_progressSeen = false;
    m_progressWatch.start();
}

void QtLivePlayer::keepStillFrame()
{
    if (m_sink && m_sink->videoFrame().isValid())
        m_stillFrame = std::make_shared<QVideoFrame>(m_sink->videoFrame());
}

void QtLivePlayer::onProgress()
{
    StepTrace::mark("player position moves");
    m_sinceProgress.start();
    m_progressSeen = true;
    if (!m_starved)
        return;
    m_starved = false;
    announce();
}

void QtLivePlayer::checkProgress()
{
    if (m_starved || !m_progressSeen || m_disposed || !m_initialized || !m_playWanted || !isPlaying())
        return;
    if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < starvedAfter.count())
        return;
    m_starved = true;
    announce();
}

LivePlayer *makeQtLivePlayer(const QUrl &hlsUrl)
{
    return new QtLivePlayer(hlsUrl);
}

#include "qtliveplayer.moc"
