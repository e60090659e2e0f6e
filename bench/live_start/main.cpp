// Starts a live stream again and again: each run makes a player, initialises it, plays, and stops the
// clock at the first decoded frame. The first run pays for loading GStreamer's plugins; the others
// are what a quality switch or the next channel costs.
// usage: bench_live_start <master playlist address> [runs]
#include "platform/player/qtliveplayer.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Says when the first picture is decoded.
class FirstFrame : public QObject
{
    Q_OBJECT
public:
    explicit FirstFrame(QVideoSink *sink)
    {
        connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (seen || !frame.isValid())
                return;
            seen = true;
            Q_EMIT arrived();
        });
    }
    bool seen = false;

Q_SIGNALS:
    void arrived();
};

// Milliseconds to the first frame, or -1 when the stream did not start.
QCoro::Task<qint64> oneStart(QUrl address)
{
    const std::chrono::milliseconds patience = 20s;
    QElapsedTimer clock;
    clock.start();
    auto player = std::make_unique<QtLivePlayer>(address);
    QVideoSink sink;
    FirstFrame first(&sink);
    player->setVideoOutput(&sink);
    const bool ready = co_await player->initialize(patience);
    if (!ready)
        co_return -1;
    player->play();
    FirstFrame *watched = &first;
    if (!first.seen)
        co_await qCoro(watched, &FirstFrame::arrived, patience);
    const qint64 took = first.seen ? clock.elapsed() : -1;
    player->dispose();
    co_return took;
}

QCoro::Task<> run(QUrl address, int runs)
{
    for (int i = 0; i < runs; ++i) {
        const qint64 took = co_await oneStart(address);
        std::printf("%s %lld\n", i == 0 ? "cold" : "warm", static_cast<long long>(took));
        std::fflush(stdout);
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <master playlist address> [runs]\n", argv[0]);
        return 2;
    }
    const QUrl address(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    auto running = run(address, runs);
    return app.exec();
}

#include "main.moc"
