#include "qtliveplayer.h"

#include <atomic>

#include "core/net/webaddress.h"
#include "core/async/lateguard.h"
#include "core/diag/steptrace.h"
#include "mediasources.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <glib.h>
#include <utility>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// GStreamer 1.22 prefers its new hlsdemux2, which misbehaves on sliding live playlists; ranked out,
// playbin takes the older hlsdemux. It has to be in the environment before GStreamer starts, which is
// the first media object of any kind (a video sink counts), so it is done when the library
// loads. A rank the user gave hlsdemux2 wins; other ranks they gave stay.
void rankOutNewHlsDemuxer()
{
    const QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (ranks.contains("hlsdemux2"))
        return;
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks.isEmpty() ? QByteArray("hlsdemux2:NONE") : ranks + ",hlsdemux2:NONE");
}
[[maybe_unused]] const bool rankedAtLoad = (rankOutNewHlsDemuxer(), true);

// The sink a video output draws from: the output itself, or what its videoSink() hands out (our
// ZvVideoSurface).
QVideoSink *sinkOf(QObject *output)
{
    if (!output)
        return nullptr;
    if (auto *sink = qobject_cast<QVideoSink *>(output))
        return sink;
    QVideoSink *sink = nullptr;
    QMetaObject::invokeMethod(output, "videoSink", Qt::DirectConnection, Q_RETURN_ARG(QVideoSink *, sink));
    return sink;
}

// Takes the media objects of a player apart on a thread of their own. GStreamer 1.22's HLS demuxer
// can wedge when a playlist and a segment fail at the same moment: a playlist refresh holds the
// demuxer's lock while it waits for a download, and that download waits for the same lock to report
// the segment's error. From then on every seek and every change of the video sink waits on that lock
// for ever, and stopping, clearing the source or deleting a QMediaPlayer does one of the two. Done on
// the UI thread that froze the whole app; here it costs at most this one thread and its pipeline.
// Teardowns still running: the process waits a little for them at its end (below), so that none is
// still deleting a player while the libraries it uses are being unloaded.
std::atomic<int> teardownsRunning{0};

void waitForTeardowns()
{
    // A wedged pipeline never ends its teardown: wait a bounded time only.
    for (int i = 0; i < 300 && teardownsRunning.load() > 0; ++i)
        QThread::msleep(10);
}

void tearDownElsewhere(QObject *parts)
{
    static const bool waitsAtExit = (qAddPostRoutine(waitForTeardowns), true);
    Q_UNUSED(waitsAtExit);
    ++teardownsRunning;
    QThread *teardown = QThread::create([parts] {
        delete parts;
        --teardownsRunning;
    });
    teardown->setObjectName(QStringLiteral("player teardown"));
    parts->moveToThread(teardown);
    QObject::connect(teardown, &QThread::finished, teardown, &QObject::deleteLater);
    teardown->start(QThread::LowPriority);
}

// Decoded pictures are large (1.4 MB at 720p) and every player allocates its own. glibc raises its
// mmap threshold to the largest block freed, so from the first dropped player on the frame buffers
// came out of the heap arenas, spread over the pipeline's many threads, and what a dropped player
// freed there stayed with the process: resident memory grew by megabytes with every clip seen
// though nothing leaked. A fixed threshold keeps such blocks in their own mappings, given back when
// freed, and a few arenas keep the threads' small blocks together. What the user set wins.
void keepFrameBuffersOffTheHeap()
{
#ifdef __GLIBC__
    const bool tuned = qgetenv("GLIBC_TUNABLES").contains("glibc.malloc.");
    if (!tuned && !qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!tuned && !qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 4);
#endif
}
[[maybe_unused]] const bool tunedAtLoad = (keepFrameBuffersOffTheHeap(), true);

// The newest source id of the main context: the id the next source made there will follow.
guint newestSourceId()
{
    const guint id = g_idle_add([](gpointer) { return gboolean(G_SOURCE_REMOVE); }, nullptr);
    g_source_remove(id);
    return id;
}

constexpr const char *busWatchName = "GStreamer message bus watch";

} // namespace

// The watches on the main context of the GStreamer buses a media player made: Qt's GStreamer plugin
// watches its pipeline's bus from the thread that made the player. The watch must end on that thread
// before the pipeline is taken apart on another (tearDownElsewhere): a bus message dispatched here
// meanwhile reached an object being deleted there.
class BusWatches
{
public:
    // Notes the bus watches made while `make` runs.
    template<typename Make>
    auto noting(Make make)
    {
        // The media devices' monitor watches a bus of its own, for the whole run, and is made with the
        // first player: made here before, it is not taken for the player's.
        QMediaDevices::defaultAudioOutput();
        const guint before = newestSourceId();
        auto made = make();
        const guint after = newestSourceId();
        for (guint id = before + 1; id < after; ++id) {
            GSource *source = g_main_context_find_source_by_id(nullptr, id);
            if (source && qstrcmp(g_source_get_name(source), busWatchName) == 0)
                m_watches.push_back(g_source_ref(source));
        }
        return made;
    }

    // On the thread that watches: no message is dispatched from here on. (Destroyed from this
    // thread, between two turns of its loop, a source is never in the middle of a dispatch.)
    void end()
    {
        for (GSource *watch : std::exchange(m_watches, {})) {
            if (!g_source_is_destroyed(watch))
                g_source_destroy(watch);
            g_source_unref(watch);
        }
    }

    ~BusWatches() { end(); }

private:
    std::vector<GSource *> m_watches;
};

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
    , m_busWatches(std::make_unique<BusWatches>())
    , m_player(m_busWatches->noting([this] { return new QMediaPlayer(this); }))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
{
    m_player->setAudioOutput(m_audio);
    // The pipeline draws into this sink for its whole life, and the frames are handed on to wherever
    // the picture shows: a moved picture never touches the pipeline (see tearDownElsewhere).
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtLivePlayer::onFrame);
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
    // Deleted without dispose(): the media objects still go elsewhere to be taken apart.
    letGo();
    if (m_wait)
        m_wait->settle(false);
}

QCoro::Task<bool> QtLivePlayer::initialize(std::chrono::milliseconds timeout)
{
    if (m_initialized)
        co_return true;
    // Only web addresses reach GStreamer: it would open a file or any other scheme it knows, here
    // and in every playlist, segment and key the stream names.
    if (m_disposed || m_wait || !m_player || !WebAddress::isWebAddress(m_source) || !MediaSources::holdToWeb())
        co_return false;

    const LateGuard guard(this);
    PlayerReadyWait wait(timeout);
    m_wait = &wait;
    StepTrace::mark("player setSource");
    m_player->setSource(m_source);
    // Running from here, the first picture is decoded while the screen that shows it is still being
    // made, as a player asked to play with its source would have it.
    if (m_unseen && !m_playWanted) {
        StepTrace::mark("player runs ahead");
        m_player->play();
    }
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
    syncSound();
    announce();
    co_return true;
}

void QtLivePlayer::playAhead()
{
    // Only before the source is set: what started paused stays so.
    if (m_disposed || m_initialized || m_wait || !m_player)
        return;
    m_unseen = true;
    syncSound();
}

void QtLivePlayer::syncSound()
{
    if (!m_audio)
        return;
    if (m_unseen && m_initialized && m_playWanted)
        m_unseen = false;
    m_audio->setMuted(m_unseen);
}

// Paused, not rewound: it is stopped at its first pictures, and a seek in the middle of the start
// leaves GStreamer's pipeline "playing" without ever moving again.
void QtLivePlayer::stopRunningAhead()
{
    if (!m_unseen || !m_player)
        return;
    m_unseen = false;
    syncSound();
    if (m_playWanted)
        return;
    m_player->pause();
}

bool QtLivePlayer::isPlaying() const
{
    // A pipeline running ahead unseen is not playing for anyone yet.
    return m_player && m_initialized && m_playWanted && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtLivePlayer::startPipeline()
{
    StepTrace::mark("player play()");
    m_player->play();
}

bool QtLivePlayer::isBuffering() const
{
    if (!m_playWanted || !m_player)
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
    return m_audio ? m_audio->volume() : 0.0;
}

double QtLivePlayer::aspectRatio() const
{
    if (m_frameSize.isEmpty())
        return 0;
    return double(m_frameSize.width()) / m_frameSize.height();
}

void QtLivePlayer::play()
{
    if (m_disposed || !m_player)
        return;
    m_playWanted = true;
    m_stillFrame.reset();
    // Before it is ready the wish is kept; initialize starts playing once it can.
    if (m_initialized) {
        startPipeline();
        watchProgress();
    }
    syncSound();
    announce();
}

void QtLivePlayer::pause()
{
    m_playWanted = false;
    m_progressWatch.stop();
    m_starved = false;
    keepStillFrame();
    // A pause before it ever played ends its running ahead too: it waits paused for its answer.
    const bool ranAhead = std::exchange(m_unseen, false);
    if ((m_initialized || (ranAhead && m_wait)) && !m_disposed && m_player)
        m_player->pause();
    syncSound();
    announce();
}

void QtLivePlayer::setVolume(double volume)
{
    if (m_audio)
        m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

void QtLivePlayer::setLooping(bool looping)
{
    m_looping = looping;
    if (m_player)
        m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtLivePlayer::restart()
{
    if (m_disposed || !m_initialized || !m_looping || !m_player)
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
    m_output = sinkOf(output);
    if (!m_output)
        return;
    // Moved while paused (to the mini bar and back): the new place shows the picture it stopped on.
    if (!m_playWanted && m_stillFrame)
        m_output->setVideoFrame(*m_stillFrame);
    // Playing (or run ahead to its first pictures): the new place shows the latest one at once
    // rather than from the next frame on.
    else if (m_playWanted && m_sink && m_sink->videoFrame().isValid())
        m_output->setVideoFrame(m_sink->videoFrame());
}

void QtLivePlayer::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_playWanted = false;
    m_unseen = false;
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
    if (!m_player)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (StepTrace::enabled())
        StepTrace::note(QStringLiteral("player status %1").arg(int(status)));
    // A stream with an end is no live one: it does not run on unseen.
    if (status == QMediaPlayer::LoadedMedia && m_player->duration() > 0)
        stopRunningAhead();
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

void QtLivePlayer::onFrame(const QVideoFrame &frame)
{
    if (!m_sink)
        return;
    // The playlist's RESOLUTION does not reach the player's metadata; the decoded frames tell. An
    // empty frame (a stop) keeps the size the stream had.
    const QSize size = frame.size();
    // Running ahead, the first decoded picture is the proof it plays: "Loaded" comes only once the
    // pipeline has buffered on, most of a second later.
    if (m_wait && m_unseen && frame.isValid()) {
        StepTrace::mark("player first picture");
        if (m_player && m_player->duration() > 0)
            stopRunningAhead();
        m_wait->settle(true);
    }
    if (!size.isEmpty() && size != m_frameSize) {
        m_frameSize = size;
        announce();
    }
    if (m_output)
        m_output->setVideoFrame(frame);
}

void QtLivePlayer::letGo()
{
    if (!m_player)
        return;
    // What the media objects say while they shut down concerns nobody any more, and their bus is
    // heard here no more: it is taken apart elsewhere.
    m_busWatches->end();
    disconnect(m_player, nullptr, this, nullptr);
    disconnect(m_audio, nullptr, this, nullptr);
    disconnect(m_sink, nullptr, this, nullptr);
    // Sound and picture stop now. Pausing a playing pipeline waits on nothing; stop() would first
    // rewind it with a seek, the call that wedges (see tearDownElsewhere).
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    auto *parts = new QObject;
    // In this order: the player goes first, while its sound output and its sink still exist.
    m_player->setParent(parts);
    m_audio->setParent(parts);
    m_sink->setParent(parts);
    m_player = nullptr;
    m_audio = nullptr;
    m_sink = nullptr;
    tearDownElsewhere(parts);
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
