#include "benchprobe.h"

#include "core/diag/steptrace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstdio>
#include <memory>

namespace {

// The item named `name` under `item`; with `visibleOnly`, among the shown ones only.
QQuickItem *find(QQuickItem *item, const QString &name, bool visibleOnly)
{
    if (!item || (visibleOnly && !item->isVisible()))
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = find(child, name, visibleOnly))
            return found;
    return nullptr;
}

// A press, and the release a moment later as from a hand: a list that waits to tell a tap from a
// flick sees both.
void tap(QQuickWindow *window, QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(at.toPoint());
    static ulong stamp = 1000;
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(stamp += 1000);
    QGuiApplication::sendEvent(window, &press);
    QTimer::singleShot(40, window, [window = QPointer<QQuickWindow>(window), at, global] {
        if (!window)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(stamp += 40);
        QGuiApplication::sendEvent(window, &release);
    });
}

struct Probe
{
    QPointer<QQuickWindow> window;
    QElapsedTimer sinceTap;
    QPointer<QVideoSink> sink;
    qint64 decodedAt = -1;
    bool tapped = false;
    bool opened = false;
    bool done = false;
};

void report(const char *what, qint64 ms)
{
    std::fprintf(stderr, "zelvane: %s after %lld ms\n", what, static_cast<long long>(ms));
}

} // namespace

void BenchProbe::installIfAsked(QQuickWindow *window)
{
    if (!qEnvironmentVariableIsSet("ZELVANE_BENCH_OPEN_LIVE"))
        return;
    auto probe = std::make_shared<Probe>();
    probe->window = window;
    // Looked for a few times a second: the card once the home list shows, then the video's sink.
    auto *poll = new QTimer(window);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, window, [probe, poll] {
        QQuickWindow *w = probe->window;
        if (!w)
            return;
        QQuickItem *root = w->contentItem();
        // A tap the shell was not ready to take yet (its page still moving in) is made again, and the
        // times count from the one that opened the stream.
        if (probe->tapped && !probe->opened && probe->sinceTap.elapsed() > 1500) {
            if (find(root, QStringLiteral("liveScreen"), false))
                probe->opened = true;
            else
                probe->tapped = false;
        }
        if (!probe->tapped) {
            if (!find(root, QStringLiteral("mainShell"), true))
                return;
            QQuickItem *card = find(root, QStringLiteral("streamCard"), true);
            if (!card || card->width() <= 0)
                return;
            // On its picture, where a viewer taps: the card's lower half holds the category's link.
            QQuickItem *picture = find(card, QStringLiteral("cardThumbnail"), false);
            probe->tapped = true;
            probe->sinceTap.start();
            StepTrace::begin("tap");
            tap(w, picture && picture->width() > 0 ? picture->parentItem() : card);
            return;
        }
        QQuickItem *video = find(root, QStringLiteral("liveVideo"), false);
        QVideoSink *sink = nullptr;
        if (video)
            QMetaObject::invokeMethod(video, "videoSink", Qt::DirectConnection, Q_RETURN_ARG(QVideoSink *, sink));
        if (!sink)
            return;
        poll->stop();
        probe->sink = sink;
        QObject::connect(sink, &QVideoSink::videoFrameChanged, w, [probe](const QVideoFrame &frame) {
            if (probe->decodedAt >= 0 || !frame.isValid())
                return;
            probe->decodedAt = probe->sinceTap.elapsed();
            StepTrace::mark("first decoded frame");
            report("live decoded frame", probe->decodedAt);
        });
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] {
        if (probe->done || probe->decodedAt < 0)
            return;
        probe->done = true;
        StepTrace::mark("first frame on screen");
        report("live frame on screen", probe->sinceTap.elapsed());
    });
    poll->start();
}
