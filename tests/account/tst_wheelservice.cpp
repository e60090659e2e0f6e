/*
 * Runs the wheel service against a scripted site and checks both directions: what it makes of a
 * reply, and which requests it sends. A test registers a reply for the wheel path, runs an
 * operation to completion with runSync, then compares the parsed values or the raised error and,
 * in several tests, the requests the site recorded. Tables in the _data functions feed the test of
 * the same name through columns matched by name. The fixture and the auth service are rebuilt
 * around each test, so tokens count from t1 again and no recorded request carries over.
 */
#include "account/wheel/wheelservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The wheel's operations share this path and are told apart by their action, so a reply registered
// for a method here answers each action sent with that method.
const QString wheelPath = QStringLiteral("/api/wheel.php");

// The content type says JSON even when the body is a page or plain text, so rows such as "<html>"
// test how the body itself is read.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// Text that does not parse gives an empty object, so a typing error in a row shows up as missing
// fields and not as a parse failure.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Returns a bare array, to be spliced into a larger body. The labels run from "Prize 0" to "Prize
// 7" and must stay in step with the list that statusReading_data() builds.
QByteArray eightPrizes()
{
    QJsonArray prizes;
    for (int i = 0; i < 8; ++i)
        prizes.append(QJsonObject{{"index", i}, {"key", QStringLiteral("p%1").arg(i)}, {"label", QStringLiteral("Prize %1").arg(i)}});
    return QJsonDocument(prizes).toJson(QJsonDocument::Compact);
}

} // namespace

class TestWheelService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it is declared after the fixture: members are destroyed in
    // reverse order and this one goes first.
    std::unique_ptr<AuthService> m_auth;

    // Makes a new service for each call, so whatever carries over between calls, such as the token
    // held, lives outside it. The temporary lasts to the end of the full expression, which keeps
    // it alive while runSync() waits for the call.
    WheelService service() { return WheelService(m_fx->client(), *m_auth); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(wheelPath, action); }

    // Turns a refusal into its text so that a table can hold it. An exception of another type
    // passes through and fails the test, and a call that raises nothing gives a text that no row
    // expects.
    template<typename F>
    QString failureText(F &&call)
    {
        try {
            call();
        } catch (const ApiException &e) {
            return e.error();
        }
        return QStringLiteral("(nothing raised)");
    }

private Q_SLOTS:
    // Runs before each row of a table, not once per test function. The later rows rely on
    // freshTokenPerBootstrap() handing out t1, t2 and so on, one for each bootstrap.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
    }

    // Releases the auth service before the fixture whose client it was given.
    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // A row is a reply body followed by the status expected from it. A missing required_seconds
    // reads as 3600, which is why most rows expect that number without sending it.
    void statusReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("segments");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<qint64>("required");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("canSpin");
        QTest::addColumn<std::optional<QString>>("prizeLabel");
        const QByteArray eight = eightPrizes();
        QStringList eightLabels;
        for (int i = 0; i < 8; ++i)
            eightLabels << QStringLiteral("Prize %1").arg(i);
        using O = std::optional<QString>;
        // Without a count the segments are the prizes read, 8. Progress is 900 / 3600 = 0.25.
        QTest::newRow("eight prizes, no count")
            << (R"({"success":true,"watch_seconds":900,"prizes":)" + eight + "}") << qint64(8) << eightLabels << qint64(3600) << 0.25 << false << O();
        // A count in the reply wins over the length of the list, and the list is not cut to fit
        // it: 6 segments, still 8 labels.
        QTest::newRow("count 6 beside eight prizes")
            << (R"({"success":true,"segment_count":6,"prizes":)" + eight + "}") << qint64(6) << eightLabels << qint64(3600) << 0.0 << false << O();
        // With 0 seconds required there is nothing to divide by, and progress is 1.0 by rule.
        QTest::newRow("nothing needed: full at once")
            << QByteArray(R"({"success":true,"required_seconds":0,"can_spin":true})") << qint64(0) << QStringList() << qint64(0) << 1.0 << true << O();
        // The requirement loses its fraction, 3600.9 to 3600, and 4000 / 3600 is capped at 1.0.
        QTest::newRow("more than needed")
            << QByteArray(R"({"success":true,"watch_seconds":4000,"required_seconds":3600.9})") << qint64(0) << QStringList() << qint64(3600) << 1.0 << false << O();
        // Two of the five elements are objects, and the segment count follows those two. A prize
        // without a label stays in the list with an empty one.
        QTest::newRow("non-objects skipped, no label is empty")
            << QByteArray(R"({"success":true,"prizes":[3,"x",{"index":0},{"label":"Ultra"},null]})") << qint64(2)
            << QStringList{QString(), QStringLiteral("Ultra")} << qint64(3600) << 0.0 << false << O();
        // An object in place of the list reads as no prizes and raises nothing, unlike a wrong
        // kind inside a prize or in a number field.
        QTest::newRow("prizes not a list") << QByteArray(R"({"success":true,"prizes":{"label":"x"}})") << qint64(0) << QStringList() << qint64(3600) << 0.0 << false << O();
        // Only a JSON true lets the user spin; neither the number here nor the text in the next
        // row is converted.
        QTest::newRow("can_spin 1 is not true") << QByteArray(R"({"success":true,"can_spin":1})") << qint64(0) << QStringList() << qint64(3600) << 0.0 << false << O();
        QTest::newRow("can_spin text true is not true") << QByteArray(R"({"success":true,"can_spin":"true"})") << qint64(0) << QStringList() << qint64(3600) << 0.0 << false << O();
        // The one row with a prize_label: the optional is filled here and has no value in the
        // others, so "no prize today" stays distinct from an empty label.
        QTest::newRow("today's prize") << QByteArray(R"({"success":true,"spun_today":true,"prize_label":"50 Zelo","prize_index":3,"prize_key":"z"})")
                                       << qint64(0) << QStringList() << qint64(3600) << 0.0 << false << O(QStringLiteral("50 Zelo"));
    }

    void statusReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, segments);
        QFETCH(QStringList, labels);
        QFETCH(qint64, required);
        QFETCH(double, progress);
        QFETCH(bool, canSpin);
        QFETCH(std::optional<QString>, prizeLabel);
        // Registered before the call, since runSync() does not return until the reply has been
        // read.
        m_fx->site().on("GET", wheelPath, jsonText(body));
        const WheelStatus status = runSync(service().fetchStatus());
        QCOMPARE(status.segmentCount, segments);
        QStringList got;
        for (const WheelPrize &p : status.prizes)
            got << p.label;
        QCOMPARE(got, labels);
        QCOMPARE(status.requiredSeconds, required);
        QCOMPARE(status.watchProgress(), progress);
        QCOMPARE(status.canSpin, canSpin);
        QCOMPARE(status.prizeLabel, prizeLabel);

        // Reading the status is a single GET that names the site as its origin and carries no
        // token.
        const QList<RecordedRequest> sent = calls(QStringLiteral("status"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent[0].header("Referer"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
        QVERIFY(sent[0].header("X-CSRF-Token").isEmpty());
    }

    // A value of the wrong kind fails the whole reply, also where the wheel does not use it.
    void wrongKindsFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("numeric label") << QByteArray(R"({"success":true,"prizes":[{"label":5}]})");
        // Digits in a text are not converted for the wheel, so "8" is an error and does not count
        // as 8.
        QTest::newRow("text segment count") << QByteArray(R"({"success":true,"segment_count":"8"})");
        QTest::newRow("text watch seconds") << QByteArray(R"({"success":true,"watch_seconds":"60"})");
        QTest::newRow("numeric prize key") << QByteArray(R"({"success":true,"prize_key":7})");
    }

    // The type error reaches the caller as it is, not wrapped as an ApiException, so code that
    // catches refusals alone will not catch it.
    void wrongKindsFailTheRead()
    {
        QFETCH(QByteArray, body);
        m_fx->site().on("GET", wheelPath, jsonText(body));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().fetchStatus()));
    }

    // The index is an optional so that "unknown" can be told from segment 0.
    void spinReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("index");
        QTest::addColumn<QString>("label");
        using O = std::optional<qint64>;
        QTest::newRow("index and label") << QByteArray(R"({"success":true,"prize_index":2,"prize_label":"Tier 1 sub","prize_key":"t1","needs_streamer":true})") << O(2) << "Tier 1 sub";
        // Truncated, not rounded: 5.9 is segment 5. A missing label reads as an empty text.
        QTest::newRow("fraction truncated") << QByteArray(R"({"success":true,"prize_index":5.9})") << O(5) << "";
        // Not segment 0: a prize the service did not name is no prize of the wheel's.
        QTest::newRow("no index is unknown") << QByteArray(R"({"success":true,"prize_label":"50 Zelo"})") << O() << "50 Zelo";
        // A null is treated like a missing key and is not a type error.
        QTest::newRow("null index is unknown") << QByteArray(R"({"success":true,"prize_index":null})") << O() << "";
    }

    void spinReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, index);
        QFETCH(QString, label);
        m_fx->site().on("POST", wheelPath, jsonText(body));
        // An empty streamer name does not stop the spin; the request goes out and its reply is
        // read.
        const WheelSpinResult result = runSync(service().spin(QString()));
        QCOMPARE(result.prizeIndex, index);
        QCOMPARE(result.prizeLabel, label);
    }

    void winnerReading_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<std::optional<QString>>("avatar");
        QTest::addColumn<QString>("user");
        using O = std::optional<QString>;
        // The table is filled before init() has made the fixture, so the site's address is not yet
        // known. The test swaps this mark for the real one.
        const QString site = QStringLiteral("@SITE");
        // A bare file name is placed under the avatar folder of the site. Both the name and the
        // user are trimmed first.
        QTest::newRow("relative avatar") << QByteArray(R"({"user":" mina ","avatar":" m.png "})") << O(site + "/uploads/avatars/m.png") << "mina";
        QTest::newRow("full address kept") << QByteArray("{\"user\":\"a\",\"avatar\":\"https:"
                                                         "//cdn.example/a.png\"}")
                                           << O("https://cdn.example/a.png") << "a";
        QTest::newRow("avatar_url first") << QByteArray(R"({"user":"a","avatar_url":"b.png","avatar":"c.png"})") << O(site + "/uploads/avatars/b.png") << "a";
        // A key that is present decides, even when blank: avatar is not tried after it, and the
        // result is no avatar at all.
        QTest::newRow("blank avatar_url means none") << QByteArray(R"({"user":"a","avatar_url":"  ","avatar":"c.png"})") << O() << "a";
        QTest::newRow("neither") << QByteArray(R"({"prize_label":"x"})") << O() << "";
    }

    void winnerReading()
    {
        QFETCH(QByteArray, row);
        QFETCH(std::optional<QString>, avatar);
        QFETCH(QString, user);
        if (avatar)
            avatar->replace(QStringLiteral("@SITE"), m_fx->siteUrl());
        // Given the row alone, so the site address in front of a relative avatar comes from state
        // outside the argument.
        const WheelWinner winner = WheelWinner::fromJson(object(row));
        QCOMPARE(winner.avatarUrl, avatar);
        QCOMPARE(winner.user, user);
    }

    void winnersList()
    {
        // The stray 4 is dropped, which leaves two winners, and the label loses its outer spaces.
        m_fx->site().on("GET", wheelPath, jsonText(R"({"success":true,"period":"day","winners":[{"user":"a","prize_label":" 50 Zelo ","created_at":"2025-03-07 09:05:00","prize_key":"z"},4,{"user":"b"}]})"));
        const WheelWinnersPayload payload = runSync(service().fetchWinners(QStringLiteral("year")));
        QCOMPARE(payload.winners.size(), 2);
        QCOMPARE(payload.winners[0].prizeLabel, QStringLiteral("50 Zelo"));
        QCOMPARE(payload.winners[0].createdAt, QStringLiteral("2025-03-07 09:05:00"));
        // Only the three periods go out; anything else asks for the day.
        QCOMPARE(calls(QStringLiteral("winners")).value(0).queryValue(QStringLiteral("period")), QStringLiteral("day"));
        // The log keeps growing within a test, so this request is number 1. value() gives a
        // default request when there is none, and the comparison then fails without a crash.
        runSync(service().fetchWinners(QStringLiteral("month")));
        QCOMPARE(calls(QStringLiteral("winners")).value(1).queryValue(QStringLiteral("period")), QStringLiteral("month"));

        // Takes the place of the reply registered above for the same method and path. A text where
        // the list belongs reads as no winners.
        m_fx->site().on("GET", wheelPath, jsonText(R"({"success":true,"winners":"none"})"));
        QVERIFY(runSync(service().fetchWinners(QStringLiteral("week"))).winners.isEmpty());
    }

    // The expected text is the reply's own error where it has one, otherwise the fixed text of the
    // operation. A 4xx status is still a refusal with its text, not a network error.
    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status: false without error") << "status" << 200 << QByteArray(R"({"success":false})") << "Wheel status failed";
        QTest::newRow("status: signed out") << "status" << 401 << QByteArray(R"({"success":false,"error":"Sign in"})") << "Sign in";
        QTest::newRow("winners: not JSON") << "winners" << 200 << QByteArray("<html>") << "Winners failed";
        // Success has to be a JSON true. The number 1 is refused even though a prize index stands
        // beside it.
        QTest::newRow("spin: success 1 is no success") << "spin" << 200 << QByteArray(R"({"success":1,"prize_index":1})") << "Spin failed";
        QTest::newRow("spin: already spun") << "spin" << 403 << QByteArray(R"({"success":false,"error":"You already spun today"})") << "You already spun today";
        QTest::newRow("claim: not JSON") << "claim" << 200 << QByteArray("OK") << "Claim failed";
        QTest::newRow("claim: the service's error") << "claim" << 404 << QByteArray(R"({"success":false,"error":"Streamer not found"})") << "Streamer not found";
        // A null error counts as no error text, so the fallback is used.
        QTest::newRow("claim: no success at all") << "claim" << 200 << QByteArray(R"({"error":null})") << "Claim failed";
    }

    void refusals()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The star matches both the GET reads and the POST writes, so one reply fits whichever
        // operation the row names.
        m_fx->site().on("*", wheelPath, jsonText(body, status));
        // An operation name that is not one of the three compared here runs the claim, so a
        // misspelt row would test that instead.
        const QString text = failureText([&] {
            if (operation == QLatin1String("status"))
                runSync(service().fetchStatus());
            else if (operation == QLatin1String("winners"))
                runSync(service().fetchWinners(QStringLiteral("day")));
            else if (operation == QLatin1String("spin"))
                runSync(service().spin(QStringLiteral("sara")));
            else
                runSync(service().claimSub(QStringLiteral("sara")));
        });
        QCOMPARE(text, expected);
        // A refusal that does not blame the token is sent once.
        QCOMPARE(m_fx->site().requestsTo(wheelPath).size(), 1);
    }

    void serverFailuresPropagate()
    {
        // The body claims success, yet a 502 is raised for the read and the write alike: the
        // status outranks the body.
        m_fx->site().on("*", wheelPath, jsonText(R"({"success":true})", 502));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().fetchStatus()));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().claimSub(QStringLiteral("x"))));
        // No token, no write.
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}));
        // The wheel would now accept the spin, so the missing token is all that can stop it. The
        // claim above already obtained a token, and the spin does not fall back on it.
        m_fx->site().on("*", wheelPath, jsonText(R"({"success":true,"prize_index":1})"));
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().spin(QStringLiteral("x"))));
        QVERIFY(calls(QStringLiteral("spin")).isEmpty());
    }

    // The spin and the claim each take a fresh token; the watch tick takes the one held. Bodies are
    // JSON with their keys in order and the token in both fields and the header.
    void writesAndTheirTokens()
    {
        // One reply serves all three writes. Their order matters for the tokens: the spin gets t1,
        // the claim gets t2, and the tick reuses t2.
        m_fx->site().on("POST", wheelPath, jsonText(R"({"success":true,"prize_index":1})"));
        runSync(service().spin(QStringLiteral(" sara ")));
        runSync(service().claimSub(QStringLiteral("sara")));
        runSync(service().watchTick(37));

        const RecordedRequest spin = calls(QStringLiteral("spin")).value(0);
        // Compared byte for byte, so the key order is fixed too. The spaces around the name are
        // sent as typed.
        QCOMPARE(spin.body, QByteArray(R"({"streamer_username":" sara ","csrf_token":"t1","zelvane_csrf":"t1"})"));
        QCOMPARE(spin.header("X-CSRF-Token"), QByteArray("t1"));
        QVERIFY(spin.header("Content-Type").startsWith("application/json"));
        QCOMPARE(spin.header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(spin.header("Accept"), QByteArray("application/json"));
        const RecordedRequest claim = calls(QStringLiteral("claim_sub")).value(0);
        QCOMPARE(claim.body, QByteArray(R"({"streamer_username":"sara","csrf_token":"t2","zelvane_csrf":"t2"})"));
        QCOMPARE(claim.header("X-CSRF-Token"), QByteArray("t2"));
        const RecordedRequest tick = calls(QStringLiteral("watch_tick")).value(0);
        QCOMPARE(tick.body, QByteArray(R"({"seconds":37,"csrf_token":"t2","zelvane_csrf":"t2"})"));
        QCOMPARE(tick.header("X-CSRF-Token"), QByteArray("t2"));
        // Three writes but two bootstraps, which shows that the tick asked for no token of its
        // own.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 2);
    }

    // Replies that would count as a failure for the other operations: a refusal, a page and an
    // empty body.
    void watchTickReadsNoReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"error":"Too many"})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("empty 204") << 204 << QByteArray();
    }

    void watchTickReadsNoReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_fx->site().on("POST", wheelPath, jsonText(body, status));
        // Has no result to compare; an exception escaping from here would fail the test.
        runSync(service().watchTick(90));
        QCOMPARE(calls(QStringLiteral("watch_tick")).size(), 1);
    }
};

// Supplies main() with an application object that needs no display. The moc output is included
// below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWheelService)
#include "tst_wheelservice.moc"
