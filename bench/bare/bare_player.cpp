// A Qt Multimedia QML player in a window of the app's size: sets its source once the window shows,
// reports the time from there to the first decoded frame in the video output, then plays on.
// With ZELVANE_BENCH_OPEN_LIVE=outside (bench/screen_open.sh) it starts at a click on the window
// instead and counts from the press: it says where to click ("card at <x> <y>") once it stands, and
// where the picture lies a moment after the first frame ("video picture at <x> <y> <w> <h>").
// usage: bench_bare_player <playlist address>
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
    QObject::connect(sink, &QVideoSink::videoFrameChanged, &view, [&](const QVideoFrame &frame) {
        if (!decoded && frame.isValid()) {
            decoded = true;
            std::fprintf(stderr, "bare: decoded frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
    });
    const bool outside = qEnvironmentVariable("ZELVANE_BENCH_OPEN_LIVE") == QLatin1String("outside");
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (decoded && !shown) {
            shown = true;
            std::fprintf(stderr, "bare: first video frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
            if (outside)
                QTimer::singleShot(3000, video, [&view, video] {
                    const QRectF picture = video->property("contentRect").toRectF();
                    const QPoint at = view.mapToGlobal(video->mapToScene(picture.topLeft()).toPoint());
                    std::fprintf(stderr, "bare: video picture at %d %d %d %d\n", at.x(), at.y(),
                                 int(picture.width()), int(picture.height()));
                });
        }
    });
    // The press of the outside click starts the clock.
    struct PressClock : QObject
    {
        QElapsedTimer *clock;
        bool pressed = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress && !std::exchange(pressed, true))
                clock->start();
            return QObject::eventFilter(watched, event);
        }
    } pressClock;
    pressClock.clock = &clock;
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
