// Frame times of a list scrolling behind glass surfaces: the interval between swaps of the window
// (what the eye sees; the render loop paces frames at 60 Hz when it can), and the time each frame takes
// from the start of rendering to the end of its swap (the work, which a software renderer does mostly
// while swapping).
// usage: bench_glass_scroll [--frames N] [--warmup N] [--panels 0..3] [--no-blur]
// Run it under Xvfb with QT_QPA_PLATFORM=xcb (bench/glass_scroll/run.sh does, for each case): the
// offscreen platform draws no shaders, so it would measure nothing of the blur.
#include "shell/ui/zelvaneapp.h"
#include "core/storage/appdirs.h"
#include "design/theme/appfonts.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("frames"), QStringLiteral("Frames to measure."), QStringLiteral("n"), QStringLiteral("600")});
    args.addOption({QStringLiteral("warmup"), QStringLiteral("Frames to skip first."), QStringLiteral("n"), QStringLiteral("60")});
    args.addOption({QStringLiteral("panels"), QStringLiteral("Glass surfaces shown, 0..3."), QStringLiteral("n"), QStringLiteral("3")});
    args.addOption({QStringLiteral("no-blur"), QStringLiteral("Glass without its backdrop blur.")});
    args.addHelpOption();
    args.process(app);
    const int frames = std::max(10, args.value(QStringLiteral("frames")).toInt());
    const int warmup = std::max(0, args.value(QStringLiteral("warmup")).toInt());

    // The app's state objects as the app makes them, on files of their own.
    QTemporaryDir home;
    AppDirs::setOverride({home.path() + QStringLiteral("/data"), home.path() + QStringLiteral("/docs"), home.path()});
    zelvane::AppFonts::load();
    ZelvaneApp root(nullptr);
    root.start(nullptr);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties({{QStringLiteral("blur"), !args.isSet(QStringLiteral("no-blur"))},
                               {QStringLiteral("panels"), args.value(QStringLiteral("panels")).toInt()}});
    view.setSource(QUrl(QStringLiteral("qrc:/bench/glass_scroll.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;

    // Both signals may come from the render thread.
    QMutex mutex;
    QElapsedTimer clock;
    std::vector<qint64> swaps, work;
    qint64 renderStart = -1;
    swaps.reserve(size_t(frames + warmup + 1));
    clock.start();
    QObject::connect(
        &view, &QQuickWindow::beforeRendering, &view, [&] {
            QMutexLocker lock(&mutex);
            renderStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] {
            QMutexLocker lock(&mutex);
            const qint64 now = clock.nsecsElapsed();
            swaps.push_back(now);
            work.push_back(renderStart >= 0 ? now - renderStart : 0);
            if (swaps.size() == size_t(frames + warmup + 1))
                QMetaObject::invokeMethod(&app, &QGuiApplication::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    view.show();
    app.exec();

    QMutexLocker lock(&mutex);
    std::vector<double> intervals, works;
    for (size_t i = size_t(warmup) + 1; i < swaps.size(); ++i) {
        intervals.push_back((swaps[i] - swaps[i - 1]) / 1e6);
        works.push_back(work[i] / 1e6);
    }
    if (intervals.empty())
        return 1;
    struct Stats
    {
        double mean, p50, p95, max;
    };
    auto stats = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        auto pct = [&](double p) { return v[std::min(v.size() - 1, size_t(p * double(v.size())))]; };
        return Stats{std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()), pct(0.5), pct(0.95), v.back()};
    };
    const Stats f = stats(intervals), w = stats(works);
    std::printf("glass_scroll panels=%d blur=%-3s ratio=%.2g %dx%d, %zu frames | interval mean %.2f p50 %.2f p95 %.2f max %.2f ms (%.0f fps)"
                " | render+swap mean %.2f p95 %.2f ms\n",
                args.value(QStringLiteral("panels")).toInt(), args.isSet(QStringLiteral("no-blur")) ? "off" : "on",
                view.effectiveDevicePixelRatio(), view.width(), view.height(), intervals.size(), f.mean, f.p50, f.p95,
                f.max, 1000.0 / f.mean, w.mean, w.p95);
    return 0;
}
