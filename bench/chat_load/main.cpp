// The chat under load: the real app's live screen against the dev service sending RATE lines a second
// in every channel (--chat-rate; 0 for the bots' own pace, the reference) for SECONDS. Every 5 s it
// prints the chat's rows and the resident memory; at the end the most rows seen (the list is capped),
// the memory at the start and the end, the frame intervals and how late a 16 ms UI timer fired (the UI
// thread's responsiveness).
// usage: bench_chat_load [rate] [seconds]   (bench/chat_load.sh runs it under Xvfb, with the reference)
#include "chat/chatservice.h"
#include "chat/ui/livechatlist.h"
#include "core/config/appconfig.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "support/devserviceprocess.h"
#include "support/quickitems.h"
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double largest(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

using Bench::percentile;
using Bench::waitFor;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rate = argc > 1 ? std::atoi(argv[1]) : 200;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;

    DevServiceProcess service;
    QStringList extra;
    if (rate > 0)
        extra << QStringLiteral("--chat-rate") << QString::number(rate);
    if (!service.start(QStringLiteral(ZV_DEVSERVICE), extra)) {
        std::fprintf(stderr, "the dev service did not start\n");
        return 1;
    }
    AppConfig::setSiteUrl(service.siteUrl);
    AppConfig::setChatUrl(service.chatUrl);

    auto owned = std::make_unique<QQuickView>();
    QQuickView &view = *owned;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    QCoro::waitFor(zelvane::appMain(&view));
    view.show();
    if (!waitFor([] { return ZelvaneApp::instance()->splashDone(); }, 10000))
        return 1;
    QQuickItem *card = nullptr;
    if (!waitFor([&] { return (card = QuickItems::findItem(view.rootObject(), QStringLiteral("streamCard"))) && card->width() > 0; }, 15000))
        return 1;
    QTest::mouseClick(&view, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
    QQuickItem *live = nullptr;
    if (!waitFor([&] { return (live = QuickItems::findItem(view.rootObject(), QStringLiteral("liveScreen"))) != nullptr; }, 10000))
        return 1;
    auto *chat = live->property("model").value<QObject *>()->property("chatList").value<LiveChatList *>();
    if (!waitFor([&] { return chat->rowCount() >= 5; }, 15000))
        return 1;
    // The pointer over the player, away from the chat: the list follows its end by itself.
    QTest::mouseMove(&view, QPoint(200, 200));
    waitFor([] { return false; }, 2000); // settle: pictures in, the list at its end

    QElapsedTimer clock;
    clock.start();
    QList<double> intervals, lateness;
    qint64 lastSwap = -1;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastSwap >= 0)
                intervals << double(now - lastSwap) / 1e6;
            lastSwap = now;
        },
        Qt::DirectConnection);
    // A UI timer every 16 ms: how much later than asked it fires is how long the UI thread was busy.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(16);
    qint64 lastTick = -1;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            lateness << std::max(0.0, double(now - lastTick) / 1e6 - 16.0);
        lastTick = now;
    });
    tick.start();

    qint64 lines = 0;
    QObject::connect(chat, &QAbstractItemModel::rowsInserted, chat, [&lines](const QModelIndex &, int first, int last) { lines += last - first + 1; });
    const long startRss = residentKiB();
    long peakRss = startRss;
    int mostRows = chat->rowCount();
    int awaySeconds = 0;
    std::printf("== chat at %s for %d s\nsecond rows rss_kib following\n", rate > 0 ? qPrintable(QStringLiteral("%1 lines/s").arg(rate)) : "the bots' pace", seconds);
    for (int s = 1; s <= seconds; ++s) {
        QElapsedTimer second;
        second.start();
        while (second.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            mostRows = std::max(mostRows, chat->rowCount());
        }
        peakRss = std::max(peakRss, residentKiB());
        // Nobody scrolls: the list must still be at its end, with no "new messages" count.
        const bool following = chat->following() && chat->unread() == 0;
        awaySeconds += following ? 0 : 1;
        if (s % 5 == 0 || s == 1)
            std::printf("%d %d %ld %s\n", s, chat->rowCount(), residentKiB(), following ? "yes" : "no");
        std::fflush(stdout);
    }
    std::printf("rows added %lld (%.0f a second)\n", (long long)lines, double(lines) / seconds);
    std::printf("rows: most %d, at the end %d (the cap trims at %d to %d)\n", mostRows, chat->rowCount(),
                ChatMessageStore::capTrigger, ChatMessageStore::capKeep);
    std::printf("seconds away from the end: %d of %d\n", awaySeconds, seconds);
    std::printf("rss: start %ld KiB, end %ld KiB, peak %ld KiB\n", startRss, residentKiB(), peakRss);
    std::printf("frames %lld: interval p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", (long long)intervals.size(),
                percentile(intervals, 0.5), percentile(intervals, 0.95), largest(intervals));
    std::printf("16 ms timer late by: p50 %.2f ms, p95 %.2f ms, max %.2f ms (%lld ticks)\n", percentile(lateness, 0.5),
                percentile(lateness, 0.95), largest(lateness), (long long)lateness.size());
    std::fflush(stdout);
    // The window goes before the app it shows.
    owned.reset();
    delete ZelvaneApp::instance();
    return 0;
}
