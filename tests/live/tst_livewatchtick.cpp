/*
 * Checks how LiveWatchTick turns playback into periodic reports of watched seconds, on a fake
 * clock, so whole periods pass without waiting. The tick reaches the outside only through the
 * callbacks built by deps(), which read and write the fixture's members: the clock, the signed-in
 * viewer and the list of reports. Each test makes a tick, gives it a player or none, starts it,
 * moves the clock forward and then looks at the reports. init() puts the shared members back
 * before every test function and data row, because QTest runs them all on one object.
 */
#include "live/livewatchtick.h"
#include "support/fakeclock.h"
#include "support/fakeliveplayer.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// One step of a script: after `after` from the last step, the player plays or not, the page is
// shown or not, the viewer is signed in or not.
struct Step
{
    std::chrono::milliseconds after;
    enum {
        Play,
        Pause,
        Hide,
        Show,
        SignOut,
        SignIn,
        OtherUser,
        Drop,
        Stall,
        Resume
    } what;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestLiveWatchTick : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Empty means signed out.
    std::optional<qint64> m_viewer;
    // Seconds in the order reported, including reports that then fail.
    QList<qint64> m_reports;
    bool m_failReports = false;

    LiveWatchTick::Dependencies deps()
    {
        // The callbacks capture the fixture rather than copies, so a change to m_viewer or
        // m_failReports in mid-test reaches a tick that is already running.
        return {.timers = m_clock.factory(),
                .now = [this] { return m_clock.now(); },
                .viewer = [this] { return m_viewer; },
                .report = [this](qint64 seconds) -> QCoro::Task<> {
                    // Recorded before the throw, so a failing report still leaves a trace to
                    // count.
                    m_reports << seconds;
                    if (m_failReports)
                        throw std::runtime_error("no connection");
                    // Makes the lambda a coroutine: the exception above ends up in the returned
                    // task instead of leaving the call itself.
                    co_return;
                },
                .watchViewer = [this](QObject *context, std::function<void()> changed) { return connect(this, &TestLiveWatchTick::sessionChanged, context, std::move(changed)); }};
    }

    // The session changes as the app's does: the account changes, then AuthState says so.
    void setViewer(std::optional<qint64> viewer)
    {
        // Set before the signal, since a directly connected slot runs inside the emit and would
        // otherwise read the old viewer.
        m_viewer = viewer;
        Q_EMIT sessionChanged();
    }

Q_SIGNALS:
    void sessionChanged();

private:
    // The player comes back initialised but not playing; a test has to call play() before anything
    // counts.
    static std::unique_ptr<FakePlayer> readyPlayer()
    {
        auto player = std::make_unique<FakePlayer>(QUrl(QStringLiteral("http://127.0.0.1/live.m3u8")), FakePlayer::Start::Ready);
        player->initialize(1s);
        return player;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = FakeClock();
        m_viewer = 7;
        m_reports.clear();
        m_failReports = false;
    }

    // What each 90 s report says about the playing in its interval: the seconds played while shown and
    // signed in, at most 90, and nothing for an interval without any.
    void reportsWhatWasWatched_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QList<qint64>>("reports");
        using S = Step;
        QTest::newRow("plays throughout") << QList<Step>{{0ms, S::Play}} << QList<qint64>{90, 90};
        QTest::newRow("starts 12 s late") << QList<Step>{{12s, S::Play}} << QList<qint64>{78, 90};
        QTest::newRow("89 s, then a pause") << QList<Step>{{0ms, S::Play}, {89s, S::Pause}} << QList<qint64>{89};
        QTest::newRow("a pause, then 1 s") << QList<Step>{{89s, S::Play}} << QList<qint64>{1, 90};
        QTest::newRow("never plays") << QList<Step>{} << QList<qint64>{};
        // Steps fall at 0, 30, 50 and 110 s. The first interval holds 30 + 40 = 70 s, the second
        // 110 - 90 = 20 s.
        QTest::newRow("paused in the middle")
            << QList<Step>{{0ms, S::Play}, {30s, S::Pause}, {20s, S::Play}, {60s, S::Pause}} << QList<qint64>{70, 20};
        // Shown for 0-40 s and 70-90 s, which makes 60.
        QTest::newRow("covered by another page")
            << QList<Step>{{0ms, S::Play}, {40s, S::Hide}, {30s, S::Show}} << QList<qint64>{60, 90};
        QTest::newRow("signed out: nothing counts") << QList<Step>{{0ms, S::SignOut}, {0ms, S::Play}} << QList<qint64>{};
        // The 60 s before signing out are lost, not carried over: only 70-90 s count, so 20 and
        // not 80.
        QTest::newRow("signing out drops the interval")
            << QList<Step>{{0ms, S::Play}, {60s, S::SignOut}, {10s, S::SignIn}} << QList<qint64>{20, 90};
        QTest::newRow("another account drops the interval")
            << QList<Step>{{0ms, S::Play}, {60s, S::OtherUser}} << QList<qint64>{30, 90};
        QTest::newRow("the player goes") << QList<Step>{{0ms, S::Play}, {50s, S::Drop}} << QList<qint64>{50};
        QTest::newRow("out at 20 s, back at 70 s")
            << QList<Step>{{0ms, S::Play}, {20s, S::SignOut}, {50s, S::SignIn}} << QList<qint64>{20, 90};
        // Plays for 30 s, stalls until 55 s, then plays 35 s more: 65. No second Play is needed
        // after the stall.
        QTest::newRow("a stall waiting for data is not watching")
            << QList<Step>{{0ms, S::Play}, {30s, S::Stall}, {25s, S::Resume}} << QList<qint64>{65, 90};
        QTest::newRow("stalled until the tick") << QList<Step>{{0ms, S::Play}, {10s, S::Stall}} << QList<qint64>{10};
    }

    void reportsWhatWasWatched()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QList<qint64>, reports);
        std::unique_ptr<FakePlayer> player = readyPlayer();
        LiveWatchTick tick(deps());
        tick.setPlayer(player.get());
        tick.start();
        for (const Step &step : script) {
            m_clock.advance(step.after);
            switch (step.what) {
            case Step::Play: player->play(); break;
            case Step::Pause: player->pause(); break;
            case Step::Hide: tick.setShown(false); break;
            case Step::Show: tick.setShown(true); break;
            case Step::SignOut: setViewer(std::nullopt); break;
            case Step::SignIn: setViewer(7); break;
            case Step::OtherUser: setViewer(8); break;
            // Destroys the player while the tick still has it set; the 50 s already played must be
            // reported all the same.
            case Step::Drop: player.reset(); break;
            case Step::Stall: player->setBuffering(true); break;
            case Step::Resume: player->setBuffering(false); break;
            }
        }
        // Two whole periods from the opening.
        m_clock.advance(2 * LiveWatchTick::period - m_clock.now());
        // Intervals without watching leave no entry, not a zero, so the list can be shorter than
        // two.
        QCOMPARE(m_reports, reports);
    }

    void playerThatIsNotReadyDoesNotCount()
    {
        FakePlayer player(QUrl(QStringLiteral("http://127.0.0.1/a.m3u8")), FakePlayer::Start::Hold);
        LiveWatchTick tick(deps());
        tick.setPlayer(&player);
        tick.start();
        player.play(); // asked to play, never initialised
        m_clock.advance(LiveWatchTick::period);
        QVERIFY(m_reports.isEmpty());
        // A new player (a quality switch) counts from its own start.
        std::unique_ptr<FakePlayer> next = readyPlayer();
        next->play();
        // Set at 90 s while already playing, so no later start is there to be noticed. Removed at
        // 135 s, it leaves 45 s for the report at 180 s.
        tick.setPlayer(next.get());
        m_clock.advance(45s);
        tick.setPlayer(nullptr);
        m_clock.advance(45s);
        QCOMPARE(m_reports, QList<qint64>{45});
    }

    void failuresAreQuietAndTheTickGoesOn()
    {
        m_failReports = true;
        std::unique_ptr<FakePlayer> player = readyPlayer();
        LiveWatchTick tick(deps());
        tick.setPlayer(player.get());
        tick.start();
        player->play();
        // One advance spans three ticks; each report throws, and the next must still come.
        m_clock.advance(3 * LiveWatchTick::period);
        QCOMPARE(m_reports, (QList<qint64>{90, 90, 90}));
    }

    void goneTickLeavesNoTimer()
    {
        // Compared with a baseline, so only the timer this tick adds and takes away matters.
        const int before = m_clock.pending();
        {
            LiveWatchTick tick(deps());
            tick.start();
            QCOMPARE(m_clock.pending(), before + 1);
        }
        QCOMPARE(m_clock.pending(), before);
        m_clock.advance(LiveWatchTick::period);
        QVERIFY(m_reports.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLiveWatchTick)
#include "tst_livewatchtick.moc"
