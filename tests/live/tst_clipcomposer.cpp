/*
 * Drives the making of a live clip from the viewer's request to the form the server receives. The
 * model tests check limits and title fallbacks on their own. The flow tests build a LiveClipFlow
 * on lambdas that read the test object's members, so a test sets those members, gives the flow a
 * screen and then starts it. The flow then asks for sign-in, reports that no clip is possible, or
 * emits composerRequested, which the test answers with submit or dismiss. Outcomes are read from
 * signal spies and from the requests the scripted site recorded.
 */
#include "discovery/clips/clipsservice.h"
#include "live/ui/clipcomposermodel.h"
#include "live/ui/liveclipflow.h"
#include "live/ui/livescreenmodel.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// A streamId of 0 stands for "not known" in these tests: the flow then has to look further for an
// id.
StreamPreview preview(const QString &title, qint64 streamId)
{
    return StreamPreview({.username = QStringLiteral("mina"), .title = title, .category = QStringLiteral("Live"), .isLive = true, .isZelvane = true, .streamId = streamId});
}

// Reads one value from a form-encoded body. FullyDecoded turns %20 back into a space, but
// QUrlQuery leaves a "+" as it is. A missing key gives an empty string, so comparing it with real
// text fails.
QString field(const RecordedRequest &r, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

class TestClipComposer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // The signedIn lambda reads this at call time, so a test may change it after deps() was
    // called.
    bool m_signedIn = true;
    // Not reset by init(): a test whose flow gets as far as fetching the details assigns it first.
    StreamDetail m_detail;
    qint64 m_resolved = 0;
    // Counts lookups, so a test can tell that the id was asked for and not taken from a preview.
    int m_resolveCalls = 0;

    // The lambdas hold `this` and a plain pointer to the fixture's client. A flow built on them
    // must therefore be gone before cleanup() drops the fixture, which holds because the flows are
    // locals of the test functions.
    LiveClipFlow::Dependencies deps()
    {
        LiveClipFlow::Dependencies d;
        d.signedIn = [this] { return m_signedIn; };
        d.fetchStream = [this](QString) -> QCoro::Task<StreamDetail> { co_return m_detail; };
        d.resolveStreamId = [this](QString) -> QCoro::Task<qint64> {
            ++m_resolveCalls;
            co_return m_resolved;
        };
        ApiClient *client = &m_fx->client();
        d.clips = [client] { return std::make_shared<ClipsService>(*client, std::make_shared<AuthService>(*client)); };
        return d;
    }

    // The caller owns the screen and passes the flow a plain pointer. Declaring the screen before
    // the flow makes the flow go first at the end of a test.
    std::unique_ptr<LiveScreenModel> screenFor(const StreamPreview &opening)
    {
        // Never completed: the screen does not boot, so it holds no details of its own.
        auto screen = std::make_unique<LiveScreenModel>(LiveScreenModel::Dependencies{});
        screen->setOpeningPreview(opening);
        return screen;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every data row, so requests
    // recorded for one row cannot be counted in the next.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_fx->site().on("GET", "/browse", ScriptedReply::text("<script>window.app = { csrfToken: \"s1\" };</script>", 200, "text/html"));
        m_signedIn = true;
        m_resolved = 0;
        m_resolveCalls = 0;
    }
    void cleanup() { m_fx.reset(); }

    // Offsets are seconds behind the live edge, so "back" adds 5 and "forward" takes 5 away, kept
    // within 0 to 180. From 0, back gives 5; from 180, back would give 185 and stays at 180.
    void bounds_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("step");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("position");
        QTest::newRow("-5s at 180 keeps 180") << 180.0 << "back" << 180.0 << "180s ago";
        QTest::newRow("+5s at 0 keeps the edge") << 0.0 << "forward" << 0.0 << "Live edge";
        QTest::newRow("-5s from the edge") << 0.0 << "back" << 5.0 << "5s ago";
        QTest::newRow("+5s near the edge") << 5.0 << "forward" << 0.0 << "Live edge";
    }
    void bounds()
    {
        QFETCH(double, offset);
        QFETCH(QString, step);
        QFETCH(double, after);
        QFETCH(QString, position);
        ClipComposerModel composer;
        composer.setOffset(offset);
        step == QLatin1String("back") ? composer.back5() : composer.forward5();
        QCOMPARE(composer.offset(), after);
        QCOMPARE(composer.positionText(), position);
        // Durations are held between 15 and 60 seconds: 90 becomes 60, and 3 becomes 15.
        composer.setDuration(90);
        QCOMPARE(composer.duration(), 60.0);
        composer.setDuration(3);
        QCOMPARE(composer.durationText(), QStringLiteral("15s"));
    }

    // The typed title wins once trimmed. If nothing is left of it, the stream title plus " clip"
    // is sent, and a blank stream title gives plain "Live clip".
    void titles_data()
    {
        QTest::addColumn<QString>("streamTitle");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("untouched") << "Live Stream"
                                   << "Live Stream clip"
                                   << "Live Stream clip";
        QTest::newRow("cleared") << "Live Stream"
                                 << ""
                                 << "Live Stream clip";
        QTest::newRow("blanks") << "Live Stream"
                                << "   "
                                << "Live Stream clip";
        QTest::newRow("no stream title") << "  "
                                         << ""
                                         << "Live clip";
        QTest::newRow("typed, trimmed") << "x"
                                        << "  Best bit "
                                        << "Best bit";
    }
    void titles()
    {
        QFETCH(QString, streamTitle);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ClipComposerModel composer;
        composer.setStreamTitle(streamTitle);
        const ClipComposerModel::Result r = composer.result(typed);
        QCOMPARE(r.title, sent);
        // Nobody touched the controls, so these are the defaults: 45 seconds ending at the live
        // edge.
        QCOMPARE(r.duration, 45);
        QCOMPARE(r.endOffset, 0);
    }

    void signedOutOpensSignIn()
    {
        m_signedIn = false;
        auto screen = screenFor(preview("On air", 77));
        LiveClipFlow flow(deps());
        flow.setScreen(screen.get());
        QSignalSpy login(&flow, &LiveClipFlow::loginRequired);
        QSignalSpy composer(&flow, &LiveClipFlow::composerRequested);
        runSync(flow.start());
        QCOMPARE(login.size(), 1);
        QCOMPARE(composer.size(), 0);
    }

    void noStreamIdShowsNoSheet()
    {
        // Preview, details and resolver all give 0, so the flow runs out of places to find an id.
        // The single resolver call shows that it did ask.
        m_detail = StreamDetail(preview("On air", 0), std::nullopt, true, {});
        m_resolved = 0;
        auto screen = screenFor(preview("Live", 0));
        LiveClipFlow flow(deps());
        flow.setScreen(screen.get());
        QSignalSpy snack(&flow, &LiveClipFlow::snackBar);
        QSignalSpy composer(&flow, &LiveClipFlow::composerRequested);
        runSync(flow.start());
        QCOMPARE(m_resolveCalls, 1);
        QCOMPARE(composer.size(), 0);
        QCOMPARE(snack.first().at(0).toString(), QStringLiteral("Clip is not available right now."));
        QCOMPARE(snack.first().at(1).toInt(), 4000);
    }

    void queuesTheChosenSpan_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        // Both rows end in a notice: a success shows the returned clip id, and a refusal shows the
        // server's own error text, here sent with status 429.
        QTest::newRow("queued") << ScriptedReply::json({{"success", true}, {"clip_id", 57}}) << "Clip queued #57";
        QTest::newRow("refused") << ScriptedReply::json({{"success", false}, {"error", "Too many clips"}}, 429) << "Too many clips";
    }
    void queuesTheChosenSpan()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        m_fx->site().on("POST", "/api/clips.php", reply);
        // The screen says "Live" and the details say "On air", so the title the composer receives
        // shows which one was used. Both carry id 0, which leaves 91 from the resolver as the id
        // to send.
        m_detail = StreamDetail(preview("On air", 0), std::nullopt, true, {});
        m_resolved = 91;
        auto screen = screenFor(preview("Live", 0));
        LiveClipFlow flow(deps());
        flow.setScreen(screen.get());
        QSignalSpy snack(&flow, &LiveClipFlow::snackBar);
        QString asked;
        // The slot runs inside the emission, so submit() is called before composerRequested
        // returns to the flow.
        connect(&flow, &LiveClipFlow::composerRequested, this, [&](const QString &title) {
            asked = title;
            flow.submit(30, 15, QStringLiteral("On air clip"));
        });
        flow.clip();
        // clip() is not awaited here, so the event loop has to turn until the notice arrives.
        QTRY_COMPARE(snack.size(), 1);
        QCOMPARE(asked, QStringLiteral("On air"));
        QCOMPARE(snack.first().first().toString(), notice);
        const RecordedRequest sent = m_fx->callsTo("/api/clips.php", "create").first();
        QCOMPARE(field(sent, "stream_id"), QStringLiteral("91"));
        QCOMPARE(field(sent, "duration"), QStringLiteral("30"));
        QCOMPARE(field(sent, "end_offset"), QStringLiteral("15"));
        QCOMPARE(field(sent, "title"), QStringLiteral("On air clip"));
    }

    void dismissedOrClosedSendsNothing()
    {
        m_fx->site().on("POST", "/api/clips.php", ScriptedReply::held(ScriptedReply::json({{"success", true}, {"clip_id", 3}})));
        auto screen = screenFor(preview("Live", 0));
        // Id 5 in the details makes the stream clippable, so the missing request comes from the
        // dismissal and not from a missing id.
        m_detail = StreamDetail(preview("On air", 5), std::nullopt, true, {});
        auto flow = std::make_unique<LiveClipFlow>(deps());
        flow->setScreen(screen.get());
        connect(flow.get(), &LiveClipFlow::composerRequested, flow.get(), &LiveClipFlow::dismiss);
        runSync(flow->start());
        QCOMPARE(m_fx->callsTo("/api/clips.php", "create").size(), 0);

        // The screen goes while the request runs: no notice.
        flow->disconnect(flow.get());
        // The dismiss connection had to be cut first, or this second opening would be dismissed as
        // well as submitted.
        connect(flow.get(), &LiveClipFlow::composerRequested, flow.get(), [&] { flow->submit(45, 0, "t"); });
        QSignalSpy snack(flow.get(), &LiveClipFlow::snackBar);
        flow->clip();
        // Wait until the site holds the request before the screen goes; otherwise the flow might
        // be stopped before sending and the late answer would not be tested.
        QTRY_COMPARE(m_fx->site().heldRequests().size(), 1);
        screen.reset();
        m_fx->site().release();
        QTRY_COMPARE(m_fx->site().heldRequests().size(), 0);
        QCOMPARE(snack.size(), 0);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestClipComposer)
#include "tst_clipcomposer.moc"
