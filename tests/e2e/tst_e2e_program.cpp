// The built program as a user starts it: its own renderer choice (on a machine without a graphics
// device, the software renderer), its web engine, one instance per user, against the dev service. It
// opens the external sign-in page and signs in there, then buys Zelo and pays on the gateway's page,
// in English and in Persian, and is closed each time as a window manager closes it: status 0, no crash.
// A page is reached through the program's test switch (ZELVANE_TEST_OPEN); what happens inside the
// web pages is done through the engine's own remote debugging port, as a user's clicks would.
#include "core/settings/localestate.h"
#include "core/storage/preferences.h"
#include "account/wallet/zeloservice.h"
#include "appversion.h"
#include "core/net/apiclient.h"
#include "core/settings/preferencekeys.h"
#include "session/authservice.h"
#include "support/devserviceprocess.h"
#include "support/testenv.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int patience = 60000;

// A port nobody listens on at the moment.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Closes the top-level windows of process `pid` as a window manager does when the user closes one:
// a WM_DELETE_WINDOW message. Answers how many it asked.
int closeWindowsOf(qint64 pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = 0;
    Window rootReturn, parentReturn;
    Window *children = nullptr;
    unsigned int count = 0;
    if (pidAtom != None && XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data)
                    != Success
                || !data)
                continue;
            const bool ours = items == 1 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes;
            if (!ours || !XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, children[i], False, NoEventMask, &event);
            ++asked;
        }
    }
    if (children)
        XFree(children);
    XFlush(display);
    XCloseDisplay(display);
    return asked;
}

} // namespace

class TestE2eProgram : public QObject
{
    Q_OBJECT

    DevServiceProcess m_service;
    // This test's own client of the service, to read what it holds.
    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_home;
    QProcess m_program;
    QString m_output;
    quint16 m_debugPort = 0;
    QNetworkAccessManager m_network;

    QString dataDir() const { return m_home.path() + QStringLiteral("/data"); }

    // The sample account's Zelo as the service holds it, asked as that account from here; -1 when
    // it cannot be read.
    static qint64 serviceBalance()
    {
        try {
            AuthService auth(ApiClient::instance());
            runSync(auth.login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
            return runSync(ZeloService(ApiClient::instance(), auth).balance());
        } catch (...) {
            return -1;
        }
    }

    // The language a user picked in the settings, in the program's own preferences file.
    void setLanguage(bool persian)
    {
        const QString folder = dataDir() + QStringLiteral("/zelvane");
        QVERIFY(QDir().mkpath(folder));
        Preferences prefs(folder + QStringLiteral("/preferences.json"));
        prefs.setString(QString::fromLatin1(PreferenceKeys::locale.name), persian ? QStringLiteral("fa") : QStringLiteral("en"));
        // This build's release notes counted as read: no changelog over the pages.
        prefs.setInt(QString::fromLatin1(PreferenceKeys::changelogSeenCode.name), ZELVANE_BUILD_NUMBER);
        QVERIFY(Preferences::flush());
    }

    // Starts the program as a user's desktop does (no renderer chosen for it), asked to open `page`.
    void startProgram(const QString &page)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QMLSCENE_DEVICE", "QT_QPA_PLATFORM",
                                 "ZELVANE_EXIT_AFTER_FIRST_FRAME", "ZELVANE_EXIT_AFTER_SHELL_FRAME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("ZELVANE_SECRET_BACKEND"), QStringLiteral("file"));
        env.insert(QStringLiteral("ZELVANE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZELVANE_TEST_OPEN"), page);
        m_debugPort = freePort();
        env.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(m_debugPort));
        m_output.clear();
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(QStringLiteral(ZV_PROGRAM),
                        {QStringLiteral("--site-url"), m_service.siteUrl, QStringLiteral("--chat-url"), m_service.chatUrl});
        QVERIFY(m_program.waitForStarted());
    }

    // Waits for a line of the program's output that matches; the program's end fails it.
    bool waitForOutput(const QString &pattern)
    {
        const QRegularExpression wanted(pattern);
        QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired()) {
            m_output += QString::fromLocal8Bit(m_program.readAll());
            if (wanted.match(m_output).hasMatch())
                return true;
            if (m_program.state() == QProcess::NotRunning)
                break;
            m_program.waitForReadyRead(100);
            QCoreApplication::processEvents();
        }
        m_output += QString::fromLocal8Bit(m_program.readAll());
        qWarning("waited for \"%s\" in vain; the program said:\n%s", qPrintable(pattern), qPrintable(m_output));
        return false;
    }

    // The web pages the program's engine shows, as its debugging port lists them.
    QJsonArray pages()
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(m_debugPort))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->isFinished() && reply->error() == QNetworkReply::NoError
            ? QJsonDocument::fromJson(reply->readAll()).array()
            : QJsonArray();
    }

    // The debugging address of the page whose address `matches`, once there is one.
    QString waitForPage(const std::function<bool(const QUrl &)> &matches)
    {
        QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
            for (const QJsonValue &page : pages())
                if (matches(QUrl(page[QStringLiteral("url")].toString())))
                    return page[QStringLiteral("webSocketDebuggerUrl")].toString();
            QTest::qWait(200);
        }
        m_output += QString::fromLocal8Bit(m_program.readAll());
        if (m_program.state() == QProcess::NotRunning)
            qWarning("the program ended (%s, status %d); it said:\n%s",
                     m_program.exitStatus() == QProcess::CrashExit ? "crashed" : "exited", m_program.exitCode(), qPrintable(m_output));
        else
            qWarning("no such page; the program said:\n%s", qPrintable(m_output));
        return {};
    }

    bool noPageLeft()
    {
        return QTest::qWaitFor([this] { return m_program.state() == QProcess::Running && pages().isEmpty(); }, patience);
    }

    // Runs `script` in the page at `debugger` once its document has loaded; answers its value.
    QJsonValue evaluate(const QString &debugger, const QString &script)
    {
        QWebSocket socket;
        QEventLoop loop;
        QJsonValue result;
        bool answered = false;
        connect(&socket, &QWebSocket::connected, &loop, [&] {
            const QJsonObject call{{"id", 1}, {"method", "Runtime.evaluate"}, {"params", QJsonObject{{"expression", script}, {"returnByValue", true}}}};
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
        });
        connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString &message) {
            const QJsonObject reply = QJsonDocument::fromJson(message.toUtf8()).object();
            if (reply[QStringLiteral("id")].toInt() != 1)
                return;
            answered = true;
            result = reply[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")];
            loop.quit();
        });
        connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        socket.open(QUrl(debugger));
        loop.exec();
        if (!answered)
            qWarning("the page did not answer %s", qPrintable(script));
        return result;
    }

    // Waits until the page's document is complete and `selector` names an element in it.
    bool waitForElement(const QString &debugger, const QString &selector)
    {
        const QString script = QStringLiteral("document.readyState === 'complete' && document.querySelector('%1') !== null").arg(selector);
        return QTest::qWaitFor([&] { return evaluate(debugger, script).toBool(); }, patience);
    }

    // The whole screen, as the user sees it, to the screenshots folder.
    void shoot(const QString &name)
    {
        // A moment for the page's first paint to reach the window.
        QTest::qWait(1500);
        QCOMPARE(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_program_%1.png").arg(name)}), 0);
    }

    // Closes the window as the user does, and sees the program end well.
    void closeAndEnd()
    {
        QVERIFY(m_program.state() == QProcess::Running);
        QVERIFY(QTest::qWaitFor([this] { return closeWindowsOf(m_program.processId()) > 0; }, 5000));
        const bool ended = m_program.waitForFinished(patience);
        m_output += QString::fromLocal8Bit(m_program.readAll());
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(m_output));
        QVERIFY2(m_program.exitStatus() == QProcess::NormalExit, qPrintable(m_output));
        QVERIFY2(m_program.exitCode() == 0, qPrintable(m_output));
    }

    // The page opened, its window on the machine's renderer: the software one without a device.
    void programOpens(const QString &page)
    {
        startProgram(page);
        QVERIFY(waitForOutput(QStringLiteral("renderer (software|default)")));
        if (!QDir(QStringLiteral("/dev/dri")).exists())
            QVERIFY2(m_output.contains(QLatin1String("renderer software")), qPrintable(m_output));
        QVERIFY(waitForOutput(QStringLiteral("test open %1").arg(QRegularExpression::escape(page))));
    }

    static bool onProvider(const QUrl &url) { return url.host() == QLatin1String("127.0.0.2") && !url.path().startsWith(QLatin1String("/gateway")); }
    static bool onGateway(const QUrl &url) { return url.host() == QLatin1String("127.0.0.2") && url.path() == QLatin1String("/gateway"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR)));
        QVERIFY(QDir().mkpath(m_home.path() + QStringLiteral("/runtime")));
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(m_service.start(QStringLiteral(ZV_DEVSERVICE)));
        m_env = std::make_unique<TestEnv>(m_service.siteUrl);
    }
    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }
    void cleanupTestCase()
    {
        m_env.reset();
        m_service.stop();
    }

    // The external sign-in page in both languages: Persian left open as the window closes, English
    // signed in through the provider's first sample account (the session is kept for the next start).
    void externalSignIn_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::newRow("fa, closed on the page") << true;
        QTest::newRow("en, signed in") << false;
    }
    void externalSignIn()
    {
        QFETCH(bool, persian);
        setLanguage(persian);
        programOpens(QStringLiteral("external-sign-in"));
        const QString page = waitForPage(onProvider);
        QVERIFY(!page.isEmpty());
        QVERIFY(waitForElement(page, QStringLiteral("#account-sara_dev")));
        shoot(QStringLiteral("external_signin_") + (persian ? QStringLiteral("fa") : QStringLiteral("en")));
        if (!persian) {
            evaluate(page, QStringLiteral("document.getElementById('account-sara_dev').click()"));
            // Signed in: the page and the sign-in screen close.
            QVERIFY(noPageLeft());
        }
        closeAndEnd();
    }

    // Buy Zelo's third card (2500) on the gateway: Persian cancels there, English pays (and is credited).
    void payOnTheGateway_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("credited");
        QTest::newRow("fa, cancelled") << true << "#cancel" << qint64(0);
        QTest::newRow("en, paid") << false << "#pay" << qint64(2500);
    }
    void payOnTheGateway()
    {
        QFETCH(bool, persian);
        QFETCH(QString, link);
        QFETCH(qint64, credited);
        const qint64 before = serviceBalance();
        QVERIFY(before >= 0);
        setLanguage(persian);
        programOpens(QStringLiteral("buy-zelo:2"));
        const QString page = waitForPage(onGateway);
        QVERIFY(!page.isEmpty());
        QVERIFY(waitForElement(page, link));
        QCOMPARE(evaluate(page, QStringLiteral("Array.from(document.querySelectorAll('p')).some(p => p.textContent === '2500 Zelo')")).toBool(), true);
        shoot(QStringLiteral("payment_") + (persian ? QStringLiteral("fa") : QStringLiteral("en")));
        evaluate(page, QStringLiteral("document.querySelector('%1').click()").arg(link));
        // Back on the site, the payment page closes by itself; the service credited the order paid.
        QVERIFY(noPageLeft());
        QCOMPARE(serviceBalance(), before + credited);
        closeAndEnd();
    }
};

QTEST_GUILESS_MAIN(TestE2eProgram)

#include "tst_e2e_program.moc"
