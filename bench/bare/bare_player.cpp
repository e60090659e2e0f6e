// A Qt Multimedia QML player in a window of the app's size: sets its source once the window shows,
// reports the time from there to the first decoded frame in the video output, then plays on.
// usage: bench_bare_player <playlist address>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoSink>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>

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
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (decoded && !shown) {
            shown = true;
            std::fprintf(stderr, "bare: first video frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
    });
    view.resize(1280, 800);
    view.show();
    QTimer::singleShot(0, root, [root, &clock] {
        clock.start();
        QMetaObject::invokeMethod(root, "start");
    });
    return app.exec();
}
