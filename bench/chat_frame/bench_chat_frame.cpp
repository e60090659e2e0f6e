// Frame times of the live screen while its chat is busy: the real app against the dev service sending
// N lines a second in every channel (--chat-rate), under Xvfb with Mesa's software OpenGL. Prints the
// frame intervals' median and 95th percentile, and how the frame splits: the scene graph's render pass
// and what the GUI thread spends between frames (bindings, delegates, text layout, polish).
// With "hidden" as the fourth argument the chat's list view gets no rows (the same screen and service,
// the chat's lines taken in but not shown): the reference the chat's cost is read against.
// usage: bench/chat_frame.sh [rate] [seconds] [rounds]
#include "chat/ui/livechatlist.h"
#include "core/config/appconfig.h"
#include "core/registry/providers.h"
#include "host/rendererchoice.h"
#include "session/authstate.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

using Bench::percentile;
using Bench::waitFor;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        qWarning("usage: bench_chat_frame SITE_URL CHAT_URL [seconds] [hidden]");
        return 2;
    }
    AppConfig::setSiteUrl(args.at(1));
    AppConfig::setChatUrl(args.at(2));
    const int seconds = args.size() > 3 ? args.at(3).toInt() : 10;
    const bool hidden = args.size() > 4 && args.at(4) == QLatin1String("hidden");
    // The renderer the program would take on this machine.
    const bool software = RendererChoice::applyAtStart(RendererChoice::chooseEarly(
                              QProcessEnvironment::systemEnvironment(), RendererChoice::hasGraphicsDevice()))
        == RendererChoice::Renderer::Software;
    std::printf("renderer: %s\n", software ? "software" : "default");

    auto owned = std::make_unique<QQuickView>();
    QQuickView &view = *owned;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    QCoro::waitFor(zelvane::appMain(&view));
    view.show();
    if (!waitFor([] { return ZelvaneApp::instance()->splashDone(); }, 8000))
        return 1;
    QCoro::waitFor(Providers::get<AuthState>()->login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
    QQuickItem *card = nullptr;
    if (!waitFor([&] { return (card = findItem(view.rootObject(), QStringLiteral("streamCard"))) && card->width() > 0; }, 10000))
        return 1;
    // A dialog shown at start (what's new, an update) takes the first tap: tap again then.
    QQuickItem *live = nullptr;
    for (int tap = 0; tap < 3 && !live; ++tap) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
        waitFor([&] { return (live = findItem(view.rootObject(), QStringLiteral("liveScreen"))) != nullptr; }, 4000);
    }
    if (!live) {
        qWarning("bench_chat_frame: the live screen did not open");
        return 1;
    }
    auto *chat = live->property("model").value<QObject *>()->property("chatList").value<LiveChatList *>();
    if (!waitFor([&] { return chat->rowCount() >= 12; }, 10000))
        return 1;
    if (hidden) {
        if (QQuickItem *rows = findItem(live, QStringLiteral("liveChatList")))
            rows->setProperty("model", QVariant());
    }
    waitFor([] { return false; }, 2000); // settle: pictures in, the list at its end

    QList<double> intervals, renders;
    QElapsedTimer clock;
    clock.start();
    qint64 lastSwap = -1, renderStart = 0;
    const int rowsBefore = chat->rowCount();
    QObject::connect(
        &view, &QQuickWindow::beforeRendering, &view, [&] { renderStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::afterRendering, &view, [&] { renders << (clock.nsecsElapsed() - renderStart) / 1e6; }, Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastSwap >= 0)
                intervals << (now - lastSwap) / 1e6;
            lastSwap = now;
        },
        Qt::DirectConnection);
    // Keep frames coming even between chat lines (a playing video asks only at its own 25 or 30 a second):
    // each frame asks for the next, so an interval is the pace of the display or what held it up.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] { view.update(); }, Qt::QueuedConnection);
    // An event loop that sleeps while nothing comes: the GUI thread does only what the app asks of it.
    QEventLoop measuring;
    QTimer::singleShot(seconds * 1000, &measuring, &QEventLoop::quit);
    measuring.exec();
    const double p50 = percentile(intervals, 0.5), p95 = percentile(intervals, 0.95);
    const double r50 = percentile(renders, 0.5), r95 = percentile(renders, 0.95);
    printf("frames %lld  interval p50 %.2f ms  p95 %.2f ms  max %.2f ms\n", (long long)intervals.size(), p50, p95,
           intervals.isEmpty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    printf("render pass p50 %.2f ms  p95 %.2f ms (the rest of an interval is the GUI thread and waiting)\n", r50, r95);
    printf("chat rows at the end %d (was %d; the cap keeps at most 250)\n", chat->rowCount(), rowsBefore);
    // The video beside the chat must be playing for the figures to hold.
    const QQuickItem *video = findItem(live, QStringLiteral("liveVideo"));
    const QSize videoSize = video ? video->property("frameSize").toSize() : QSize();
    printf("video: %s\n", videoSize.isEmpty() ? "not playing" : qPrintable(QStringLiteral("playing, %1x%2").arg(videoSize.width()).arg(videoSize.height())));
    fflush(stdout);
    // The window goes before the app it shows: its scene still binds to the app's objects.
    owned.reset();
    delete ZelvaneApp::instance();
    return 0;
}
