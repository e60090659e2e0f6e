#include "benchprobe.h"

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

void tap(QQuickWindow *window, QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
}

struct Probe
{
    QPointer<QQuickWindow> window;
    QElapsedTimer sinceTap;
    QPointer<QVideoSink> sink;
    qint64 decodedAt = -1;
    bool tapped = false;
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
        if (!probe->tapped) {
            if (!find(root, QStringLiteral("mainShell"), true))
                return;
            QQuickItem *card = find(root, QStringLiteral("streamCard"), true);
            if (!card || card->width() <= 0)
                return;
            probe->tapped = true;
            probe->sinceTap.start();
            tap(w, card);
            return;
        }
        QQuickItem *video = find(root, QStringLiteral("liveVideo"), false);
        auto *sink = video ? video->property("videoSink").value<QVideoSink *>() : nullptr;
        if (!sink)
            return;
        poll->stop();
        probe->sink = sink;
        QObject::connect(sink, &QVideoSink::videoFrameChanged, w, [probe](const QVideoFrame &frame) {
            if (probe->decodedAt >= 0 || !frame.isValid())
                return;
            probe->decodedAt = probe->sinceTap.elapsed();
            report("live decoded frame", probe->decodedAt);
        });
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] {
        if (probe->done || probe->decodedAt < 0)
            return;
        probe->done = true;
        report("live frame on screen", probe->sinceTap.elapsed());
    });
    poll->start();
}
