// A Qt Multimedia QML player in a window of the app's size: sets its source once the window shows,
// reports the time from there to the first decoded frame in the video output, then plays on.
// With ZELVANE_BENCH_OPEN_LIVE=outside (bench/screen_open.sh) it starts at a click on the window
// instead and counts from the press: it says where to click ("card at <x> <y>") once it stands, and
// where the picture lies a moment after the first frame ("video picture at <x> <y> <w> <h>").
// With a second playlist (bench/screen_quality.sh), once it says where the picture lies it also says
// where to click for a quality switch ("quality row at <x> <y>"): the next click sets that playlist
// as the player's source, the picture hidden until the new stream's first frame (another size), and
// it reports the time from that press to the frame, decoded and on screen, and to the next one.
// usage: bench_bare_player <playlist address> [playlist to switch to]
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoSink>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>
#include <utility>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <playlist address>\n", argv[0]);
        return 2;
    }
    // The app's own choice of HLS demuxer, so both play the stream the same way.
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "hlsdemux2:NONE");
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/bench/BarePlayer.qml")));
    QQuickItem *root = view.rootObject();
    if (!root)
        return 1;
    root->setProperty("address", QUrl(QString::fromLocal8Bit(argv[1])));
    auto *video = root->findChild<QQuickItem *>(QStringLiteral("video"));
    auto *sink = video ? video->property("videoSink").value<QVideoSink *>() : nullptr;
    if (!sink)
        return 1;
    QElapsedTimer clock;
    bool decoded = false;
    bool shown = false;
    const QUrl switchAddress = argc > 2 ? QUrl(QString::fromLocal8Bit(argv[2])) : QUrl();
    QElapsedTimer sinceSwitch;
    QSize sizeBeforeSwitch;
    qint64 switchDecodedAt = -1;
    qint64 switchMovingAt = -1;
    bool switchShown = false;
    bool switchMovingShown = false;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, &view, [&](const QVideoFrame &frame) {
        if (!decoded && frame.isValid()) {
            decoded = true;
            std::fprintf(stderr, "bare: decoded frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
        if (!sinceSwitch.isValid() || !frame.isValid() || frame.size() == sizeBeforeSwitch)
            return;
        if (switchDecodedAt < 0) {
            switchDecodedAt = sinceSwitch.elapsed();
            std::fprintf(stderr, "bare: quality decoded frame after %lld ms\n", static_cast<long long>(switchDecodedAt));
            root->setProperty("switching", false);
        } else if (switchMovingAt < 0 && switchShown) {
            switchMovingAt = sinceSwitch.elapsed();
        }
    });
    const bool outside = qEnvironmentVariable("ZELVANE_BENCH_OPEN_LIVE") == QLatin1String("outside");
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (switchDecodedAt >= 0 && !switchShown) {
            switchShown = true;
            std::fprintf(stderr, "bare: quality frame on screen after %lld ms\n", static_cast<long long>(sinceSwitch.elapsed()));
        } else if (switchMovingAt >= 0 && !switchMovingShown) {
            switchMovingShown = true;
            std::fprintf(stderr, "bare: quality moving frame on screen after %lld ms\n",
                         static_cast<long long>(sinceSwitch.elapsed()));
        }
        if (decoded && !shown) {
            shown = true;
            std::fprintf(stderr, "bare: first video frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
            if (outside)
                QTimer::singleShot(3000, video, [&view, video, root, switchAddress] {
                    const QRectF picture = video->property("contentRect").toRectF();
                    const QPoint at = view.mapToGlobal(video->mapToScene(picture.topLeft()).toPoint());
                    std::fprintf(stderr, "bare: video picture at %d %d %d %d\n", at.x(), at.y(),
                                 int(picture.width()), int(picture.height()));
                    if (switchAddress.isEmpty())
                        return;
                    root->setProperty("switchAddress", switchAddress);
                    root->setProperty("switchArmed", true);
                    const QPoint centre = view.mapToGlobal(QPoint(view.width() / 2, view.height() / 2));
                    std::fprintf(stderr, "bare: quality row at %d %d\n", centre.x(), centre.y());
                });
        }
    });
    // The press of the outside click starts the clock; the press of the switch's click, its own.
    struct PressClock : QObject
    {
        QElapsedTimer *clock;
        QElapsedTimer *sinceSwitch;
        QSize *sizeBeforeSwitch;
        QQuickItem *root;
        QVideoSink *sink;
        bool pressed = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress) {
                if (!std::exchange(pressed, true)) {
                    clock->start();
                } else if (root->property("switchArmed").toBool() && !sinceSwitch->isValid()) {
                    *sizeBeforeSwitch = sink->videoFrame().size();
                    sinceSwitch->start();
                }
            }
            return QObject::eventFilter(watched, event);
        }
    } pressClock;
    pressClock.clock = &clock;
    pressClock.sinceSwitch = &sinceSwitch;
    pressClock.sizeBeforeSwitch = &sizeBeforeSwitch;
    pressClock.root = root;
    pressClock.sink = sink;
    view.resize(1280, 800);
    view.show();
    if (outside) {
        root->setProperty("waitsForClick", true);
        view.installEventFilter(&pressClock);
        QTimer::singleShot(1500, &view, [&view] {
            const QPoint at = view.mapToGlobal(QPoint(view.width() / 2, view.height() / 2));
            std::fprintf(stderr, "bare: card at %d %d\n", at.x(), at.y());
        });
    } else {
        QTimer::singleShot(0, root, [root, &clock] {
            clock.start();
            QMetaObject::invokeMethod(root, "start");
        });
    }
    return app.exec();
}
