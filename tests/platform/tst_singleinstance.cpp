#include "platform/deeplinks/singleinstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    void handsLinksToTheFirstStart()
    {
        SingleInstance first;
        QVERIFY(first.listen(socketPath()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);
        QCOMPARE(runSecond({"zelvane:sara/live"}), 0);
        QTRY_COMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("zelvane:sara/live"));
        // Only the user can reach it.
        QCOMPARE(QFile::permissions(socketPath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther
                                                     | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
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
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--forward"))
        return SingleInstance::forward(args.at(2), args.mid(3)) ? 0 : 3;
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
