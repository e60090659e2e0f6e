// The program ends although an event still queued at its end takes the event queue's lock as it is freed
// (what a queued media message does when it holds the last reference to a video sink).
#include "platform/player/mediaatexit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

// Freeing it asks the event queue for its lock, as a video sink's finalizer does.
class LockingEvent : public QEvent
{
public:
    LockingEvent()
        : QEvent(QEvent::Type(QEvent::User + 7))
    {
    }
    ~LockingEvent() override { QCoreApplication::removePostedEvents(nullptr, QEvent::User + 8); }
};

int endWithAQueuedEvent(int argc, char **argv, bool guarded)
{
    QCoreApplication app(argc, argv);
    if (guarded)
        MediaAtExit::install();
    QCoreApplication::postEvent(&app, new LockingEvent);
    return 0;
}

} // namespace

class TestMediaAtExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramEnds_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ends");
        QTest::newRow("guarded") << QStringLiteral("--guarded") << true;
        // Shows that the case is real: without the guard the same program hangs at its end.
        QTest::newRow("unguarded") << QStringLiteral("--unguarded") << false;
    }

    void theProgramEnds()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ends);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(ends ? 30000 : 3000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QCOMPARE(ended, ends);
        if (ended)
            QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--guarded") == 0 || qstrcmp(argv[1], "--unguarded") == 0))
        return endWithAQueuedEvent(argc, argv, qstrcmp(argv[1], "--guarded") == 0);
    QCoreApplication app(argc, argv);
    TestMediaAtExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaatexit.moc"
