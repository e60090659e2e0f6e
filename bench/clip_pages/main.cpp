// Pages through the clip feed of a running dev service the way the clips tab does and reports, per
// page change, the milliseconds until the new page shows its first frame (0 when it already showed
// one, prepared ahead), then the resident memory after 5 and after 50 page changes. The bare
// reference is one player started from nothing on the same clip, as the live start bench does.
// After 5 and after all changes it also counts the players, media players and video sinks still
// alive: with at most the current and the prepared page holding one (and the one just dropped,
// before the event loop deletes it), they must not pile up.
// usage: bench_clip_pages <site address> [page changes]
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "discovery/ui/clips/clippagemodel.h"
#include "discovery/ui/clips/clipsreelsmodel.h"
#include "platform/player/qtliveplayer.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

QElapsedTimer g_clock;

// Records when each player's first picture arrived. A player's sink (and the last frame it holds,
// with the decoder's buffers behind it) goes with the player, and so does its entry: a later player
// at the same address is a new one.
class FrameWatch : public QObject
{
    Q_OBJECT
public:
    ~FrameWatch() override
    {
        // Players still alive let go of the sinks first.
        for (auto it = m_sinks.cbegin(); it != m_sinks.cend(); ++it) {
            if (it.key())
                it.key()->setVideoOutput(nullptr);
        }
    }

    void watch(LivePlayer *player)
    {
        if (!player || m_sinks.contains(player))
            return;
        auto *sink = new QVideoSink(this);
        m_sinks.insert(player, sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, [this, player](const QVideoFrame &frame) {
            if (frame.isValid() && m_sinks.contains(player) && !m_firstAt.contains(player)) {
                m_firstAt.insert(player, g_clock.elapsed());
                Q_EMIT frame_();
            }
        });
        connect(player, &QObject::destroyed, this, [this, player] {
            if (QVideoSink *gone = m_sinks.take(player))
                gone->deleteLater();
            m_firstAt.remove(player);
        });
        player->setVideoOutput(sink);
    }
    std::optional<qint64> firstAt(LivePlayer *player) const
    {
        const auto it = m_firstAt.constFind(player);
        return it == m_firstAt.cend() ? std::nullopt : std::optional<qint64>(*it);
    }

    qsizetype sinks() const { return findChildren<QVideoSink *>().size(); }

Q_SIGNALS:
    void frame_();

private:
    QHash<LivePlayer *, QVideoSink *> m_sinks;
    QHash<LivePlayer *, qint64> m_firstAt;
};

// The players the pages made and not yet deleted.
struct LiveCount
{
    QList<QPointer<LivePlayer>> players;

    LivePlayerFactory factory()
    {
        return [this](const QUrl &address) {
            LivePlayer *made = makeQtLivePlayer(address);
            players.removeAll(nullptr);
            players.append(made);
            return made;
        };
    }
    QString line(const FrameWatch &watch)
    {
        players.removeAll(nullptr);
        qsizetype media = 0;
        for (const QPointer<LivePlayer> &player : std::as_const(players))
            media += player->findChildren<QMediaPlayer *>().size();
        return QStringLiteral("players %1, media players %2, video sinks %3").arg(players.size()).arg(media).arg(watch.sinks());
    }
};

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4 : -1;
}

QCoro::Task<qint64> waitFirstFrame(FrameWatch *watch, ClipsReelsModel *reels, qint64 changedAt)
{
    QElapsedTimer patience;
    patience.start();
    while (patience.elapsed() < 15000) {
        if (reels->currentPage())
            watch->watch(reels->currentPage()->player());
        if (reels->preparedPage())
            watch->watch(reels->preparedPage()->player());
        LivePlayer *current = reels->currentPage() ? reels->currentPage()->player() : nullptr;
        if (current) {
            if (const auto at = watch->firstAt(current))
                co_return qMax<qint64>(0, *at - changedAt);
        }
        QTimer tick;
        tick.start(5);
        co_await tick;
    }
    co_return -1;
}

QCoro::Task<qint64> bareStart(QUrl address)
{
    QElapsedTimer clock;
    clock.start();
    QtLivePlayer player(address);
    QVideoSink sink;
    bool seen = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &f) { seen = seen || f.isValid(); });
    player.setVideoOutput(&sink);
    if (!co_await player.initialize(20s))
        co_return -1;
    player.play();
    while (!seen && clock.elapsed() < 20000) {
        QTimer tick;
        tick.start(5);
        co_await tick;
    }
    player.dispose();
    co_return seen ? clock.elapsed() : -1;
}

QCoro::Task<> run(int changes)
{
    co_await ApiClient::instance().init();
    for (bool prepare : {false, true}) {
        FrameWatch watch;
        LiveCount live;
        ClipsScreenDeps deps;
        deps.players = live.factory();
        auto owned = std::make_unique<ClipsReelsModel>(std::move(deps));
        ClipsReelsModel &reels = *owned;
        reels.setPrepareAhead(prepare);
        reels.setTabActive(true);
        co_await reels.ensureLoaded();
        if (reels.count() == 0) {
            std::fprintf(stderr, "no clips\n");
            break;
        }
        if (!prepare) {
            const qint64 bare = co_await bareStart(QUrl(reels.clips().first().playbackUrl()));
            std::printf("bare %lld\n", static_cast<long long>(bare));
        }
        co_await waitFirstFrame(&watch, &reels, g_clock.elapsed());
        qint64 total = 0;
        int counted = 0;
        qint64 after5 = 0;
        QString aliveAfter5;
        for (int i = 1; i <= changes; ++i) {
            // Forth and back over the feed, so any number of changes works on a short feed.
            const int index = (i / qMax(1, reels.count() - 1)) % 2 == 0 ? i % qMax(1, reels.count() - 1) : reels.count() - 1 - i % qMax(1, reels.count() - 1);
            // Let the next page get ready, as a viewer watches a clip for a moment.
            QTimer watchFor;
            watchFor.start(prepare ? 900 : 100);
            co_await watchFor;
            const qint64 changedAt = g_clock.elapsed();
            reels.pageChanged(index);
            const qint64 took = co_await waitFirstFrame(&watch, &reels, changedAt);
            std::printf("%s %lld\n", prepare ? "prepared" : "cold", static_cast<long long>(took));
            if (took >= 0) {
                total += took;
                ++counted;
            }
            // Dropped players are deleted by the event loop, as in the app: no flush of deferred
            // deletes here, so the counts show whether they run.
            if (i == 5) {
                after5 = residentKiB();
                aliveAfter5 = live.line(watch);
            }
        }
        std::printf("%s mean %lld ms over %d; rss after 5: %lld KiB, after %d: %lld KiB\n", prepare ? "prepared" : "cold",
                    static_cast<long long>(counted ? total / counted : -1), counted, static_cast<long long>(after5), changes,
                    static_cast<long long>(residentKiB()));
        std::printf("%s alive after 5: %s; after %d: %s\n", prepare ? "prepared" : "cold", qPrintable(aliveAfter5), changes,
                    qPrintable(live.line(watch)));
        std::fflush(stdout);
        // The pages and their players go before the sinks they draw into.
        owned.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <site address> [page changes]\n", argv[0]);
        return 2;
    }
    g_clock.start();
    AppConfig::setSiteUrl(QString::fromLocal8Bit(argv[1]));
    const int changes = argc > 2 ? QByteArray(argv[2]).toInt() : 50;
    QTimer::singleShot(0, [changes] { run(changes); });
    return app.exec();
}

#include "main.moc"
