/*
 * Drives the membership service against a scripted site and checks what it reads from replies and
 * what it sends. Each test puts replies in a table keyed by the request's action; the handler set
 * up before the test looks them up as requests arrive, and the recorded requests are then counted
 * and inspected. Reading a status or a plan from JSON is tested directly, without a request.
 * Results are flattened to one line or a list of texts, so a data row can state the whole expected
 * reading. Replies have to be served before the service call that needs them.
 */
#include "account/membership/membershipservice.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets a reply be a test data column and be fetched from it. It stands outside the unnamed
// namespace because the macro specializes a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Both the handler and the count of calls use this path. If the two differed, checks that no
// request was made would pass without proving anything.
const QString membershipPath = QStringLiteral("/api/site-membership.php");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// Text that is not a JSON object gives an empty object, so a mistyped row reads as a reply with no
// keys.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps the order of the status's plans, so a comparison also checks how they were sorted.
QStringList slugsOf(const SiteMembershipStatus &status)
{
    QStringList slugs;
    for (const SitePlanInfo &plan : status.plans)
        slugs << plan.slug;
    return slugs;
}

// A status as one line: "plan/days: slug, slug".
QString line(const SiteMembershipStatus &status)
{
    // With no plans the line still ends in a colon and a space, as in "none/0: ", and expected
    // texts have to include that space.
    return QStringLiteral("%1/%2: %3").arg(status.plan).arg(status.daysLeft).arg(slugsOf(status).join(QStringLiteral(", ")));
}

} // namespace

class TestMembershipService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;

    // A new service for each call, so nothing kept inside one carries over to the next. The
    // temporary lives until the end of the full expression, which covers the whole runSync around
    // it.
    MembershipService service() { return MembershipService(m_fx->client(), *m_auth); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(membershipPath, action); }
    void serve(const QString &action, ScriptedReply reply)
    {
        // Replaces an earlier reply for the same action, which lets one test go from a failing
        // reply to a readable one.
        m_replies.insert(action, std::move(reply));
    }
    QHash<QString, ScriptedReply> m_replies;

private Q_SLOTS:
    // Runs before every test function and every data row, so the request counts start from zero
    // each time.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_replies.clear();
        // The table is read when a request arrives, so replies can be served after this point. An
        // action with no reply gets a 404 without success, not an empty answer.
        m_fx->site().on("*", membershipPath, [this](const RecordedRequest &r) {
            return m_replies.value(r.queryValue(QStringLiteral("action")), ScriptedReply::json({{"success", false}}, 404));
        });
    }

    void cleanup()
    {
        // The auth service was built on the fixture's client, so it goes before the fixture.
        m_auth.reset();
        m_fx.reset();
    }

    // The plans in either form the service sends, lowest level first; the plan and its days from
    // whichever key the reply uses.
    void statusReading_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("read");
        // The plan without a level counts as 0 and so comes before plus at 1 and ultra at 2.
        QTest::newRow("list, by level") << QByteArray(R"({"plans":[{"slug":"ultra","level":2},{"slug":"plus","level":1},{"slug":"free"}]})")
                                        << "none/0: free, plus, ultra";
        // Going by the keys a and b would put ultra first; the expected order shows that the level
        // decides.
        QTest::newRow("object keyed by slug") << QByteArray(R"({"plans":{"a":{"slug":"ultra","level":2},"b":{"slug":"plus","level":1}}})")
                                              << "none/0: plus, ultra";
        // Sorting by slug on a tie would give x, y; equal levels have to stay as sent.
        QTest::newRow("equal levels keep their order") << QByteArray(R"({"plans":[{"slug":"y","level":1},{"slug":"x","level":1}]})")
                                                       << "none/0: y, x";
        QTest::newRow("non-objects dropped") << QByteArray(R"({"plans":[1,"plus",null,[],{"slug":"plus"}]})") << "none/0: plus";
        QTest::newRow("plans neither list nor object") << QByteArray(R"({"plans":"plus"})") << "none/0: ";
        QTest::newRow("active_plan before plan") << QByteArray(R"({"active_plan":"ultra","plan":"plus","days_remaining":9})") << "ultra/9: ";
        QTest::newRow("plan when active_plan is no text") << QByteArray(R"({"active_plan":7,"plan":"plus","days_left":3})") << "plus/3: ";
        // The days are still read when the plan is blank: 4 stays beside "none".
        QTest::newRow("a blank plan is none") << QByteArray(R"({"active_plan":" ","days_remaining":4})") << "none/4: ";
        // 12.9 becomes 12, not 13: the fraction is cut off, not rounded.
        QTest::newRow("days truncated") << QByteArray(R"({"plan":"plus","days_remaining":12.9})") << "plus/12: ";
        QTest::newRow("days_left when days_remaining is no number") << QByteArray(R"({"plan":"plus","days_remaining":"7","days_left":2})")
                                                                    << "plus/2: ";
    }

    void statusReading()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, read);
        QCOMPARE(line(SiteMembershipStatus::fromJson(parsed(reply))), read);
    }

    void planReading_data()
    {
        QTest::addColumn<QByteArray>("plan");
        // slug, name, nameFa, price, vat, gateway, bonus, level, ultra, shown price, shown names in English and Persian
        QTest::addColumn<QStringList>("fields");
        // The price 99000.7 is cut to 99000, and the shown price is the gateway's 109000 rather
        // than the list price.
        QTest::newRow("every field") << QByteArray(R"({"slug":"plus","name":"Plus","name_fa":"پلاس","price_toman":99000.7,"vat_toman":107910,"gateway_toman":109000,"zelo_bonus":500,"level":1})")
                                     << QStringList{"plus", "Plus", "پلاس", "99000", "107910", "109000", "500", "1", "0", "109000", "Plus", "پلاس"};
        QTest::newRow("nothing given") << QByteArray("{}") << QStringList{"", "", "", "0", "0", "0", "0", "0", "0", "0", "", ""};
        // Numbers sent as text are not converted: "1000" and "2" both read as 0, which leaves a
        // shown price of 0. The missing Persian name is filled from the other name.
        QTest::newRow("no Persian name, texts for numbers")
            << QByteArray(R"({"slug":"Ultra","name":"Ultra","price_toman":"1000","gateway_toman":0,"level":"2"})")
            << QStringList{"Ultra", "Ultra", "Ultra", "0", "0", "0", "0", "0", "1", "0", "Ultra", "Ultra"};
        // A gateway amount of 0.5 is cut to 0 and so counts as absent, and the shown price falls
        // back to 250000.
        QTest::newRow("ultra in capitals, price without gateway")
            << QByteArray(R"({"slug":"ULTRA","price_toman":250000,"gateway_toman":0.5})")
            << QStringList{"ULTRA", "", "", "250000", "0", "0", "0", "0", "1", "250000", "", ""};
        // The fallback is not the same both ways: the plain name stays empty, and only the name
        // shown in English borrows the Persian one.
        QTest::newRow("a Persian name alone") << QByteArray(R"({"slug":"plus","name_fa":"پلاس"})")
                                              << QStringList{"plus", "", "پلاس", "0", "0", "0", "0", "0", "0", "0", "پلاس", "پلاس"};
        // The whole slug has to match, whatever its letter case; beginning with "ultra" is not
        // enough.
        QTest::newRow("not quite ultra") << QByteArray(R"({"slug":"ultra2"})") << QStringList{"ultra2", "", "", "0", "0", "0", "0", "0", "0", "0", "", ""};
    }

    void planReading()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QStringList, fields);
        const SitePlanInfo p = SitePlanInfo::fromJson(parsed(plan));
        // The order has to match the column's. The ultra flag goes through a number, so it reads
        // as "1" or "0".
        const QStringList read{p.slug, p.name, p.nameFa, QString::number(p.priceToman), QString::number(p.vatToman),
                               QString::number(p.gatewayToman), QString::number(p.zeloBonus), QString::number(p.level),
                               QString::number(p.isUltra()), QString::number(p.shownPrice()), p.shownName(false), p.shownName(true)};
        QCOMPARE(read, fields);
    }

    // Signed out only the plans are asked for, with the site's headers.
    void signedOutAsksForThePlansAlone()
    {
        serve(QStringLiteral("plans"), jsonText(R"({"plans":[{"slug":"plus","level":1}]})"));
        // A status naming plus is ready to be served, so a wrongly made status request would be
        // answered and then caught by the count below.
        serve(QStringLiteral("status"), jsonText(R"({"success":true,"active_plan":"plus","plans":[]})"));
        QCOMPARE(line(runSync(service().fetchPlans(false))), QStringLiteral("none/0: plus"));
        QVERIFY(calls(QStringLiteral("status")).isEmpty());
        const QList<RecordedRequest> plans = calls(QStringLiteral("plans"));
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans[0].method, QByteArray("GET"));
        QVERIFY(!plans[0].header("Origin").isEmpty());
        QVERIFY(!plans[0].header("Referer").isEmpty());
        QCOMPARE(plans[0].header("Accept"), QByteArray("application/json"));
    }

    // Signed in: a successful status with plans is the answer; without plans, or anything but a
    // success, the plans are asked for on their own, and a status that was read keeps its plan.
    void signedInStatus_data()
    {
        QTest::addColumn<ScriptedReply>("status");
        QTest::addColumn<bool>("plansAsked");
        QTest::addColumn<QString>("read");
        // The slug "s" appears only in status replies, so the line read tells which reply the
        // plans came from.
        QTest::newRow("success with plans") << jsonText(R"({"success":true,"active_plan":"plus","days_remaining":5,"plans":[{"slug":"s"}]})")
                                            << false << "plus/5: s";
        QTest::newRow("success without plans") << jsonText(R"({"success":true,"active_plan":"plus","days_remaining":5})")
                                               << true << "plus/5: plus, ultra";
        QTest::newRow("success with an empty list") << jsonText(R"({"success":true,"plan":"ultra","days_left":1,"plans":[]})")
                                                    << true << "ultra/1: plus, ultra";
        // Without a success flag the reply is dropped whole: neither its plus nor its "s" reaches
        // the result.
        QTest::newRow("no success") << jsonText(R"({"active_plan":"plus","plans":[{"slug":"s"}]})") << true << "none/0: plus, ultra";
        QTest::newRow("signed out after all") << jsonText(R"({"success":false,"error":"Sign in"})", 401) << true << "none/0: plus, ultra";
        // A failing status does not reach the caller as an exception, unlike a failing plans
        // request.
        QTest::newRow("server error") << ScriptedReply::text("down", 502) << true << "none/0: plus, ultra";
        QTest::newRow("not JSON") << ScriptedReply::text("<html>", 200, "text/html") << true << "none/0: plus, ultra";
    }

    void signedInStatus()
    {
        QFETCH(ScriptedReply, status);
        QFETCH(bool, plansAsked);
        QFETCH(QString, read);
        serve(QStringLiteral("status"), status);
        serve(QStringLiteral("plans"), jsonText(R"({"success":true,"plans":{"ultra":{"slug":"ultra","level":2},"plus":{"slug":"plus","level":1}}})"));
        QCOMPARE(line(runSync(service().fetchPlans(true))), read);
        // One status request even where it failed: it is not tried again.
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);
        QCOMPARE(calls(QStringLiteral("plans")).size(), plansAsked ? 1 : 0);
    }

    // The plans request failing is the caller's to show; a reply that is no object is no plans.
    void plansFailure()
    {
        serve(QStringLiteral("plans"), ScriptedReply::text("down", 503));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().fetchPlans(false)));
        serve(QStringLiteral("plans"), jsonText("[1,2]"));
        QCOMPARE(line(runSync(service().fetchPlans(false))), QStringLiteral("none/0: "));
    }

    // A purchase asks with a fresh token, in the body and the header, for the plan by its slug.
    void buySendsThePlan()
    {
        // The address has a space on each side, and the result below is expected without them.
        serve(QStringLiteral("buy"), ScriptedReply::json({{"success", true}, {"payment_url", " https://pay.example/o/1 "}}));
        const PaymentRequestResult result = runSync(service().buy(QStringLiteral("ultra")));
        QCOMPARE(result.next(), PaymentRequestResult::Next::Pay);
        QCOMPARE(result.paymentUrl, std::optional<QString>(QStringLiteral("https://pay.example/o/1")));
        const QList<RecordedRequest> buys = calls(QStringLiteral("buy"));
        QCOMPARE(buys.size(), 1);
        QCOMPARE(buys[0].method, QByteArray("POST"));
        const QJsonObject body = buys[0].json();
        // The four keys are plan, return_path and the token under two names; any further key in
        // the body fails here.
        QCOMPARE(body.keys().size(), 4);
        QCOMPARE(body.value("plan").toString(), QStringLiteral("ultra"));
        QCOMPARE(body.value("return_path").toString(), QStringLiteral("/zelo-membership"));
        QVERIFY(!body.value("csrf_token").toString().isEmpty());
        QCOMPARE(body.value("zelvane_csrf"), body.value("csrf_token"));
        QCOMPARE(QString::fromUtf8(buys[0].header("X-CSRF-Token")), body.value("csrf_token").toString());
        // One purchase asks for one bootstrap.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 1);
    }

    // Anything but a success is a failure, with the service's words or the purchase's own.
    void refusedPurchase_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with a reason") << jsonText(R"({"success":false,"error":"Plan unavailable"})", 409) << "Plan unavailable";
        QTest::newRow("refused without one") << jsonText(R"({"success":false})") << "Membership purchase failed";
        // A payment address does not make up for a missing success flag.
        QTest::newRow("no success at all") << ScriptedReply::json({{"payment_url", "https://pay.example/o/1"}}) << "Membership purchase failed";
        QTest::newRow("not JSON") << ScriptedReply::text("<html>", 200, "text/html") << "Membership purchase failed";
    }

    void refusedPurchase()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        serve(QStringLiteral("buy"), reply);
        try {
            runSync(service().buy(QStringLiteral("plus")));
            // Without this a purchase that returned normally would still pass, since the count
            // below would also be 1.
            QFAIL("a refused purchase went through");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), error);
        }
        // A refused purchase is sent once and not repeated.
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
    }
};

// The tests need an event loop for their requests but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestMembershipService)
#include "tst_membershipservice.moc"
