#include "creator/selflivestate.h"
#include "support/fakeclock.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace std::chrono_literals;

// Holds a check until the test answers it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered(bool live);
};

// The own-live state's polling rules, with the check and the clock in the test's hands.
class TestSelfLiveState : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    QStringList m_asked;
    bool m_live = true;
    bool m_fail = false;
    Gate *m_gate = nullptr; // set: checks wait for it

    std::unique_ptr<SelfLiveState> make()
    {
        return std::make_unique<SelfLiveState>(
            [this](QString name) -> QCoro::Task<bool> {
                m_asked << name;
                if (m_gate)
                    co_return co_await qCoro(m_gate, &Gate::answered);
                if (m_fail)
                    throw std::runtime_error("offline");
                co_return m_live;
            },
            m_clock.factory());
    }

private Q_SLOTS:
    void init()
    {
        m_asked.clear();
        m_live = true;
        m_fail = false;
        m_gate = nullptr;
    }

    void checksAtOnceThenEveryMinute()
    {
        auto state = make();
        QSignalSpy changes(state.get(), &SelfLiveState::changed);
        state->startPolling("  sara ");
        QCOMPARE(m_asked, QStringList{"sara"});
        QVERIFY(state->isLive());
        QCOMPARE(changes.count(), 1);
        // The same name while polling: no second check, the rhythm stays.
        m_clock.advance(30s);
        state->startPolling("sara");
        QCOMPARE(m_asked.size(), 1);
        m_clock.advance(30s);
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(changes.count(), 2); // told after every check, changed or not
        // Another name: checked at once, on a new timer.
        state->startPolling("mina");
        QCOMPARE(m_asked.last(), QStringLiteral("mina"));
        QCOMPARE(m_clock.pending(), 1);
    }

    void failuresReadAsNotLive()
    {
        auto state = make();
        m_fail = true;
        state->startPolling("sara");
        QVERIFY(!state->isLive());
        m_fail = false;
        m_clock.advance(60s);
        QVERIFY(state->isLive());
    }

    void stopsAndForgets()
    {
        auto state = make();
        QSignalSpy changes(state.get(), &SelfLiveState::changed);
        state->startPolling("sara");
        changes.clear();
        state->stopPolling();
        QVERIFY(!state->isLive());
        QVERIFY(!state->username());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_clock.pending(), 0);
        // Already not live: nobody is told.
        state->stopPolling();
        QCOMPARE(changes.count(), 1);
        // A blank name stops too.
        state->startPolling("sara");
        state->startPolling("   ");
        QVERIFY(!state->polling());
        QVERIFY(!state->isLive());
    }

    void dropsAnswersForAnotherName()
    {
        auto state = make();
        Gate gate;
        m_gate = &gate;
        state->startPolling("sara");
        state->stopPolling();
        QSignalSpy changes(state.get(), &SelfLiveState::changed);
        Q_EMIT gate.answered(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!state->isLive());
        QCOMPARE(changes.count(), 0);
        // A check for the old name that lands after the name changed is dropped too.
        state->startPolling("sara");
        state->startPolling("mina");
        Q_EMIT gate.answered(true); // answers both waiting checks
        QTRY_COMPARE(changes.count(), 1); // only mina's
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 1);
        QVERIFY(state->isLive());
    }

    // A check slower than the period overlaps the next: the answer of the newer one stands, even
    // when the older one lands after it.
    void theNewestCheckWins()
    {
        std::vector<std::unique_ptr<Gate>> gates;
        SelfLiveState state(
            [&gates](QString) -> QCoro::Task<bool> {
                gates.push_back(std::make_unique<Gate>());
                co_return co_await qCoro(gates.back().get(), &Gate::answered);
            },
            m_clock.factory());
        state.startPolling("sara");
        m_clock.advance(60s);
        QCOMPARE(gates.size(), size_t(2));
        Q_EMIT gates[1]->answered(true);
        QTRY_VERIFY(state.isLive());
        QSignalSpy changes(&state, &SelfLiveState::changed);
        Q_EMIT gates[0]->answered(false);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(state.isLive());
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TestSelfLiveState)
#include "tst_selflivestate.moc"
