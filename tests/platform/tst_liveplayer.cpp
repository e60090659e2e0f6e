// The Qt Multimedia player against real live HLS from the dev service (and a scripted service for the
// ways a stream fails). Frames are counted in a video sink of the test's own, so "playing" here means
// pictures were decoded, not only that a state flag flipped.
#include "design/video/zvvideosurface.h"
#include "platform/player/qtliveplayer.h"
#include "platform/player/qtstoryvideo.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Long enough that a wait which does end early ended for its own reason.
constexpr std::chrono::milliseconds patient = 60s;
// What "came back without waiting for the time-out" allows, on a busy machine.
constexpr qint64 boundedMs = 10000;

struct Seen
{
    bool initialized, playing, buffering;
    double volume, aspectRatio;
    bool operator==(const Seen &) const = default;
};

// Called through pointers, so the compiler cannot drop an allocation it sees freed unused.
void *(*volatile allocate)(size_t) = std::malloc;
void (*volatile release)(void *) = std::free;

Seen seenOn(const LivePlayer &player)
{
    return {player.isInitialized(), player.isPlaying(), player.isBuffering(), player.volume(), player.aspectRatio()};
}

// What the player looked like each time it said it changed.
class ChangeLog : public QObject
{
public:
    explicit ChangeLog(LivePlayer *player)
    {
        connect(player, &LivePlayer::changed, this, [this, player] { seen << seenOn(*player); });
    }
    QList<Seen> seen;
};

// Counts decoded frames; frames may arrive from a streaming thread, the count is kept on ours.
class FrameCounter : public QObject
{
public:
    FrameCounter()
    {
        connect(&sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                ++frames;
        });
    }
    QVideoSink sink;
    int frames = 0;
};

// Starts initialize and keeps its answer, so a test can act while it waits.
std::shared_ptr<std::optional<bool>> startInitialize(LivePlayer *player, std::chrono::milliseconds timeout)
{
    auto answer = std::make_shared<std::optional<bool>>();
    [](LivePlayer *player, std::chrono::milliseconds timeout, std::shared_ptr<std::optional<bool>> answer) -> QCoro::Task<> {
        const bool ready = co_await player->initialize(timeout);
        answer->emplace(ready);
    }(player, timeout, answer);
    return answer;
}

// The GStreamer bus watches attached to the main context now (GStreamer names each one so), as the
// main loop would dispatch them.
int busWatchesOnTheMainContext()
{
    const guint newest = g_idle_add([](gpointer) { return gboolean(G_SOURCE_REMOVE); }, nullptr);
    g_source_remove(newest);
    int watches = 0;
    for (guint id = 1; id < newest; ++id) {
        GSource *source = g_main_context_find_source_by_id(nullptr, id);
        if (source && !g_source_is_destroyed(source)
            && qstrcmp(g_source_get_name(source), "GStreamer message bus watch") == 0)
            ++watches;
    }
    return watches;
}

// Tells whether a file was opened since it began watching, by anyone (the kernel says so: inotify).
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    int m_watch = -1;
};

} // namespace

class TestLivePlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_devService = startDevService(m_service);
        QVERIFY(!m_devService.isEmpty());
    }

    void cleanupTestCase()
    {
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    // A dropped player's decoded pictures go back to the system, not to a heap that keeps them: a
    // picture-sized block allocated after a larger one was freed still gets its own mapping, which
    // its free returns.
    void freedPictureBuffersAreGivenBack()
    {
#ifndef __GLIBC__
        QSKIP("the heap's thresholds are glibc's");
#else
        constexpr size_t larger = 12 << 20;
        constexpr size_t picture = 6 << 20;
        void *first = allocate(larger);
        QVERIFY(first);
        std::memset(first, 1, larger);
        release(first);
        void *second = allocate(picture);
        QVERIFY(second);
        std::memset(second, 1, picture);
        const size_t mapped = mallinfo2().hblkhd;
        release(second);
        const size_t after = mallinfo2().hblkhd;
        QVERIFY2(mapped >= after + picture, qPrintable(QStringLiteral("%1 bytes mapped before the free, %2 after").arg(mapped).arg(after)));
#endif
    }

    void liveStreamDecodesAndPlays()
    {
        QtLivePlayer player(live());
        ChangeLog log(&player);
        FrameCounter counter;
        player.setVideoOutput(&counter.sink);
        QCOMPARE(player.aspectRatio(), 0.0);

        QVERIFY(runSync(player.initialize(20s)));
        QVERIFY(player.isInitialized());
        // Ready means ready to start: nothing plays until asked.
        QVERIFY(!player.isPlaying());

        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBuffering() && counter.frames > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.aspectRatio() > 0, 5000);
        QVERIFY2(qAbs(player.aspectRatio() - 16.0 / 9.0) < 0.02, qPrintable(QString::number(player.aspectRatio())));
        // Live keeps coming: the window slides on and the decoder follows.
        const int framesSoFar = counter.frames;
        QTRY_VERIFY_WITH_TIMEOUT(counter.frames > framesSoFar + 15, 10000);
        QVERIFY(player.isPlaying());

        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        QVERIFY(!player.isBuffering());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);

        // Every change was told, each telling was a change, and the last one tells the present.
        QVERIFY(!log.seen.isEmpty());
        for (qsizetype i = 1; i < log.seen.size(); ++i)
            QVERIFY2(!(log.seen[i] == log.seen[i - 1]), qPrintable(QString::number(i)));
        QCOMPARE(log.seen.last(), seenOn(player));
        QVERIFY(std::any_of(log.seen.begin(), log.seen.end(), [](const Seen &s) { return s.initialized && !s.playing; }));
        QVERIFY(std::any_of(log.seen.begin(), log.seen.end(), [](const Seen &s) { return s.playing && s.aspectRatio > 0; }));

        player.dispose();
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.isInitialized());
        const qsizetype told = log.seen.size();
        player.dispose();
        player.play();
        QVERIFY(!player.isPlaying());
        QCOMPARE(log.seen.size(), told);
    }

    // Asked to play before it is ready, it plays once ready, not before; running ahead or not.
    void playAskedEarlyStartsOnceReady_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("waiting paused") << false;
        QTest::newRow("running ahead") << true;
    }

    void playAskedEarlyStartsOnceReady()
    {
        QFETCH(bool, ahead);
        QtLivePlayer player(live());
        FrameCounter counter;
        if (ahead)
            player.playAhead();
        player.play();
        QVERIFY(!player.isPlaying());
        const auto answer = startInitialize(&player, 20s);
        bool playedUnready = false;
        connect(&player, &LivePlayer::changed, this, [&] { playedUnready = playedUnready || (player.isPlaying() && !player.isInitialized()); });
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 20000);
        QVERIFY(answer->value());
        QVERIFY(!playedUnready);
        // Attached after the start: the picture moves to wherever it is shown.
        player.setVideoOutput(&counter.sink);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && counter.frames > 0 && player.aspectRatio() > 0, 15000);
    }

    // A live start runs from its source on, so its first pictures are decoded before anyone shows
    // it: silent and not playing for anyone until asked, heard once played, and a place that takes it
    // then shows its latest picture at once.
    void aLiveStartRunsAheadSilentUntilPlayed()
    {
        QtLivePlayer player(live());
        auto *media = player.findChild<QMediaPlayer *>();
        auto *audio = player.findChild<QAudioOutput *>();
        QVERIFY(media && audio);
        player.playAhead();
        QVERIFY(audio->isMuted());
        QSignalSpy sound(audio, &QAudioOutput::mutedChanged);
        QVERIFY(runSync(player.initialize(20s)));

        // Running, not playing for anyone; the volume the screen sets is its own.
        QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 15000);
        QCOMPARE(media->playbackState(), QMediaPlayer::PlayingState);
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.isBuffering());
        QVERIFY(audio->isMuted());
        QCOMPARE(player.volume(), 1.0);
        QCOMPARE(sound.count(), 0);

        player.play();
        QVERIFY(!audio->isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        FrameCounter shown;
        player.setVideoOutput(&shown.sink);
        QVERIFY(shown.sink.videoFrame().isValid());
        QTRY_VERIFY_WITH_TIMEOUT(shown.frames > 1 && player.aspectRatio() > 0, 10000);

        // Paused and played again, it is heard: running ahead was once.
        player.pause();
        QVERIFY(!audio->isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    }

    // A start nobody played goes without ever having been heard, waiting or ready.
    void anUnplayedStartGoesSilent_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::newRow("ready, running") << true;
        QTest::newRow("still starting") << false;
    }

    void anUnplayedStartGoesSilent()
    {
        QFETCH(bool, ready);
        QtLivePlayer player(live());
        auto *audio = player.findChild<QAudioOutput *>();
        QVERIFY(audio);
        player.playAhead();
        QSignalSpy sound(audio, &QAudioOutput::mutedChanged);
        const auto answer = startInitialize(&player, 20s);
        if (ready) {
            QTRY_VERIFY_WITH_TIMEOUT(answer->has_value() && answer->value(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(player.findChild<QMediaPlayer *>()->position() > 0, 15000);
        }
        QVERIFY(audio->isMuted());
        QCOMPARE(sound.count(), 0);
        QVERIFY(!player.isPlaying());
        player.dispose();
        QCOMPARE(sound.count(), 0);
        QVERIFY(!player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), boundedMs);
        QCOMPARE(answer->value(), ready);
        // Its media objects went to be taken apart, muted.
        QVERIFY(!player.findChild<QMediaPlayer *>());
    }

    // A clip does not run unseen: not asked to, it waits paused at its start until played; asked to
    // all the same (only live starts are), it stops running once the pipeline tells it has an end.
    void aClipNeverRunsAhead_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::newRow("not asked") << false;
        QTest::newRow("asked") << true;
    }

    void aClipNeverRunsAhead()
    {
        QFETCH(bool, asked);
        FakeService service;
        serveClip(service);
        QtLivePlayer player(QUrl(service.baseUrl() + QStringLiteral("/clip/index.m3u8")));
        auto *media = player.findChild<QMediaPlayer *>();
        QVERIFY(media);
        if (asked)
            player.playAhead();
        QVERIFY(runSync(player.initialize(20s)));
        QVERIFY(!player.isPlaying());
        if (asked) {
            QTRY_VERIFY_WITH_TIMEOUT(media->playbackState() != QMediaPlayer::PlayingState, 10000);
            QVERIFY(!player.isPlaying());
            return;
        }
        QVERIFY(media->playbackState() != QMediaPlayer::PlayingState);
        QCOMPARE(media->position(), 0);
        player.setLooping(true);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && media->position() > 0, 15000);
    }

    // A clip served as a VOD playlist plays again from its start when it ends, and its end is not
    // taken for a failure.
    void aLoopingClipStartsAgainAtItsEnd()
    {
        FakeService service;
        serveClip(service);
        QtLivePlayer player(QUrl(service.baseUrl() + QStringLiteral("/clip/index.m3u8")));
        FrameCounter counter;
        player.setVideoOutput(&counter.sink);
        player.setLooping(true);
        QVERIFY(runSync(player.initialize(20s)));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(counter.frames > 0, 15000);
        const int once = counter.frames;
        // Three times round the two seconds: well past the end, still decoding.
        QTRY_VERIFY_WITH_TIMEOUT(counter.frames > once + 100 && player.isPlaying(), 30000);
        QVERIFY(!player.hasFailed());
    }

    // The app's video surface draws the stream's frames (on OpenGL: this test runs under Xvfb).
    void videoSurfaceShowsThePicture()
    {
        QQuickView view;
        view.setColor(Qt::black);
        view.resize(320, 180);
        auto output = std::make_unique<ZvVideoSurface>(view.contentItem());
        output->setSize(QSizeF(320, 180));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QtLivePlayer player(live());
        player.setVideoOutput(output.get());
        QVERIFY(runSync(player.initialize(20s)));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(output->frameSize().width() > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.aspectRatio() > 0, 5000);
        QVERIFY(qAbs(player.aspectRatio() - 16.0 / 9.0) < 0.02);
        // A picture, not the window's black: the stream's frames carry more than one colour.
        const QImage shown = view.grabWindow();
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 9)
            for (int x = 0; x < shown.width(); x += 16)
                colours.insert(shown.pixel(x, y));
        QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));

        // It shows in one place at a time: moved on, the picture follows.
        player.setVideoOutput(nullptr);
        FrameCounter elsewhere;
        player.setVideoOutput(&elsewhere.sink);
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere.frames > 0, 10000);
        QVERIFY(player.isPlaying());
    }

    void volumeStaysWithinRange_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("kept");
        QTest::newRow("quarter") << 0.25 << 0.25;
        QTest::newRow("mute") << 0.0 << 0.0;
        QTest::newRow("full, as it starts") << 1.0 << 1.0;
        QTest::newRow("above full") << 1.7 << 1.0;
        QTest::newRow("below mute") << -0.5 << 0.0;
    }

    void volumeStaysWithinRange()
    {
        QFETCH(double, asked);
        QFETCH(double, kept);
        QtLivePlayer player(live());
        QCOMPARE(player.volume(), 1.0);
        QSignalSpy changed(&player, &LivePlayer::changed);
        player.setVolume(asked);
        QVERIFY(qAbs(player.volume() - kept) < 1e-6);
        QCOMPARE(changed.count(), kept == 1.0 ? 0 : 1);
    }

    // Each of these fails, and says so without sitting out the time-out, except where only the
    // time-out can tell.
    void failuresAnswerFalse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("ahead");
        const QByteArray hlsType = "application/vnd.apple.mpegurl";
        // Each waiting paused, and running ahead as a live start does.
        auto row = [](const char *name, const QString &path, const ScriptedReply &reply, int timeoutMs) {
            QTest::addRow("%s", name) << path << reply << timeoutMs << false;
            QTest::addRow("%s, running ahead", name) << path << reply << timeoutMs << true;
        };
        row("not found", QStringLiteral("/hls/gone/master.m3u8"), ScriptedReply::json({}, 404), int(patient.count()));
        row("json, not a playlist", QStringLiteral("/live.m3u8"), ScriptedReply::json({{QStringLiteral("success"), false}}),
            int(patient.count()));
        // GStreamer calls a page "buffered" before it gives up on it.
        row("web page", QStringLiteral("/live.m3u8"),
            ScriptedReply::text("<!doctype html><html><body>offline</body></html>", 200, "text/html"), int(patient.count()));
        const QByteArray missingSegments = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n"
                                           "#EXTINF:2.0,\nseg7.ts\n#EXTINF:2.0,\nseg8.ts\n";
        row("ended playlist of missing segments", QStringLiteral("/live.m3u8"),
            ScriptedReply::text(missingSegments + "#EXT-X-ENDLIST\n", 200, hlsType), int(patient.count()));
        // A live window may get its segments yet: only the time-out ends these.
        row("live playlist of missing segments", QStringLiteral("/live.m3u8"), ScriptedReply::text(missingSegments, 200, hlsType), 1500);
        row("never answers", QStringLiteral("/live.m3u8"), ScriptedReply::stall(), 1500);
    }

    void failuresAnswerFalse()
    {
        QFETCH(QString, path);
        QFETCH(ScriptedReply, reply);
        QFETCH(int, timeoutMs);
        QFETCH(bool, ahead);
        FakeService service;
        service.on("GET", path, reply);
        auto player = std::make_unique<QtLivePlayer>(QUrl(service.baseUrl() + path));
        if (ahead)
            player->playAhead();
        player->play();

        QElapsedTimer clock;
        clock.start();
        const bool ready = runSync(player->initialize(std::chrono::milliseconds(timeoutMs)));
        const qint64 took = clock.elapsed();
        QVERIFY(!ready);
        QVERIFY2(took < boundedMs, qPrintable(QString::number(took)));
        QVERIFY(!service.requestsTo(path).isEmpty());
        QVERIFY(!player->isInitialized());
        QVERIFY(!player->isPlaying());
        QVERIFY(!player->isBuffering());
        player->dispose();
        player->dispose();
        player.reset();
    }

    // Addresses that are not the web never reach GStreamer, which would happily open a file.
    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("playable local playlist")
            << QUrl::fromLocalFile(QStringLiteral(ZV_HLS_CACHE "/720p/index.m3u8"));
        QTest::newRow("system file") << QUrl(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("rtsp") << QUrl(QStringLiteral("rtsp://127.0.0.1:1/live"));
        QTest::newRow("data") << QUrl(QStringLiteral("data:application/vnd.apple.mpegurl,%23EXTM3U"));
        QTest::newRow("no host") << QUrl(QStringLiteral("http:///hls/nightowl/master.m3u8"));
        QTest::newRow("relative") << QUrl(QStringLiteral("hls/nightowl/master.m3u8"));
        QTest::newRow("empty") << QUrl();
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QUrl, address);
        QtLivePlayer player(address);
        const auto answer = startInitialize(&player, patient);
        // Answered on the spot, before any event could run.
        QVERIFY(answer->has_value());
        QCOMPARE(answer->value(), false);
        const auto *media = player.findChild<QMediaPlayer *>();
        QVERIFY(media);
        QVERIFY(media->source().isEmpty());
        QCOMPARE(media->mediaStatus(), QMediaPlayer::NoMedia);
        QCOMPARE(player.source(), address);
    }

    // No address a stream names, at any depth, makes the player read anything but the web: the
    // local file each playlist names is never opened, whether it is the variant playlist, a segment
    // or the key, for a live, a clip or a story. The local files are real media, which the player
    // would play: before it gives up, it would have read them.
    void playlistsNeverOpenLocalFiles_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("scheme");
        for (const char *player : {"live", "story"}) {
            for (const char *names : {"variant", "segment", "key"})
                QTest::addRow("%s, %s", player, names) << QString::fromLatin1(player) << QString::fromLatin1(names) << QStringLiteral("file");
        }
        QTest::newRow("live, segment, scheme in capitals") << QStringLiteral("live") << QStringLiteral("segment") << QStringLiteral("FILE");
    }

    void playlistsNeverOpenLocalFiles()
    {
        QFETCH(QString, player);
        QFETCH(QString, names);
        QFETCH(QString, scheme);
        QTemporaryDir local;
        QVERIFY(local.isValid());
        const auto localAddress = [&](const QString &name) {
            QUrl url = QUrl::fromLocalFile(local.filePath(name));
            url.setScheme(scheme);
            return url.toString(QUrl::FullyEncoded).toUtf8();
        };
        QFile segment(QStringLiteral(ZV_HLS_CACHE "/360p/seg_000.ts"));
        QVERIFY(segment.open(QIODevice::ReadOnly));
        const QByteArray segmentBytes = segment.readAll();
        const QByteArray head = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                                "#EXT-X-MEDIA-SEQUENCE:0\n";
        const auto media = [&](const QByteArray &segmentAddress) {
            return head + "#EXTINF:2.0,\n" + segmentAddress + "\n#EXT-X-ENDLIST\n";
        };
        const QByteArray hlsType = "application/vnd.apple.mpegurl";

        FakeService service;
        QString watched;
        if (names == QLatin1String("variant")) {
            watched = local.filePath(QStringLiteral("index.m3u8"));
            QFile::copy(QStringLiteral(ZV_HLS_CACHE "/360p/seg_000.ts"), local.filePath(QStringLiteral("seg.ts")));
            QFile file(watched);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(media(localAddress(QStringLiteral("seg.ts"))));
            file.close();
            service.on("GET", QStringLiteral("/stream/index.m3u8"),
                       ScriptedReply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\n"
                                               + localAddress(QStringLiteral("index.m3u8")) + "\n",
                                           200, hlsType));
        } else if (names == QLatin1String("segment")) {
            watched = local.filePath(QStringLiteral("seg.ts"));
            QVERIFY(QFile::copy(segment.fileName(), watched));
            service.on("GET", QStringLiteral("/stream/index.m3u8"),
                       ScriptedReply::text(media(localAddress(QStringLiteral("seg.ts"))), 200, hlsType));
        } else {
            watched = local.filePath(QStringLiteral("key.bin"));
            QFile key(watched);
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(QByteArray(16, '\x2a'));
            key.close();
            service.on("GET", QStringLiteral("/stream/index.m3u8"),
                       ScriptedReply::text(head + "#EXT-X-KEY:METHOD=AES-128,URI=\"" + localAddress(QStringLiteral("key.bin"))
                                               + "\"\n#EXTINF:2.0,\nseg.ts\n#EXT-X-ENDLIST\n",
                                           200, hlsType));
            service.on("GET", QStringLiteral("/stream/seg.ts"), ScriptedReply::text(segmentBytes, 200, "video/mp2t"));
        }
        const OpenWatch watch(watched);
        QVERIFY(watch.watching());
        const QUrl address(service.baseUrl() + QStringLiteral("/stream/index.m3u8"));

        // Each ends on its own: played (the file was read) or refused.
        if (player == QLatin1String("live")) {
            QtLivePlayer live(address);
            FrameCounter counter;
            live.setVideoOutput(&counter.sink);
            live.play();
            if (runSync(live.initialize(patient)))
                QTRY_VERIFY_WITH_TIMEOUT(counter.frames > 0 || live.hasFailed() || live.isBuffering(), 20000);
            live.dispose();
        } else {
            QtStoryVideo story(address);
            runSync(story.initialize());
            story.dispose();
        }
        QVERIFY(!service.requestsTo(QStringLiteral("/stream/index.m3u8")).isEmpty());
        QVERIFY2(!watch.opened(), qPrintable(QStringLiteral("%1 was opened").arg(watched)));
    }

    // The screen lets a player go whenever it likes, waiting or not.
    void goingAwayWhileWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("disposed") << QStringLiteral("dispose");
        QTest::newRow("deleted") << QStringLiteral("delete");
        QTest::newRow("deleted later") << QStringLiteral("deleteLater");
        QTest::newRow("disposed, then deleted") << QStringLiteral("dispose+delete");
    }

    void goingAwayWhileWaiting()
    {
        QFETCH(QString, how);
        FakeService service;
        service.on("GET", QStringLiteral("/live.m3u8"), ScriptedReply::stall());
        QPointer<QtLivePlayer> player = new QtLivePlayer(QUrl(service.baseUrl() + QStringLiteral("/live.m3u8")));
        const auto answer = startInitialize(player, patient);
        QTRY_VERIFY_WITH_TIMEOUT(!service.requests().isEmpty(), 10000);
        QVERIFY(!answer->has_value());

        if (how.startsWith(QLatin1String("dispose")))
            player->dispose();
        if (how.endsWith(QLatin1String("delete")))
            delete player.data();
        else if (how == QLatin1String("deleteLater"))
            player->deleteLater();
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), boundedMs);
        QCOMPARE(answer->value(), false);
        if (player) {
            QVERIFY(!player->isInitialized());
            player->dispose();
            delete player.data();
        }
    }

    // Players dropped one after another while their pipelines are busy: from the drop on, the main
    // loop dispatches no bus message of theirs (the pipeline is taken apart on another thread, and a
    // message dispatched here meanwhile reached an object being deleted there), and the messages
    // already waiting in the event queue go with them.
    void aDroppedPlayersBusIsHeardNoMore()
    {
        FakeService service;
        serveClip(service);
        const int before = busWatchesOnTheMainContext();
        for (int round = 0; round < 10; ++round) {
            auto *player = new QtLivePlayer(QUrl(service.baseUrl() + QStringLiteral("/clip/index.m3u8")));
            QVERIFY(busWatchesOnTheMainContext() > before);
            QVERIFY(runSync(player->initialize(20s)));
            player->setLooping(true);
            player->play();
            // Its messages queue up while nothing turns the loop; then it goes, mid-play or mid-dispose.
            if (round % 2)
                player->dispose();
            delete player;
            QCOMPARE(busWatchesOnTheMainContext(), before);
            QCoreApplication::processEvents();
        }
    }

    // Paused, then shown somewhere else (the mini bar and back): the new place shows the still
    // picture, not black.
    void aPausedPlayerMovedKeepsItsPicture()
    {
        QtLivePlayer player(live());
        FrameCounter here;
        player.setVideoOutput(&here.sink);
        QVERIFY(runSync(player.initialize(20s)));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && here.frames > 0, 15000);
        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);

        // The output it leaves is emptied by the media player, so the picture's size is taken first.
        const QSize paused = here.sink.videoFrame().size();
        QVERIFY(paused.isValid());
        FrameCounter there;
        player.setVideoOutput(&there.sink);
        QVERIFY(there.sink.videoFrame().isValid());
        QCOMPARE(there.sink.videoFrame().size(), paused);
        player.setVideoOutput(nullptr);
        FrameCounter back;
        player.setVideoOutput(&back.sink);
        QVERIFY(back.sink.videoFrame().isValid());
        // Playing again, frames flow as before.
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(back.frames > 1, 15000);
    }

    // The service dies mid-play: no error comes and the picture freezes; the player says it waits
    // for data, which is what the screen's stall limit acts on. Data again and it plays on.
    void aServiceGoneMidPlayIsAStall()
    {
        QProcess dying;
        const QString base = startDevService(dying);
        QVERIFY(!base.isEmpty());
        QtLivePlayer player(QUrl(base + QStringLiteral("/hls/nightowl/master.m3u8")));
        FrameCounter counter;
        player.setVideoOutput(&counter.sink);
        QVERIFY(runSync(player.initialize(20s)));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBuffering() && counter.frames > 0, 15000);

        dying.kill();
        dying.waitForFinished(5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isBuffering() || player.hasFailed(), 20000);
        player.dispose();
    }

private:
    // A two-second clip as a VOD playlist at /clip/index.m3u8.
    static void serveClip(FakeService &service)
    {
        QFile segment(QStringLiteral(ZV_HLS_CACHE "/360p/seg_000.ts"));
        QVERIFY(segment.open(QIODevice::ReadOnly));
        service.on("GET", QStringLiteral("/clip/index.m3u8"),
                   ScriptedReply::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                                       "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\nseg.ts\n#EXT-X-ENDLIST\n",
                                       200, "application/vnd.apple.mpegurl"));
        service.on("GET", QStringLiteral("/clip/seg.ts"), ScriptedReply::text(segment.readAll(), 200, "video/mp2t"));
    }

    // Starts the dev service on free ports; its address, or empty when it did not come up.
    static QString startDevService(QProcess &process)
    {
        process.setProgram(QStringLiteral(ZV_DEVSERVICE));
        process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"),
                              QStringLiteral("0"), QStringLiteral("--quiet")});
        process.start();
        if (!process.waitForStarted())
            return {};
        const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption);
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!listening.match(QString::fromUtf8(said)).hasMatch() && waited.elapsed() < 10000) {
            process.waitForReadyRead(500);
            said += process.readAllStandardOutput();
        }
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(said));
        return match.hasMatch() ? QStringLiteral("http://127.0.0.1:") + match.captured(1) : QString();
    }

    QUrl live(const QString &user = QStringLiteral("nightowl")) const
    {
        return QUrl(m_devService + QStringLiteral("/hls/") + user + QStringLiteral("/master.m3u8"));
    }

    QProcess m_service;
    QString m_devService;
};

QTEST_MAIN(TestLivePlayer)
#include "tst_liveplayer.moc"
