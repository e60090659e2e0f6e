/*
 * Checks the controller that shows one in-app banner at a time and hides it after twelve seconds.
 * Time comes from a timer factory handed to the controller, so a fake clock moves it by exact
 * steps and its pending count reveals timers left behind. The changed signal is counted through a
 * spy to prove that only real changes are announced. The last test runs the real Qt factory on the
 * event loop instead.
 */
#include "support/fakeclock.h"
#include "core/banner/zvinappbannercontroller.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestInAppBanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterShowReplacesAndRestartsTheTwelveSeconds()
    {
        // Declared before the controller, so it is destroyed after it and the controller's timers
        // never outlive their clock.
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        QSignalSpy announced(&banners, &ZvInAppBannerController::changed);

        banners.show(QStringLiteral("sara is live"), QStringLiteral("Just chatting"));
        clock.advance(5s);
        banners.show(QStringLiteral("omid is live"));
        QCOMPARE(announced.count(), 2);
        QCOMPARE(banners.banner()->title(), QStringLiteral("omid is live"));
        QCOMPARE(clock.pending(), 1); // the first timer went with the first banner

        // 12 s after the first show the second banner stays; it goes 12 s after its own show.
        clock.advance(7s);
        // The clock stands at 5 s + 7 s = 12 s, when the first banner's timer would have fired had
        // it survived.
        QVERIFY(banners.shown());
        // Now 16.999 s, one millisecond before the second banner's limit of 5 s + 12 s = 17 s.
        clock.advance(4999ms);
        QVERIFY(banners.shown());
        clock.advance(1ms);
        QCOMPARE(clock.now(), 17s);
        QVERIFY(!banners.shown());
        QVERIFY(!banners.hideTimerRunning());
        // Two shows and one timed hide; replacing a banner counts as one change, not as a hide and
        // a show.
        QCOMPARE(announced.count(), 3);
    }

    void hideAnnouncesOnlyWhenABannerGoes()
    {
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        QSignalSpy announced(&banners, &ZvInAppBannerController::changed);

        banners.hide();
        QCOMPARE(announced.count(), 0);

        banners.show(QStringLiteral("live"));
        banners.hide();
        banners.hide();
        // One for the show and one for the first hide; the second hide finds nothing to close.
        QCOMPARE(announced.count(), 2);
        // The close button took the timer with it: nothing happens 12 s later.
        QCOMPARE(clock.pending(), 0);
        clock.advance(20s);
        QCOMPARE(announced.count(), 2);
    }

    void disposeCancelsThePendingHide()
    {
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        QSignalSpy announced(&banners, &ZvInAppBannerController::changed);
        banners.show(QStringLiteral("live"));

        banners.dispose();
        QVERIFY(!banners.hideTimerRunning());
        QCOMPARE(clock.pending(), 0);
        clock.advance(13s);
        // Still the one from show: disposing cancels the timer without announcing a change.
        QCOMPARE(announced.count(), 1);

        // A disposed controller starts nothing new.
        banners.show(QStringLiteral("late"));
        QCOMPARE(clock.pending(), 0);
        QCOMPARE(announced.count(), 1);
    }

    void actionButtonHidesFirstThenRuns()
    {
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        int runs = 0;
        // Starts as true, so the check below passes only if the callback ran and saw the banner
        // already gone.
        bool shownWhileRunning = true;
        banners.show(QStringLiteral("sara is live"), {}, QStringLiteral("Watch live"), [&] {
            ++runs;
            shownWhileRunning = banners.shown();
        });
        QVERIFY(banners.banner()->showsAction());

        banners.tapAction();
        QCOMPARE(runs, 1);
        QVERIFY(!shownWhileRunning);
        QCOMPARE(clock.pending(), 0);
        // Nothing left to run a second time.
        banners.tapAction();
        QCOMPARE(runs, 1);
    }

    // A label read anew (a text of the table) follows its text while the banner is up; the 12 s run on.
    void aReadLabelFollowsItsText()
    {
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        QSignalSpy announced(&banners, &ZvInAppBannerController::changed);
        banners.textsChanged(); // nothing shown: nothing to announce
        QCOMPARE(announced.count(), 0);

        QString text = QStringLiteral("Watch live");
        // The label is passed as a function and not as a text, which lets the banner pick up a
        // later change of the captured variable.
        banners.show(ZvBannerData(
            QStringLiteral("sara is live"), {}, [&] { return text; }, [] {}));
        QCOMPARE(announced.count(), 1);
        QVERIFY(banners.banner()->showsAction());
        clock.advance(std::chrono::seconds(5));

        text = QStringLiteral("تماشای لایو");
        // The controller cannot see that the variable changed; this call is what makes it
        // announce, so that views read the label again.
        banners.textsChanged();
        QCOMPARE(announced.count(), 2);
        QCOMPARE(banners.banner()->actionLabel(), text);
        QCOMPARE(banners.bannerOrEmpty().actionLabel(), text);
        // Gone at 12 s after its show, not after the switch.
        clock.advance(std::chrono::seconds(7));
        // 5 s + 7 s = 12 s since the show. Had the text change restarted the timer, the banner
        // would stay until 17 s.
        QVERIFY(!banners.shown());

        // A label that reads blank shows no button.
        text.clear();
        banners.show(ZvBannerData(
            QStringLiteral("t"), {}, [&] { return text; }, [] {}));
        QVERIFY(!banners.banner()->showsAction());
    }

    // Only a label with visible characters together with a callback gives a button; two spaces
    // count as no label.
    void actionNeedsBothLabelAndCallback_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("showsAction");
        QTest::newRow("both") << QStringLiteral("Watch live") << true << true;
        QTest::newRow("label only") << QStringLiteral("Watch live") << false << false;
        QTest::newRow("action only") << QString() << true << false;
        QTest::newRow("blank label") << QStringLiteral("  ") << true << false;
    }
    void actionNeedsBothLabelAndCallback()
    {
        QFETCH(QString, label);
        QFETCH(bool, withAction);
        QFETCH(bool, showsAction);
        bool ran = false;
        // An empty std::function stands for "no action", which is how the banner tells a missing
        // callback from one that does nothing.
        const ZvBannerData banner(QStringLiteral("t"), {}, label,
                                  withAction ? std::function<void()>([&] { ran = true; }) : std::function<void()>());
        QCOMPARE(banner.showsAction(), showsAction);

        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        banners.show(banner);
        banners.tapAction();
        // The tap runs the callback exactly when the button is shown, so the "blank label" row has
        // a callback that must stay unused.
        QCOMPARE(ran, showsAction);
        // A banner without a button is not closed by a stray tap either.
        QCOMPARE(banners.shown(), !showsAction);
    }

    void blankMessageLeavesTheTitleAlone()
    {
        QVERIFY(!ZvBannerData(QStringLiteral("t")).hasMessage());
        // Spaces and line breaks alone count as no message.
        QVERIFY(!ZvBannerData(QStringLiteral("t"), QStringLiteral(" \n ")).hasMessage());
        QVERIFY(ZvBannerData(QStringLiteral("t"), QStringLiteral("m")).hasMessage());
    }

    void qmlShowTakesNamedArguments()
    {
        QJSEngine engine;
        FakeClock clock;
        ZvInAppBannerController banners(clock.factory());
        // The parentheses make the script's last expression an object literal rather than a block,
        // so evaluate returns it. The var becomes a global property, which is where the count is
        // read back after the tap.
        const QJSValue arguments = engine.evaluate(QStringLiteral(
            "var taps = 0;"
            "({ title: 'sara is live', message: 'Just chatting', actionLabel: 'Watch live',"
            "   onTap: function () { taps += 1; } })"));
        QVERIFY(!arguments.isError());

        banners.show(arguments);
        QCOMPARE(banners.banner()->title(), QStringLiteral("sara is live"));
        QCOMPARE(banners.banner()->message(), QStringLiteral("Just chatting"));
        QVERIFY(banners.banner()->showsAction());
        banners.tapAction();
        QCOMPARE(engine.globalObject().property(QStringLiteral("taps")).toInt(), 1);
        QVERIFY(!banners.shown());

        // Left-out arguments are empty, not "undefined".
        banners.show(engine.evaluate(QStringLiteral("({ title: 'only a title' })")));
        QCOMPARE(banners.banner()->message(), QString());
        QVERIFY(!banners.banner()->showsAction());
    }

    void qtTimersFireOnceAndNotAfterCancel()
    {
        // The real factory with no delay, so the event loop alone runs it. The owner drops its
        // timer from inside the callback, as the controller does.
        const ZvTimerFactory timers = zvQtTimerFactory();
        int fired = 0;
        int cancelledFired = 0;
        std::unique_ptr<ZvOneShotTimer> running;
        // The timer is kept in a variable the callback can reach, because the callback has to
        // reset it.
        running = timers(0ms, [&] {
            ++fired;
            running.reset();
        });
        auto cancelled = timers(0ms, [&] { ++cancelledFired; });
        // Destroying the timer is how it is cancelled; there is no separate call.
        cancelled.reset();
        // Stops as soon as the timer fires; the limit of 20 passes turns a timer that never fires
        // into a failed check instead of a hang.
        for (int pass = 0; pass < 20 && !fired; ++pass)
            QCoreApplication::processEvents();
        // One more pass gives a repeating timer, or the cancelled one, the chance to fire wrongly
        // before the counts are compared.
        QCoreApplication::processEvents();
        QCOMPARE(fired, 1);
        QCOMPARE(cancelledFired, 0);
        QVERIFY(!running);
    }
};

// The real timers and processEvents need an application object; this main creates one without a
// GUI.
QTEST_GUILESS_MAIN(TestInAppBanner)
#include "tst_inappbanner.moc"
