/*
 * Checks that zvStart runs a coroutine without holding up its caller and logs an exception that
 * escapes it, as a warning in the given category behind the given words. A shared ZvRace serves as
 * a gate: the task waits on it until the test settles it by hand, so no timer or event loop is
 * needed. The task reports through a flag that it got past the gate.
 */
#include "core/async/zvrace.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "core/net/apiexception.h"
#include "support/logcapture.h"

#include <QTest>

namespace {

// The ways a task can finish; the two failures differ in whether the task has been suspended
// before it throws.
enum class Ending {
    Well,
    FailsAfterWaiting,
    FailsAtOnce
};

// A task as a screen starts one: it waits (until `go` settles), then ends as told.
QCoro::Task<int> work(std::shared_ptr<ZvRace<bool>> go, Ending ending, bool *ended)
{
    // Thrown before the first suspension, so the failure is there while zvStart is still being
    // called, and the flag stays false.
    if (ending == Ending::FailsAtOnce)
        throw ApiException(QStringLiteral("Refused at once"));
    // The coroutine holds its own share of the gate, but `ended` is a bare pointer: the caller's
    // flag must outlive the task.
    co_await ZvRace<bool>::settled(go);
    *ended = true;
    if (ending == Ending::FailsAfterWaiting)
        throw ApiException(QStringLiteral("Refused"), 403);
    co_return 7;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestZvStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnAndLogsWhatEscapes_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("ends well") << Ending::Well << QStringList();
        QTest::newRow("fails after waiting") << Ending::FailsAfterWaiting
                                             << QStringList{QStringLiteral("loading the page: ApiException: Refused")};
        QTest::newRow("fails at once") << Ending::FailsAtOnce
                                       << QStringList{QStringLiteral("loading the page: ApiException: Refused at once")};
    }

    void runsOnAndLogsWhatEscapes()
    {
        QFETCH(Ending, ending);
        QFETCH(QStringList, logged);

        // In place before the start, since a task that fails at once may log before zvStart
        // returns.
        const LogCapture log;
        const auto go = std::make_shared<ZvRace<bool>>();
        bool ended = false;
        zvStart(work(go, ending, &ended), lcDiscovery(), "loading the page");
        // Back with the caller while the task still waits.
        QVERIFY(!ended);
        // Settling resumes the waiting task before the call returns, so the flag can be read on
        // the next line.
        go->settle(true);
        QCOMPARE(ended, ending != Ending::FailsAtOnce);

        QStringList said;
        for (const LogCapture::Line &line : log.lines()) {
            QCOMPARE(line.type, QtWarningMsg);
            QCOMPARE(line.category, QByteArray("zelvane.discovery"));
            said << line.text;
        }
        // Compares the whole list, so a task that ends well must log nothing and a failing one
        // exactly one line.
        QCOMPARE(said, logged);
    }
};

QTEST_GUILESS_MAIN(TestZvStart)
#include "tst_zvstart.moc"
