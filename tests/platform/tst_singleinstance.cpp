#include "platform/deeplinks/singleinstance.h"
#include "support/fakeclock.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <array>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Uses up this process's file descriptors while it lives (the soft limit lowered, the rest filled),
// as a crowded machine does; all are given back when it goes.
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_taken.push_back(fd);
        }
    }
    ~DescriptorsUsedUp()
    {
        for (const int fd : m_taken)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &m_limit);
    }

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
};

// This test program as one start of the app: waits for a line on its input (so that two starts go at
// the same instant), makes its claim and says how it went; the one that is the program then says the
// first link it is handed and ends.
// With `hold`, it stops once it has found nobody, just before it binds the socket, until a second
// line comes; it says when it has to wait for another start's claim.
int startOnce(const QString &socketPath, const QString &link, bool hold)
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    in.readLine();
    SingleInstance instance;
    instance.setClaimSteps([&](SingleInstance::ClaimStep step) {
        if (step == SingleInstance::ClaimStep::WaitingForLock) {
            out << "waiting" << Qt::endl;
        } else if (hold) {
            out << "found nobody" << Qt::endl;
            in.readLine();
        }
    });
    const SingleInstance::Claim claim = instance.claim(socketPath, {link});
    if (claim != SingleInstance::Claim::Listening) {
        out << (claim == SingleInstance::Claim::HandedOver ? "handed over" : "unavailable") << Qt::endl;
        return 0;
    }
    out << "listening" << Qt::endl;
    if (!instance.listen(socketPath))
        return 4;
    QObject::connect(&instance, &SingleInstance::linkReceived, [&out](const QString &received) {
        out << received << Qt::endl;
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace

// One program per user: a second process hands its link to the first over the local socket.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString socketPath() const { return m_dir.path() + "/instance"; }

    // This test program run again as the second start.
    int runSecond(const QStringList &links)
    {
        QProcess second;
        second.setProgram(QCoreApplication::applicationFilePath());
        second.setArguments(QStringList{"--forward", socketPath()} + links);
        second.start();
        if (!second.waitForStarted(10000))
            return -1;
        while (second.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return second.exitCode();
    }

private Q_SLOTS:
    // Two starts at the same instant on one profile: exactly one is the program and the other's link
    // reaches it; the other ends. Several rounds, since the two race for the socket.
    void twoStartsAtOnceMakeOneProgram()
    {
        for (int round = 0; round < 8; ++round) {
            std::array<QProcess, 2> starts;
            for (int i = 0; i < 2; ++i) {
                starts[i].setProgram(QCoreApplication::applicationFilePath());
                starts[i].setArguments({"--start", socketPath(), QStringLiteral("zelvane:start-%1").arg(i)});
                starts[i].start();
                QVERIFY(starts[i].waitForStarted(10000));
            }
            for (QProcess &start : starts)
                start.write("go\n");
            std::array<QString, 2> said;
            for (int i = 0; i < 2; ++i) {
                while (!starts[i].canReadLine() && starts[i].state() == QProcess::Running)
                    starts[i].waitForReadyRead(1000);
                said[i] = QString::fromUtf8(starts[i].readLine()).trimmed();
            }
            const int program = said[0] == QLatin1String("listening") ? 0 : 1;
            const int other = 1 - program;
            QCOMPARE(said[program], QStringLiteral("listening"));
            QCOMPARE(said[other], QStringLiteral("handed over"));
            QVERIFY(starts[other].waitForFinished(10000));
            QCOMPARE(starts[other].exitCode(), 0);
            QVERIFY(starts[program].waitForFinished(10000));
            QCOMPARE(starts[program].exitCode(), 0);
            QCOMPARE(QString::fromUtf8(starts[program].readLine()).trimmed(), QStringLiteral("zelvane:start-%1").arg(other));
        }
    }

    // The same, step by step: a second start that comes while the first has found nobody but not
    // yet bound the socket waits for it, and then hands its link over (without the wait both bound
    // the socket and both stayed).
    void aStartDuringAnothersClaimWaitsAndHandsOver()
    {
        const auto start = [&](QProcess &process, const QString &link, bool hold) {
            process.setProgram(QCoreApplication::applicationFilePath());
            process.setArguments(QStringList{"--start", socketPath(), link} + (hold ? QStringList{"--hold"} : QStringList()));
            process.start();
            return process.waitForStarted(10000);
        };
        const auto nextLine = [](QProcess &process) {
            while (!process.canReadLine() && process.state() == QProcess::Running)
                process.waitForReadyRead(1000);
            return QString::fromUtf8(process.readLine()).trimmed();
        };
        QProcess first, second;
        QVERIFY(start(first, "zelvane:first", true));
        QVERIFY(start(second, "zelvane:second", false));
        first.write("go\n");
        QCOMPARE(nextLine(first), QStringLiteral("found nobody"));
        second.write("go\n");
        QCOMPARE(nextLine(second), QStringLiteral("waiting"));
        first.write("bind\n");
        QCOMPARE(nextLine(first), QStringLiteral("listening"));
        QCOMPARE(nextLine(second), QStringLiteral("handed over"));
        QCOMPARE(nextLine(first), QStringLiteral("zelvane:second"));
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
    }

    void handsLinksToTheFirstStart()
    {
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QCOMPARE(runSecond({"zelvane:sara/live"}), 0);
        QTRY_COMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zelvane:sara/live"));
        // Only the user can reach it.
        QCOMPARE(QFile::permissions(socketPath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        // A start without a link finds it too, and hands nothing.
        QCOMPARE(runSecond({}), 0);
        QCOMPARE(links.count(), 1);
    }

    void aSecondListenerIsRefused()
    {
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
        SingleInstance second;
        QVERIFY(!second.listen(socketPath()));
    }

    void nobodyListening()
    {
        QCOMPARE(runSecond({"zelvane:sara"}), 3);
        // A socket file left behind by a program that is gone is taken over.
        QFile stale(socketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
    }

    void dropsOversizedLinks()
    {
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QVERIFY(SingleInstance::forward(socketPath(), {QString(SingleInstance::maxLink + 1, 'a'), "zelvane:ok"}));
        QTRY_COMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zelvane:ok"));
    }

    // What a peer other than our own second start may send: a line too long is dropped whole (none of
    // it read as a link), and of many links on one connection only the first opens.
    void takesOneWholeLinkPerConnection_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("opened");
        const QByteArray tooLong(SingleInstance::maxLink + 100, 'a');
        QTest::newRow("over-long line, then a link") << tooLong + "zelvane:tail\nzelvane:ok\n"
                                                     << "zelvane:ok";
        QTest::newRow("over-long line sent in one piece with its break")
            << QByteArray(3 * SingleInstance::maxLink, 'b') + "\nzelvane:ok\n"
            << "zelvane:ok";
        QTest::newRow("longest link") << "zelvane:" + QByteArray(SingleInstance::maxLink - 8, 'c') + "\n"
                                      << "zelvane:" + QString(SingleInstance::maxLink - 8, 'c');
        QByteArray burst;
        for (int i = 0; i < 500; ++i)
            burst += "zelvane:live/" + QByteArray::number(i) + "\n";
        QTest::newRow("a burst of links") << burst << "zelvane:live/0";
        QTest::newRow("blank lines first") << QByteArray("\n  \nzelvane:sara\nzelvane:mina\n") << "zelvane:sara";
    }

    void takesOneWholeLinkPerConnection()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, opened);
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QLocalSocket peer;
        peer.connectToServer(socketPath());
        QVERIFY(peer.waitForConnected(1000));
        peer.write(sent);
        QTRY_VERIFY(!links.isEmpty());
        QCOMPARE(links.at(0).at(0).toString(), opened);
        // Once its link is taken the connection is closed: nothing after it is read.
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(links.count(), 1);
    }

    // Connections that hand nothing over end after a while, and no more than a few are kept at once:
    // one over the cap is closed at once, unread.
    void idleConnectionsEndAndAreCapped()
    {
        FakeClock clock;
        SingleInstance first(clock.factory());
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < SingleInstance::maxConnections; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(socketPath());
            QVERIFY(idle.back()->waitForConnected(1000));
        }
        QLocalSocket over;
        over.connectToServer(socketPath());
        QVERIFY(over.waitForConnected(1000));
        over.write("zelvane:over\n");
        QTRY_COMPARE(over.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(links.count(), 0);
        for (const auto &peer : idle)
            QCOMPARE(peer->state(), QLocalSocket::ConnectedState);

        clock.advance(SingleInstance::connectionLimit);
        for (const auto &peer : idle)
            QTRY_COMPARE(peer->state(), QLocalSocket::UnconnectedState);
        // The places are free again.
        QVERIFY(SingleInstance::forward(socketPath(), {"zelvane:sara"}));
        QTRY_COMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zelvane:sara"));
    }

    // With the descriptors used up a connection cannot be taken; the listener stays and takes it once
    // there are descriptors again, and later starts still find it.
    void aRefusedAcceptKeepsListening()
    {
#if defined(__SANITIZE_ADDRESS__)
        // With every descriptor taken, the sanitizer's own checks cannot read what they need and
        // report the program's objects as broken; the plain build runs this.
        QSKIP("exhausts the descriptors the sanitizer's checks need");
#endif
        FakeClock clock;
        SingleInstance first(clock.factory());
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QLocalSocket waiting;
        waiting.connectToServer(socketPath());
        QVERIFY(waiting.waitForConnected(1000));
        waiting.write("zelvane:waiting\n");
        QVERIFY(waiting.waitForBytesWritten(1000));
        {
            DescriptorsUsedUp crowded;
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
        }
        QCOMPARE(links.count(), 0);
        QVERIFY(QFileInfo::exists(socketPath()));

        clock.advance(SingleInstance::acceptPause);
        QTRY_COMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zelvane:waiting"));
        QCOMPARE(runSecond({"zelvane:later"}), 0);
        QTRY_COMPARE(links.count(), 2);
        QCOMPARE(links.at(1).at(0).toString(), QStringLiteral("zelvane:later"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--forward"))
        return SingleInstance::forward(args.at(2), args.mid(3)) ? 0 : 3;
    if (args.size() >= 4 && args.at(1) == QLatin1String("--start"))
        return startOnce(args.at(2), args.at(3), args.size() >= 5 && args.at(4) == QLatin1String("--hold"));
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
