#include "core/config/appconfig.h"
#include "core/channels/methodchannel.h"
#include "core/net/apiclient.h"
#include "benchprobe.h"
#include "commandline.h"
#include "hostchannels.h"
#include "mainwindow.h"
#include "core/registry/platformregistry.h"
#include "platformlayers.h"
#include "rendererchoice.h"
#include "testopen.h"
#include "webenginestart.h"
#include "platform/deeplinks/deeplinksource.h"
#include "platform/deeplinks/singleinstance.h"
#include "platform/player/mediaatexit.h"
#include "platform/player/mediawarmup.h"
#include "platform/window/shadercache.h"
#include "shell/ui/appmain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#ifdef ZELVANE_QML_PROFILING
#include <QQmlDebuggingEnabler>
#endif
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // Before the web engine and the window: --help needs no display, and a bad setting ends it here.
    QString link;
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLine commandLine = CommandLine::handle(arguments, QProcessEnvironment::systemEnvironment());
        std::fputs(commandLine.errors.toLocal8Bit().constData(), stderr);
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        if (!commandLine.run)
            return commandLine.exitCode;
        link = commandLine.link;
    }

    // One program per user: a running one takes this start's link, and this start ends. The claim is
    // made before anything is built, under a lock, so two starts at once never both stay. (Made
    // before the application object, it goes in its own time: see the end.)
    const QString instanceSocket = SingleInstance::defaultSocketPath();
    auto instance = std::make_unique<SingleInstance>();
    const SingleInstance::Claim claim =
        instance->claim(instanceSocket, link.isEmpty() ? QStringList() : QStringList{link});
    if (claim == SingleInstance::Claim::HandedOver)
        return 0;
    if (claim == SingleInstance::Claim::Unavailable)
        std::fputs(instanceSocket.isEmpty() ? "zelvane: another start could not reach this one (no runtime directory)\n"
                                            : "zelvane: another start could not reach this one (no socket)\n",
                   stderr);

    // GStreamer's new hlsdemux2 (1.22) misbehaves on sliding live playlists; the older hlsdemux plays them.
    if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "hlsdemux2:NONE");
    // Every picture gets a texture of its own, none goes into Qt's shared atlas: the app draws its
    // pictures through rounded cuts, which take a picture out of the atlas into a copy of its own (so
    // each was held twice), and the atlas is one texture of the window's size rounded up to powers
    // of two (8 MiB at 1280x800) made at the first small picture.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_SIZE_LIMIT"))
        qputenv("QSG_ATLAS_SIZE_LIMIT", "1");
    // The software renderer where the only OpenGL is a software rasteriser; decided here when no
    // OpenGL needs asking, so that none is loaded.
    const std::optional<RendererChoice::Renderer> early =
        RendererChoice::chooseEarly(QProcessEnvironment::systemEnvironment(), RendererChoice::hasGraphicsDevice());
    // A full or read-only cache folder: no shader cache on disk (it must be decided before the first
    // GL context); none of the driver's either when no OpenGL is going to load.
    ShaderCache::keepOffWithoutRoom(early != RendererChoice::Renderer::Software);
    // What the web engine needs before the application object exists (the engine itself loads later).
    WebEngineStart::prepareBeforeApplication(early != RendererChoice::Renderer::Software);

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zelvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvane"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(AppConfig::version));
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvane"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    MediaAtExit::install();
    // The rest of the choice, asking OpenGL when it must (before the first window).
    const qint64 choosingFrom = sinceStart.elapsed();
    const RendererChoice::Renderer renderer = RendererChoice::applyAtStart(early);
    const qint64 choosingTook = sinceStart.elapsed() - choosingFrom;
#ifdef ZELVANE_QML_PROFILING
    // Bench builds only: ZELVANE_QML_PROFILE_PORT=<port> waits for qmlprofiler (--attach 127.0.0.1
    // -p <port>) before the first QML engine starts, so the whole start and every page are recorded.
    if (const int port = qEnvironmentVariableIntValue("ZELVANE_QML_PROFILE_PORT"); port > 0) {
        QQmlDebuggingEnabler::enableDebugging(false);
        QQmlDebuggingEnabler::setServices(QQmlDebuggingEnabler::profilerServices());
        QQmlDebuggingEnabler::startTcpDebugServer(port, QQmlDebuggingEnabler::WaitForClient,
                                                  QStringLiteral("127.0.0.1"));
    }
#endif

    auto owned = std::make_unique<MainWindow>();
    MainWindow &window = *owned;
    PlatformLayers::registerAll(PlatformRegistry::instance());
    auto *links = PlatformRegistry::instance().find<DeepLinkSource>();
    if (links && !link.isEmpty())
        links->setInitialLink(link);
    if (claim == SingleInstance::Claim::Listening)
        instance->listen(instanceSocket);
    if (links)
        QObject::connect(instance.get(), &SingleInstance::linkReceived, links, [links, &window](const QString &received) {
            // The link opens here: bring the window forward.
            if (window.visibility() == QWindow::Minimized || window.visibility() == QWindow::Hidden)
                window.showNormal();
            window.raise();
            window.requestActivate();
            links->deliver(received);
        });
    window.startApp();
    window.showAsLastTime();

    // Launching is over once the event loop runs: only then do the channels answer.
    QTimer::singleShot(0, &window, [&window] { HostChannels::install(ChannelMessenger::instance(), &window); });

    // Start-up timing for the benchmarks: report a milestone, and end the run there when asked.
    const bool reportFrames = qEnvironmentVariableIsSet("ZELVANE_REPORT_FIRST_FRAME");
    if (reportFrames)
        std::fprintf(stderr, "zelvane: renderer %s, chosen in %lld ms\n",
                     renderer == RendererChoice::Renderer::Software ? "software" : "default",
                     static_cast<long long>(choosingTook));
    auto milestone = [&](const char *what, const char *exitVariable) {
        const bool exitThere = qEnvironmentVariableIsSet(exitVariable);
        return [&, what, exitThere] {
            if (reportFrames || exitThere)
                std::fprintf(stderr, "zelvane: %s after %lld ms\n", what, static_cast<long long>(sinceStart.elapsed()));
            if (exitThere)
                QTimer::singleShot(0, &app, &QGuiApplication::quit);
        };
    };
    QObject::connect(&window, &MainWindow::firstAppFrame, &app, milestone("first frame", "ZELVANE_EXIT_AFTER_FIRST_FRAME"));
    QObject::connect(&window, &MainWindow::firstShellFrame, &app, milestone("shell frame", "ZELVANE_EXIT_AFTER_SHELL_FRAME"));
    BenchProbe::installIfAsked(&window);
    TestOpen::installIfAsked(&window);
    // Once the home shows, the media stack's first-player costs are paid before any tap on a stream.
    QObject::connect(
        &window, &MainWindow::firstShellFrame, &app, [&app] { MediaWarmUp::soon(&app); },
        Qt::SingleShotConnection);

    const int code = app.exec();
    // Requests still on their way end here, while the app's objects can still hear of it.
    ApiClient::instance().endRequests();
    // While the application object's event dispatcher is still there for its watch to leave.
    instance.reset();
    // The QML tree goes before what it uses: the window's contents first (and the rows its lists let
    // go of) while its engine stands, then the window with its engine, then what its teardown left to
    // be deleted later, then the platform layers (the D-Bus services among them), all while the
    // application object, its event queue and its bus connection still exist.
    zelvane::appEnd(owned.get());
    owned.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlatformRegistry::instance().clear();
    return code;
}
