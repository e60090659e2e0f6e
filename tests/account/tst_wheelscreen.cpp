/*
 * Drives WheelScreenModel against a scripted wheel service and a hand-moved clock, from loading
 * the page through spinning to claiming a prize. Before a test acts, it stores the reply for an
 * action in m_replies; the one handler set in init() looks that table up per request, so a reply
 * can be changed while a page is open. The model reaches the viewer, the notices, the sign-in page
 * and the timers through callbacks into this object's fields, and the tests read those fields
 * back. Network answers need the event loop, hence the QTRY_ waits, while the turn of the wheel
 * ends when the test advances the clock.
 */
#include "account/ui/wheel/wheelscreenmodel.h"
#include "account/wheel/wheelrules.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/fakeclock.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace {

constexpr double pi = std::numbers::pi;
// All wheel calls share this path and differ in the "action" query value, so that value is what
// replies and recorded requests are sorted by.
const QString wheelPath = QStringLiteral("/api/wheel.php");

// A wheel that is ready to spin unless extra says otherwise: insert() replaces a key that is
// already there, so {"can_spin", false} overrides the default and new keys are added. Labels are
// numbered, so no two segments share one and a label such as "50 Zelo" matches none.
QJsonObject status(int prizes, QJsonObject extra = {})
{
    QJsonArray list;
    for (int i = 0; i < prizes; ++i)
        list.append(QJsonObject{{"index", i}, {"label", QStringLiteral("Prize number %1").arg(i)}});
    QJsonObject body{{"success", true}, {"watch_seconds", 3600}, {"required_seconds", 3600}, {"can_spin", true}, {"prizes", list}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

// Drops the whole turns, so a test can check which segment is under the pointer without counting
// how often the wheel went round.
double rest(double angle)
{
    return std::fmod(angle, 2 * pi);
}

} // namespace

// Lets a ScriptedReply be a column of a data table and be fetched with QFETCH, which pass values
// through QVariant. It has to stand at global scope and before the first use as a column.
Q_DECLARE_METATYPE(ScriptedReply)

class TestWheelScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it must go before the fixture does; cleanup() keeps that
    // order.
    std::unique_ptr<AuthService> m_auth;
    // The model's timers come from here, so 4.2 seconds of turning cost the test no real time and
    // can be stopped one millisecond short.
    FakeClock m_clock;
    // Empty means signed out. The model asks for it through a callback, so a test can sign someone
    // in or out under an open page.
    std::optional<ZvUser> m_viewer;
    // What the model told the user, in order. Comparing the whole list also proves that nothing
    // else was said.
    QStringList m_notices;
    int m_signInPages = 0;
    // Empty stands for a page closed without signing in: the callback copies it over m_viewer
    // either way.
    std::optional<ZvUser> m_signsIn; // who signs in on the sign-in page
    QHash<QString, ScriptedReply> m_replies; // by action

    // A later reply for the same action replaces the earlier one; requests that already got theirs
    // are not affected.
    void serve(const QString &action, ScriptedReply reply) { m_replies.insert(action, std::move(reply)); }
    void serve(const QString &action, const QJsonObject &body, int code = 200) { serve(action, ScriptedReply::json(body, code)); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(wheelPath, action); }

    // Builds the model without starting it: nothing is loaded until componentComplete() or load()
    // is called. The callbacks capture this and read the fields when called, not when the model is
    // made. extraTurns is fixed at 1, which makes the target of a spin predictable: 6 turns, 12π,
    // from rest.
    std::unique_ptr<WheelScreenModel> page()
    {
        auto model = std::make_unique<WheelScreenModel>(WheelScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .timers = m_clock.factory(),
            .extraTurns = [] { return 1; },
            .notice = [this](const QString &text) { m_notices << text; },
            .signInPage = [this]() -> QCoro::Task<> {
                // A QCoro task starts running at once and this one has nothing to wait for, so the
                // count and the viewer are set when the call returns. Tests can check
                // m_signInPages right after the tap.
                ++m_signInPages;
                m_viewer = m_signsIn;
                co_return;
            }});
        return model;
    }

    // A page that has shown today's wheel.
    std::unique_ptr<WheelScreenModel> loadedPage()
    {
        auto model = page();
        model->componentComplete();
        // Waits for both requests, the wheel and the winners, as either can finish last. A load
        // that fails still ends the wait; nullptr means it did not finish in time, so callers
        // check the pointer before using it.
        if (!QTest::qWaitFor([&] { return !model->loading() && !model->winnersLoading(); }))
            return nullptr;
        return model;
    }

    // Nothing left in flight. A spin starts further loads after it ends, so looking at spinning()
    // alone would count requests too early.
    static bool settled(const WheelScreenModel &model)
    {
        return !model.loading() && !model.winnersLoading() && !model.spinning() && !model.claiming();
    }

private Q_SLOTS:
    // Runs before each test and each data row, so no reply, notice or viewer leaks from one to the
    // next. The fixture comes first because AuthService takes its client. The replies set here are
    // the defaults: eight prizes, ready to spin, and no winners.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_clock = FakeClock();
        m_viewer = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        m_signsIn.reset();
        m_notices.clear();
        m_signInPages = 0;
        m_replies.clear();
        serve(QStringLiteral("status"), status(8));
        serve(QStringLiteral("winners"), QJsonObject{{"success", true}, {"winners", QJsonArray()}});
        // The table is read when the request arrives. An action without a reply gets a 404
        // refusal, so a test that forgets to script one sees a failure instead of a made-up
        // success.
        m_fx->site().on("*", wheelPath, [this](const RecordedRequest &r) {
            return m_replies.value(r.queryValue(QStringLiteral("action")), ScriptedReply::json({{"success", false}}, 404));
        });
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // Covers the page without a viewer: it asks the service for no wheel, and the tap that would
    // spin opens the sign-in page instead.
    void signedOutAsksForTheSignIn()
    {
        m_viewer.reset();
        auto model = page();
        model->componentComplete();
        QVERIFY(!model->loading());
        QVERIFY(!model->signedIn());
        QVERIFY(!model->hasStatus());
        QCOMPARE(model->hubText(), QStringLiteral("•"));
        QCOMPARE(model->spinButtonText(), S::needMoreWatch());
        QVERIFY(calls(QStringLiteral("status")).isEmpty());

        // The hub signed out: the sign-in page, then today's wheel of whoever signed in.
        m_signsIn = ZvUser(9, QStringLiteral("nika"), QStringLiteral("Nika"));
        model->spin();
        QCOMPARE(m_signInPages, 1);
        // Signing in leads to a load, not to the spin that was tapped: the new viewer first sees
        // the wheel, and the check below confirms no spin was sent.
        QTRY_VERIFY(model->hasStatus());
        QVERIFY(calls(QStringLiteral("spin")).isEmpty());

        // Closed without signing in: the prompt again, nothing asked.
        m_viewer.reset();
        m_signsIn.reset();
        model->load();
        // Counted after load(), so the comparison at the end covers what signIn() itself asks for.
        const qsizetype asked = m_fx->site().requestsTo(wheelPath).size();
        model->signIn();
        QCOMPARE(m_signInPages, 2);
        QVERIFY(!model->signedIn());
        QCOMPARE(m_fx->site().requestsTo(wheelPath).size(), asked);
    }

    void watchBox_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("watch");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("progress");
        // This body has no required_seconds, so the 60 minutes are the model's own default. 5400
        // of 3600 seconds is 150%, shown as 100% with progress held at 1, while the text keeps the
        // real 90 minutes.
        QTest::newRow("an hour and a half of the default hour")
            << QJsonObject{{"success", true}, {"watch_seconds", 5400}} << S::watchProgress(90, 60) << "100%" << 1.0;
        // Both texts round down: 59 seconds are 0 full minutes, and 59/3600 is about 1.64%, shown
        // as 1%. The progress value keeps the fraction.
        QTest::newRow("59 seconds") << QJsonObject{{"success", true}, {"watch_seconds", 59}} << S::watchProgress(0, 60) << "1%" << 59.0 / 3600;
        QTest::newRow("half of 10 minutes") << QJsonObject{{"success", true}, {"watch_seconds", 300}, {"required_seconds", 600}}
                                            << S::watchProgress(5, 10) << "50%" << 0.5;
    }

    void watchBox()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, watch);
        QFETCH(QString, percent);
        QFETCH(double, progress);
        auto model = page();
        // A page that was never started already shows the default hour, so the box has something
        // to say before the first answer.
        QCOMPARE(model->watchText(), S::watchProgress(0, 60));
        QCOMPARE(model->percentText(), QStringLiteral("0%"));
        serve(QStringLiteral("status"), body);
        model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->watchText(), watch);
        QCOMPARE(model->percentText(), percent);
        QCOMPARE(model->progress(), progress);
        // None of the bodies carries can_spin. Even the row at 100% leaves the spin disabled: the
        // service's word opens it, not the watch time.
        QCOMPARE(model->hubText(), QStringLiteral("•"));
        QVERIFY(!model->spinEnabled());
    }

    void failedLoadShowsTheErrorUntilARetry()
    {
        serve(QStringLiteral("status"), QJsonObject{{"success", false}, {"error", "Wheel closed"}}, 403);
        // The page comes back non-null although the status was refused, since loading ended. The
        // error belongs to the model and is checked next.
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->hasError());
        QCOMPARE(model->error().message(), QStringLiteral("Wheel closed"));
        serve(QStringLiteral("status"), status(8));
        model->load();
        QTRY_VERIFY(!model->loading());
        // A good answer must clear the old error as well as fill in the wheel; otherwise the page
        // would go on showing the failure.
        QVERIFY(!model->hasError());
        QVERIFY(model->canSpin());
    }

    // The turn goes to the won segment, eased over 4.2 s; the prize is told, today's wheel and its
    // winners load again.
    void spinTurnsToTheWonSegment()
    {
        serve(QStringLiteral("status"), ScriptedReply::recorded("wheel", "status"));
        serve(QStringLiteral("spin"), ScriptedReply::recorded("wheel", "spin", {{"prize_index", 2}, {"prize_key", "sub_t1"}, {"prize_label", "Tier 1 sub"}}));
        auto model = loadedPage();
        QVERIFY(model);
        model->setStreamerUsername(QStringLiteral("  sara "));
        QCOMPARE(model->hubText(), S::wheelSpin());
        QCOMPARE(model->spinButtonText(), S::spinNow());
        // The signal carries the start and end angle of the turn. The spy has to exist before the
        // tap to catch it.
        QSignalSpy turns(model.get(), &WheelScreenModel::spinStarted);
        model->spin();
        // Set by the tap itself, before the service has answered, which is what keeps a second tap
        // out during the request.
        QVERIFY(model->spinning());
        QVERIFY(!model->spinEnabled());
        QTRY_COMPARE(turns.size(), 1);
        QCOMPARE(turns[0][0].toDouble(), 0.0);
        // Segment 2 of 8 from rest with one extra turn: 5 + 1 turns are 12π, and 2π − 2·π/4 − π/8
        // is 11π/8.
        QVERIFY(std::abs(turns[0][1].toDouble() - (12 * pi + 11 * pi / 8)) < 1e-9);
        // The name was set with blanks around it and is sent without them.
        QCOMPARE(calls(QStringLiteral("spin")).value(0).json().value("streamer_username").toString(), QStringLiteral("sara"));

        // A second tap while it turns asks for nothing.
        model->spin();
        // One millisecond short of the 4.2 seconds. angle() still gives the old value, as it
        // changes when the turn ends, and the prize has not been told: a notice now would give it
        // away while the wheel is moving.
        m_clock.advance(4199ms);
        QVERIFY(model->spinning());
        QCOMPARE(model->angle(), 0.0);
        QVERIFY(m_notices.isEmpty());
        m_clock.advance(1ms);
        QVERIFY(!model->spinning());
        QVERIFY(std::abs(model->angle() - (12 * pi + 11 * pi / 8)) < 1e-9);
        QCOMPARE(m_notices, QStringList{S::wheelWon(QStringLiteral("Tier 1 sub"))});
        // The reload after the spin runs over the network, so the requests are counted once
        // everything has finished. Two status and two winners calls are the first load and this
        // one; the single spin shows that the second tap was ignored.
        QTRY_VERIFY(settled(*model));
        QCOMPARE(calls(QStringLiteral("spin")).size(), 1);
        QCOMPARE(calls(QStringLiteral("status")).size(), 2);
        QCOMPARE(calls(QStringLiteral("winners")).size(), 2);
    }

    // The disc draws one segment per prize: the spin aims by the same count, whatever count the
    // service sends beside them, so the pointer stops on the prize won.
    void aimsAtTheSegmentsDrawn()
    {
        // Eight prizes beside a count of 6. Aiming by 6 would stop at 2π − 5·π/3 − π/6 = π/6,
        // which on a disc of eight is another prize's segment, so the two counts give different
        // angles and the test can tell them apart.
        serve(QStringLiteral("status"), status(8, {{"segment_count", 6}}));
        serve(QStringLiteral("spin"), QJsonObject{{"success", true}, {"prize_index", 5}, {"prize_label", "Prize number 5"}});
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->segments(), 8);
        QCOMPARE(model->labels().size(), 8);
        model->spin();
        QTRY_VERIFY(model->spinning());
        // spinning() is true from the tap on, before any timer exists. Advancing the clock then
        // would move time past nothing and the turn would still wait its full length, so the test
        // waits for the timer first.
        QTRY_COMPARE(m_clock.pending(), 1);
        m_clock.advance(WheelScreenModel::spinDuration);
        // The middle of segment 5 of 8 under the pointer: 2π − 5·π/4 − π/8.
        QVERIFY(std::abs(rest(model->angle()) - 5 * pi / 8) < 1e-9);
    }

    // The pointer and the notice never disagree: where the service's index and label name different
    // prizes the wheel stops under the prize named in words, and where no segment shows that prize
    // it stays where it is; either way the notice says the service's prize.
    void thePointerStopsUnderThePrizeNamed_data()
    {
        // The name of a recorded reply, not its content; the test loads it under "wheel".
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("segment"); // -1: no turn
        QTest::addColumn<QString>("prize");
        QTest::newRow("index and label agree") << "spin" << 6 << "1000 Zelo";
        QTest::newRow("the label on another segment") << "spin-label-disagrees" << 0 << "50 Zelo";
        QTest::newRow("a prize the wheel does not show") << "spin-unknown-prize" << -1 << "75 Zelo";
        QTest::newRow("no index: the label's segment") << "spin-no-index" << 0 << "50 Zelo";
    }

    void thePointerStopsUnderThePrizeNamed()
    {
        QFETCH(QString, spin);
        QFETCH(int, segment);
        QFETCH(QString, prize);
        serve(QStringLiteral("status"), ScriptedReply::recorded("wheel", "status"));
        serve(QStringLiteral("spin"), ScriptedReply::recorded("wheel", spin));
        auto model = loadedPage();
        QVERIFY(model);
        QSignalSpy turns(model.get(), &WheelScreenModel::spinStarted);
        model->spin();
        // Without a turn there is no signal to wait for and no timer to run out: the spin ends as
        // soon as the answer has been handled.
        if (segment >= 0) {
            QTRY_COMPARE(turns.size(), 1);
            m_clock.advance(WheelScreenModel::spinDuration);
        }
        QTRY_VERIFY(!model->spinning());
        QCOMPARE(turns.size(), segment >= 0 ? 1 : 0);
        // restingAngle() has no whole turns in it, so the turns are taken off the model's angle
        // before comparing. Segment 6 of 8, for example, rests at 2π − 12π/8 − π/8 = 3π/8.
        if (segment >= 0)
            QVERIFY(std::abs(rest(model->angle()) - WheelRules::restingAngle(segment, 8)) < 1e-9);
        else
            QCOMPARE(model->angle(), 0.0);
        // Checked in both cases: the notice names the service's prize even when the wheel could
        // not show it.
        QCOMPARE(m_notices, QStringList{S::wheelWon(prize)});
    }

    // Opened after today's spin, the wheel stands where that spin stopped (the segment of today's
    // prize), not at rest beside "You won: …".
    void reopenedAfterTheSpinStandsOnThePrize_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("won");
        // Here the angle comes from the status answer alone; no spin is made in this test, so the
        // model has to find the prize's segment itself and stand on it without whole turns.
        QTest::newRow("spun today") << "status-spun" << WheelRules::restingAngle(6, 8) << S::wheelWon("1000 Zelo");
        QTest::newRow("a sub prize waiting") << "status-pending-sub" << WheelRules::restingAngle(5, 8) << S::wheelWon("Tier 3 sub");
        QTest::newRow("not spun yet") << "status" << 0.0 << "";
    }

    void reopenedAfterTheSpinStandsOnThePrize()
    {
        // This local name hides the status() helper for the rest of the function; it holds the
        // name of a recorded reply.
        QFETCH(QString, status);
        QFETCH(double, angle);
        QFETCH(QString, won);
        serve(QStringLiteral("status"), ScriptedReply::recorded("wheel", status));
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(std::abs(model->angle() - angle) < 1e-9);
        QCOMPARE(model->wonText(), won);
        // Loading again does not turn it.
        runSync(model->load());
        QVERIFY(std::abs(model->angle() - angle) < 1e-9);
    }

    // The service said the spin went, but not which segment (or one the wheel lacks): the wheel does
    // not pretend to stop on one; what it said is told, and the wheel loads again.
    void unknownPrizeDoesNotTurn_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("notices");
        // The wheel here is the default one from init(), with labels such as "Prize number 0". "50
        // Zelo" and "x" are on no segment, so the label cannot stand in for the bad index.
        QTest::newRow("no index") << QJsonObject{{"success", true}, {"prize_label", "50 Zelo"}} << QStringList{S::wheelWon("50 Zelo")};
        // Without a label there is no prize to name, so no notice is expected, not even an empty
        // one.
        QTest::newRow("no index, no label") << QJsonObject{{"success", true}} << QStringList{};
        QTest::newRow("index past the segments") << QJsonObject{{"success", true}, {"prize_index", 12}, {"prize_label", "x"}}
                                                 << QStringList{S::wheelWon("x")};
        QTest::newRow("negative index") << QJsonObject{{"success", true}, {"prize_index", -1}} << QStringList{};
    }

    void unknownPrizeDoesNotTurn()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, notices);
        serve(QStringLiteral("spin"), reply);
        auto model = loadedPage();
        QVERIFY(model);
        QSignalSpy turns(model.get(), &WheelScreenModel::spinStarted);
        model->spin();
        QTRY_VERIFY(!model->spinning());
        QVERIFY(turns.isEmpty());
        QCOMPARE(model->angle(), 0.0);
        QCOMPARE(m_notices, notices);
        // The spin counts as made even though nothing turned, so the status is asked a second
        // time. That is the difference from a failed spin, which leaves it at one.
        QTRY_COMPARE(calls(QStringLiteral("status")).size(), 2);
    }

    // A refused or failed spin wins nothing: the failure is said, the wheel stays, the button is
    // enabled again and today's wheel is not asked again.
    void failedSpinWinsNothing_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        // The refusals are expected in the service's own words; the replies that carry no usable
        // message fall back to "Spin failed".
        QTest::newRow("refused") << ScriptedReply::recorded("wheel", "spin-already") << "You already spun today";
        QTest::newRow("locked") << ScriptedReply::recorded("wheel", "spin-locked") << "Keep watching to unlock the spin";
        // A prize in the reply is not enough: without success it is a failure, and "Ultra" must
        // not be announced.
        QTest::newRow("index without success") << ScriptedReply::json({{"prize_index", 1}, {"prize_label", "Ultra"}}) << "Spin failed";
        QTest::newRow("not JSON") << ScriptedReply::text("<html>", 200, "text/html") << "Spin failed";
        QTest::newRow("server down") << ScriptedReply::recorded("wheel", "spin-server-error") << zvErrorOfServerDown();
    }

    void failedSpinWinsNothing()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        serve(QStringLiteral("spin"), reply);
        auto model = loadedPage();
        QVERIFY(model);
        QSignalSpy turns(model.get(), &WheelScreenModel::spinStarted);
        model->spin();
        QTRY_VERIFY(!model->spinning());
        QVERIFY(turns.isEmpty());
        QCOMPARE(model->angle(), 0.0);
        QCOMPARE(m_notices, QStringList{notice});
        // The status loaded earlier still says can_spin, so once the failed request is over the
        // viewer can try again.
        QVERIFY(model->spinEnabled());
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);
    }

    void claim()
    {
        // The extra keys replace can_spin and add a sub prize that was won today but not yet
        // claimed, which is the state in which a claim makes sense.
        serve(QStringLiteral("status"), status(8, {{"can_spin", false}, {"spun_today", true}, {"pending_sub", true}, {"prize_label", "Tier 1 sub"}}));
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->pendingSub());
        QCOMPARE(model->spinButtonText(), S::alreadySpun());
        QCOMPARE(model->wonText(), S::wheelWon(QStringLiteral("Tier 1 sub")));

        // Nothing to claim for.
        for (const QString &blank : {QString(), QStringLiteral("   ")}) {
            // An empty name and one of blanks alone are treated alike: no request goes out and no
            // notice appears.
            model->setStreamerUsername(blank);
            model->claim();
        }
        QVERIFY(calls(QStringLiteral("claim_sub")).isEmpty());
        QVERIFY(m_notices.isEmpty());

        // One claim per tap: busy until the service answered.
        serve(QStringLiteral("claim_sub"), ScriptedReply::held(ScriptedReply::json({{"success", true}})));
        // Names are written with "@" in the app: the service knows them without it.
        model->setStreamerUsername(QStringLiteral(" @sara "));
        // Made before the claim, so the moment the service holds the reply cannot slip by unseen.
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        model->claim();
        QVERIFY(model->claiming());
        // From here the request has arrived and its answer is withheld. The second claim() falls
        // inside that gap, and the count of one shows that it was dropped.
        QVERIFY(held.wait());
        model->claim();
        QCOMPARE(calls(QStringLiteral("claim_sub")).size(), 1);
        QCOMPARE(calls(QStringLiteral("claim_sub"))[0].json().value("streamer_username").toString(), QStringLiteral("sara"));
        // Changed before the answer is let go: the claim's success makes the model load the wheel
        // again, and that load must find the prize no longer pending.
        serve(QStringLiteral("status"), status(8, {{"can_spin", false}, {"spun_today", true}, {"prize_label", "Tier 1 sub"}}));
        QVERIFY(m_fx->site().release());
        QTRY_VERIFY(!model->claiming());
        QCOMPARE(m_notices, QStringList{S::wheelClaimed()});
        QTRY_VERIFY(!model->pendingSub());
        // Trimming and dropping the "@" apply to what is sent. The text in the field stays as the
        // user typed it.
        QCOMPARE(model->streamerUsername(), QStringLiteral(" @sara "));
    }

    void failedClaimSaysWhy_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << ScriptedReply::recorded("wheel", "claim_sub-not-found") << "Streamer not found";
        QTest::newRow("nothing to claim") << ScriptedReply::recorded("wheel", "claim_sub-nothing") << "No sub prize to claim";
        QTest::newRow("not JSON") << ScriptedReply::recorded("wheel", "claim_sub-not-json") << "Claim failed";
    }

    void failedClaimSaysWhy()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        // No prize_label here: pending_sub alone is enough to allow a claim.
        serve(QStringLiteral("status"), status(8, {{"can_spin", false}, {"spun_today", true}, {"pending_sub", true}}));
        serve(QStringLiteral("claim_sub"), reply);
        auto model = loadedPage();
        QVERIFY(model);
        model->setStreamerUsername(QStringLiteral("nobody"));
        model->claim();
        QTRY_VERIFY(!model->claiming());
        QCOMPARE(m_notices, QStringList{notice});
        // A failed claim must not use up the prize. It stays pending, and the single status call
        // shows that the wheel was not loaded again.
        QVERIFY(model->pendingSub());
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);
    }

    void winners()
    {
        QJsonArray forty;
        // Two entries are odd on purpose: number 1 has no name and number 2 has a time that does
        // not read as a date.
        for (int i = 0; i < 40; ++i)
            forty.append(QJsonObject{{"user", i == 1 ? QString() : QStringLiteral("user%1").arg(i)},
                                     {"prize_label", "50 Zelo"},
                                     {"created_at", i == 2 ? QStringLiteral("a while ago") : QStringLiteral("2025-03-07 09:05:00")}});
        serve(QStringLiteral("winners"), QJsonObject{{"success", true}, {"winners", forty}});
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->winners().size(), 40);
        // Read through the property, as the screen does, and not through the C++ getter: the
        // getter keeps all 40, the property gives the first 30 as maps with texts ready to show.
        const QVariantList shown = model->property("winners").toList();
        QCOMPARE(shown.size(), 30);
        QCOMPARE(shown[0].toMap().value("time").toString(), QStringLiteral("3/7 09:05"));
        // A missing name becomes "?", and a time that cannot be read is shown as the service wrote
        // it, so no row is left blank or dropped.
        QCOMPARE(shown[1].toMap().value("name").toString(), QStringLiteral("?"));
        QCOMPARE(shown[2].toMap().value("time").toString(), QStringLiteral("a while ago"));

        // The newest choice wins: the day's list arriving after the week's is dropped.
        serve(QStringLiteral("winners"), ScriptedReply::held(ScriptedReply::json({{"success", true}, {"winners", QJsonArray{QJsonObject{{"user", "day"}}}}})));
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        // The task is kept so that the test can later wait for exactly this load to finish.
        QCoro::Task<> dayLoad = model->loadWinners(QStringLiteral("day"));
        QVERIFY(held.wait());
        // Set after the day's request was held, so that request keeps its own answer and the
        // week's gets this one.
        serve(QStringLiteral("winners"), QJsonObject{{"success", true}, {"winners", QJsonArray{QJsonObject{{"user", "week"}}}}});
        model->loadWinners(QStringLiteral("week"));
        // The period changes with the call, before any answer arrives.
        QCOMPARE(model->period(), QStringLiteral("week"));
        // Loading ends with the week's answer although the day's is still outstanding: an outdated
        // request does not keep the page busy.
        QTRY_VERIFY(!model->winnersLoading());
        QVERIFY(m_fx->site().release());
        // Waits until the late answer has been handled. Checking straight after the release could
        // pass before the day's list had a chance to overwrite the week's.
        runSync(std::move(dayLoad));
        QVERIFY(!model->winnersLoading());
        QCOMPARE(model->winners().size(), 1);
        QCOMPARE(model->winners()[0].user, QStringLiteral("week"));
        QCOMPARE(calls(QStringLiteral("winners")).last().queryValue(QStringLiteral("period")), QStringLiteral("week"));

        // A failed list shows nobody, without a word.
        serve(QStringLiteral("winners"), ScriptedReply::text("oops", 502));
        model->loadWinners(QStringLiteral("month"));
        QTRY_VERIFY(!model->winnersLoading());
        // The week's entry must be gone too: keeping it would show last choice's winners under
        // "month".
        QVERIFY(model->winners().isEmpty());
        QVERIFY(m_notices.isEmpty());
    }

private:
    // The text the app itself shows when the service is down. Taking it from S keeps the
    // expectation in step with the wording, unlike the refusals, which are compared with the
    // service's own sentences.
    static QString zvErrorOfServerDown() { return S::serverUnavailable(); }
};

// Creates the application object and runs the slots. The waits in the tests turn its event loop,
// which is how the scripted answers reach the model.
QTEST_MAIN(TestWheelScreen)
#include "tst_wheelscreen.moc"
