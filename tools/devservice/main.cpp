// zelvane-devservice: a stand-in for the Zelvane service on loopback, with sample channels,
// generated pictures and looping live HLS, so the app can be run and tested without the real one.
#include "authroutes.h"
#include "catalog.h"
#include "chatserver.h"
#include "hlspool.h"
#include "moderationroutes.h"
#include "imagemaker.h"
#include "siteserver.h"
#include "subscriptionroutes.h"
#include "zeloroutes.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

// The repository is found from the binary (build*/bin/) or the working directory; the
// configure-time source path is the last resort.
QString findRepoDir()
{
    // The start folder itself and up to four parents are tried, first from the binary and then
    // from the working directory. With the binary in repo/build/bin the marker script turns up on
    // the third try. applicationDirPath() needs the application object, so main() must create that
    // before calling this.
    const QStringList starts{QCoreApplication::applicationDirPath(), QDir::currentPath()};
    for (const QString &start : starts) {
        QDir dir(start);
        for (int up = 0; up < 5; ++up) {
            if (QFileInfo::exists(dir.filePath(QStringLiteral("tools/devservice/encode-hls.sh"))))
                return dir.absolutePath();
            // cdUp() fails at the root of the file system, which ends this start early and moves
            // on to the next one.
            if (!dir.cdUp())
                break;
        }
    }
    return QStringLiteral(ZELVANE_SOURCE_DIR);
}

// Reads the option, or its default when it is not given, as a port from 0 to 65535. The result
// counts only while ok is true: 70000 parses but clears ok, and the cast would have cut it to
// 4464. Empty, negative or non-numeric text clears ok in toUInt() already.
quint16 portOption(const QCommandLineParser &parser, const QString &name, bool *ok)
{
    const uint value = parser.value(name).toUInt(ok);
    *ok = *ok && value <= 65535;
    return quint16(value);
}

} // namespace

// Builds the parts in the order they depend on each other, all as locals that live until the event
// loop ends. Returns 2 for an option value it cannot use and 1 when the catalog does not load or
// the site or chat port cannot be opened.
int main(int argc, char *argv[])
{
    // Pictures are drawn with fonts, which needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before this line.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the Zelvane service."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Site port, 8470 by default; 0 picks a free one."), QStringLiteral("N"), QStringLiteral("8470")},
        {QStringLiteral("chat-port"), QStringLiteral("Chat server port, 8471 by default; 0 picks a free one."), QStringLiteral("M"), QStringLiteral("8471")},
        {QStringLiteral("seed"), QStringLiteral("Seed for the sample numbers; fixed output when given."), QStringLiteral("S")},
        {QStringLiteral("hls-dir"), QStringLiteral("Folder of the encoded HLS pool (default <repo>/.cache/hls)."), QStringLiteral("DIR")},
        {QStringLiteral("channels"), QStringLiteral("Channels in the directory, made up past the sample file's (none by default; scripts/run asks for 140)."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("without-mobile-api"), QStringLiteral("Answer /api/mobile.php with 404, as an older site would.")},
        {QStringLiteral("fault"), QStringLiteral("Fault switch ROUTE=FAULT (repeatable); see faults.h and README.md."), QStringLiteral("ROUTE=FAULT")},
        {QStringLiteral("verbose"), QStringLiteral("Log every request on stderr.")},
        {QStringLiteral("chat-rate"), QStringLiteral("Chat lines a second in every channel (a busy chat); the bots' own pace when not given."), QStringLiteral("N")},
        // Quiet is the default now; still accepted so older command lines keep working.
        {QStringLiteral("quiet"), QStringLiteral("Do not log requests (the default).")},
    });
    // Ends the process by itself for --help and for options it does not know, so the code below
    // sees only known ones.
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const quint16 port = portOption(parser, QStringLiteral("port"), &ok);
    bool chatOk = false;
    const quint16 chatPort = portOption(parser, QStringLiteral("chat-port"), &chatOk);
    if (!ok || !chatOk) {
        err << "invalid port\n";
        return 2;
    }
    const bool seeded = parser.isSet(QStringLiteral("seed"));
    // The same seed goes to the catalog, the added channels and the chat. `seeded` travels with it
    // to the catalog and the chat, because a drawn number cannot be told from a given one.
    const quint64 seed = seeded ? parser.value(QStringLiteral("seed")).toULongLong(&ok) : QRandomGenerator::global()->generate64();
    // Without --seed, ok still holds true from the port check above, so only a seed that was given
    // and failed to parse stops here.
    if (!ok) {
        err << "invalid seed\n";
        return 2;
    }

    const QString repo = findRepoDir();
    ImageMaker::loadFonts(repo);

    Catalog catalog;
    QString error;
    if (!catalog.load(QStringLiteral(":/devservice/catalog.json"), seed, seeded, &error)) {
        err << error << '\n';
        return 1;
    }

    const int channels = parser.value(QStringLiteral("channels")).toInt(&ok);
    if (!ok || channels < 0) {
        err << "invalid channel count\n";
        return 2;
    }
    catalog.addSampleChannels(channels, seed);
    // The route singletons outlive main()'s locals, and ModerationRoutes keeps the bare pointer,
    // so the catalog has to stay in place for as long as requests are served.
    ModerationRoutes::shared().attach(&catalog);
    ZeloRoutes::shared().attach(&catalog);
    SubscriptionRoutes::shared().attach(&catalog);

    const QString hlsDir = parser.isSet(QStringLiteral("hls-dir")) ? parser.value(QStringLiteral("hls-dir"))
                                                                   : repo + QStringLiteral("/.cache/hls");
    // Missing media is only reported, not fatal: the site and the chat still start without it.
    HlsPool hls;
    if (!hls.load(hlsDir))
        err << "no HLS media in " << hlsDir << " (run scripts/setup); playlists will answer 404\n";

    Faults faults;
    // values() returns every occurrence of the repeatable option. The first one that does not
    // parse ends the run.
    for (const QString &option : parser.values(QStringLiteral("fault"))) {
        if (!faults.setFromOption(option, &error)) {
            err << error << '\n';
            return 2;
        }
    }
    // The mobile API is on unless switched off, and --quiet wins when --verbose is given too. The
    // server is handed the address of the fault switches, which are declared before it and so are
    // destroyed after it.
    SiteServer site(catalog, hls, {!parser.isSet(QStringLiteral("without-mobile-api")), parser.isSet(QStringLiteral("verbose")) && !parser.isSet(QStringLiteral("quiet")), repo + QStringLiteral("/.cache/stories"), &faults});
    // listen() returns the port really in use, which differs from the requested one when that was
    // 0. A result of 0 means failure.
    const quint16 sitePort = site.listen(port);
    if (sitePort == 0) {
        err << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    const double chatRate = parser.isSet(QStringLiteral("chat-rate")) ? parser.value(QStringLiteral("chat-rate")).toDouble() : 0;
    ChatServer chat(catalog, seed, seeded, chatRate);
    QObject::connect(&faults, &Faults::chatChanged, &faults, [&chat](const QString &fault) { chat.setFault(fault); });
    // The --fault options were applied before the chat server existed, so a chat fault among them
    // is handed over here; later changes arrive through the connection above.
    if (const auto fault = faults.chatFault())
        chat.setFault(*fault);
    const quint16 chatListening = chat.listen(chatPort);
    if (chatListening == 0) {
        err << "cannot listen on 127.0.0.1:" << chatPort << '\n';
        return 1;
    }
    // The external sign-in provider on a second loopback origin, on the site's port number when free.
    const quint16 providerPort = AuthRoutes::shared().listenProvider(sitePort);
    // Unlike the two ports above, this one may fail without ending the run. The gateway is then
    // not installed on the provider's server, and the provider lines are left out of the output
    // below.
    if (providerPort == 0) {
        err << "no external sign-in provider: cannot listen on 127.0.0.2; sign-in goes straight to the site\n"
            << "the payment gateway answers on the site itself, at /gateway\n";
    } else {
        // The payment gateway shares that origin, so the app's payment page leaves the site for it.
        ZeloRoutes::shared().installGateway(*AuthRoutes::shared().providerServer(), AuthRoutes::shared().providerBase());
    }
    // This stream lives as long as the event loop, so buffered warnings would stay unseen until
    // exit without a flush.
    err.flush();
    // Tests and scripts read these lines to learn the ports.
    QTextStream out(stdout);
    out << "listening on " << sitePort << '\n'
        << "chat listening on " << chatListening << '\n';
    if (providerPort != 0) {
        out << "sign-in provider on " << AuthRoutes::shared().providerBase() << '\n'
            << "payment gateway on " << AuthRoutes::shared().providerBase() << "/gateway\n";
    }
    // Must come before exec(): a script waiting for the port lines would otherwise get them only
    // when the service stops.
    out.flush();
    return app.exec();
}
