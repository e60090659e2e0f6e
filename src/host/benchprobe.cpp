#include "benchprobe.h"

#include "core/diag/steptrace.h"
#include "design/video/zvvideosurface.h"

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
    // The screen-read bench clicks from outside (xdotool): the probe says where the card is and
    // counts from the press it sees.
    bool outside = false;
    bool cardShown = false;
    // Where the card lies on the screen: only a press there counts (an earlier click elsewhere, one
    // that closes a dialog, does not).
    QRect cardArea;

    // The quality switch (ZELVANE_BENCH_QUALITY=<label>): the sheet's row of that label, counted from
    // the press on it to the first frame of another size and the first one after it.
    QString switchLabel;
    QRect switchArea;
    QElapsedTimer sinceSwitch;
    QSize sizeBeforeSwitch;
    bool switchPressed = false;
    qint64 switchDecodedAt = -1;
    qint64 switchMovingAt = -1;
    bool switchShown = false;
    bool switchMovingShown = false;

    // The clips tab's first visit (ZELVANE_BENCH_CLIPS): the frames after the press on its tab.
    bool clipsWatch = false;
    QElapsedTimer sinceClipsPress;
    int clipsFrames = 0;
};

// Where an item lies on the screen.
QRect onScreen(QQuickWindow *window, QQuickItem *item)
{
    const QRectF inScene = item->mapRectToScene(item->boundingRect());
    return QRect(window->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
}

// Counts the open from the first press the window receives (the outside click). It watches the
// whole application, ahead of the window's own filters (a modal popup's overlay takes presses there).
class PressClock : public QObject
{
public:
    PressClock(std::shared_ptr<Probe> probe, QTimer *poll)
        : QObject(poll)
        , m_probe(std::move(probe))
        , m_poll(poll)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched == m_probe->window && m_probe->clipsWatch
            && !m_probe->sinceClipsPress.isValid()) {
            QQuickItem *tab = find(m_probe->window->contentItem(), QStringLiteral("tabButton2"), true);
            if (tab && onScreen(m_probe->window, tab).contains(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()))
                m_probe->sinceClipsPress.start();
        }
        if (event->type() == QEvent::MouseButtonPress && watched == m_probe->window && !m_probe->switchPressed
            && m_probe->switchArea.contains(static_cast<QMouseEvent *>(event)->globalPosition().toPoint())) {
            m_probe->switchPressed = true;
            m_probe->sinceSwitch.start();
            if (m_probe->sink)
                m_probe->sizeBeforeSwitch = m_probe->sink->videoFrame().size();
            StepTrace::begin("quality pick");
        } else if (event->type() == QEvent::MouseButtonPress && watched == m_probe->window && !m_probe->tapped
                   && m_probe->cardArea.contains(static_cast<QMouseEvent *>(event)->globalPosition().toPoint())) {
            m_probe->tapped = true;
            m_probe->opened = true;
            m_probe->sinceTap.start();
            StepTrace::begin("tap");
            m_poll->start();
        } else if (event->type() == QEvent::MouseButtonRelease && watched == m_probe->window && m_probe->tapped) {
            // The card opens on the release: how long it waited behind the window's other work.
            StepTrace::mark("release");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<Probe> m_probe;
    QTimer *m_poll;
};

// Where the video's picture lies on the screen, for the screen reader to look at.
void reportPicture(QQuickWindow *window)
{
    auto *video = qobject_cast<ZvVideoSurface *>(find(window->contentItem(), QStringLiteral("liveVideo"), false));
    if (!video || video->frameSize().isEmpty())
        return;
    const QRectF target = ZvVideoSurface::place(QSizeF(video->frameSize()), video->boundingRect(), video->fillMode()).target;
    const QRect onScreen(window->mapToGlobal(video->mapToScene(target.topLeft()).toPoint()), target.size().toSize());
    std::fprintf(stderr, "zelvane: video picture at %d %d %d %d\n", onScreen.x(), onScreen.y(), onScreen.width(),
                 onScreen.height());
}

void report(const char *what, qint64 ms)
{
    std::fprintf(stderr, "zelvane: %s after %lld ms\n", what, static_cast<long long>(ms));
}

// Once the live plays: says where the quality button is ("quality button at <x> <y>") as soon as the
// stream's qualities are known, and, once the sheet it opens stands, where the row of the wanted
// label is ("quality row at <x> <y>"); a press there starts the switch's clock.
void armQualitySwitch(const std::shared_ptr<Probe> &probe)
{
    auto *poll = new QTimer(probe->window);
    poll->setInterval(100);
    auto buttonSaid = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, probe->window, [probe, poll, buttonSaid] {
        QQuickWindow *w = probe->window;
        if (!w)
            return;
        QQuickItem *root = w->contentItem();
        if (!*buttonSaid) {
            QQuickItem *screen = find(root, QStringLiteral("liveScreen"), false);
            QObject *model = screen ? screen->property("model").value<QObject *>() : nullptr;
            QQuickItem *button = find(root, QStringLiteral("liveQuality"), false);
            if (!model || !model->property("hasQualityChoice").toBool() || !button)
                return;
            *buttonSaid = true;
            const QPoint at = onScreen(w, button).center();
            std::fprintf(stderr, "zelvane: quality button at %d %d\n", at.x(), at.y());
            return;
        }
        QQuickItem *row = find(root, QStringLiteral("qualityRow_") + probe->switchLabel, true);
        if (!row || row->width() <= 0)
            return;
        poll->stop();
        // The sheet fades in: its place is read once it stands.
        QTimer::singleShot(600, w, [w, probe, row = QPointer<QQuickItem>(row)] {
            if (!row)
                return;
            probe->switchArea = onScreen(w, row);
            const QPoint at = probe->switchArea.center();
            std::fprintf(stderr, "zelvane: quality row at %d %d\n", at.x(), at.y());
        });
    });
    poll->start();
    QObject::connect(probe->sink, &QVideoSink::videoFrameChanged, probe->window, [probe](const QVideoFrame &frame) {
        if (!probe->switchPressed || !frame.isValid() || frame.size() == probe->sizeBeforeSwitch)
            return;
        if (probe->switchDecodedAt < 0) {
            probe->switchDecodedAt = probe->sinceSwitch.elapsed();
            StepTrace::mark("new quality's first frame");
            report("quality decoded frame", probe->switchDecodedAt);
        } else if (probe->switchMovingAt < 0 && probe->switchShown) {
            probe->switchMovingAt = probe->sinceSwitch.elapsed();
        }
    });
    QObject::connect(probe->window, &QQuickWindow::frameSwapped, probe->window, [probe] {
        if (probe->switchDecodedAt >= 0 && !probe->switchShown) {
            probe->switchShown = true;
            report("quality frame on screen", probe->sinceSwitch.elapsed());
        } else if (probe->switchMovingAt >= 0 && !probe->switchMovingShown) {
            probe->switchMovingShown = true;
            report("quality moving frame on screen", probe->sinceSwitch.elapsed());
        }
    });
}

// "off" when a spinner is not shown, else how opaque its drawing is.
QByteArray spinnerState(QQuickItem *root, const QString &name)
{
    QQuickItem *spinner = find(root, name, true);
    if (!spinner)
        return "off";
    auto *drawing = spinner->property("contentItem").value<QQuickItem *>();
    const qreal opacity = spinner->opacity() * (drawing ? drawing->opacity() : 1.0);
    return QByteArray::number(opacity, 'f', 2);
}

// Each of the first frames after the press on the clips tab: what it shows.
void traceClipsFrame(const std::shared_ptr<Probe> &probe)
{
    if (!probe->sinceClipsPress.isValid() || probe->clipsFrames >= 40 || !probe->window)
        return;
    ++probe->clipsFrames;
    QQuickItem *root = probe->window->contentItem();
    std::fprintf(stderr, "zelvane: clips frame %d after %lld ms: tab spinner %s, pager %s, page spinner %s\n",
                 probe->clipsFrames, static_cast<long long>(probe->sinceClipsPress.elapsed()),
                 spinnerState(root, QStringLiteral("clipsSpinner")).constData(),
                 find(root, QStringLiteral("clipsPager"), true) ? "on" : "off",
                 spinnerState(root, QStringLiteral("clipSpinner")).constData());
}

} // namespace

void BenchProbe::installIfAsked(QQuickWindow *window)
{
    if (!qEnvironmentVariableIsSet("ZELVANE_BENCH_OPEN_LIVE"))
        return;
    auto probe = std::make_shared<Probe>();
    probe->window = window;
    probe->outside = qEnvironmentVariable("ZELVANE_BENCH_OPEN_LIVE") == QLatin1String("outside");
    if (probe->outside) {
        probe->switchLabel = qEnvironmentVariable("ZELVANE_BENCH_QUALITY");
        probe->clipsWatch = qEnvironmentVariableIsSet("ZELVANE_BENCH_CLIPS");
        if (probe->clipsWatch)
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] { traceClipsFrame(probe); });
    }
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
            QQuickItem *target = picture && picture->width() > 0 ? picture->parentItem() : card;
            if (probe->outside) {
                // Polled again from the press on; the page is still moving in when the card first
                // shows, so its place is read once the list has stood still for a moment.
                if (probe->cardShown)
                    return;
                probe->cardShown = true;
                poll->stop();
                QTimer::singleShot(1500, w, [w, probe, target = QPointer<QQuickItem>(target)] {
                    if (!target)
                        return;
                    const QRectF inScene = target->mapRectToScene(target->boundingRect());
                    probe->cardArea = QRect(w->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
                    const QPoint at = probe->cardArea.center();
                    std::fprintf(stderr, "zelvane: card at %d %d\n", at.x(), at.y());
                });
                return;
            }
            probe->tapped = true;
            probe->sinceTap.start();
            StepTrace::begin("tap");
            tap(w, target);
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
        // Once the page has settled.
        QTimer::singleShot(3000, probe->window, [probe] {
            if (!probe->window)
                return;
            reportPicture(probe->window);
            if (!probe->switchLabel.isEmpty() && probe->sink)
                armQualitySwitch(probe);
        });
        // ZELVANE_BENCH_CLOSE_AFTER_LIVE=<ms>: the window is closed that long after, as its close
        // button does, with the live and its chat on screen.
        if (qEnvironmentVariableIsSet("ZELVANE_BENCH_CLOSE_AFTER_LIVE")) {
            QTimer::singleShot(qEnvironmentVariableIntValue("ZELVANE_BENCH_CLOSE_AFTER_LIVE"), probe->window, [probe] {
                if (!probe->window)
                    return;
                std::fputs("zelvane: closing the window\n", stderr);
                probe->window->close();
            });
        }
    });
    if (probe->outside)
        qApp->installEventFilter(new PressClock(probe, poll));
    poll->start();
}
