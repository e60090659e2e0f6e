/*
 * Tests SupportService against a scripted site instead of a live one. A typical test scripts a
 * reply for the support path, runs one service call to its end with runSync, then compares the
 * parsed result, the exception or the requests the fixture recorded. Reading tests for tickets and
 * messages skip the network and hand JSON straight to fromJson. The fixture and the AuthService
 * are rebuilt around each test, so scripted replies, recorded calls and the token sequence start
 * afresh.
 */
#include "care/supportservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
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

// Takes raw bytes rather than a QJsonObject, so a test can label a malformed or empty body as
// application/json too.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// Used both to script replies and to look up recorded requests, so the two stay in step.
const QString supportPath = QStringLiteral("/api/support.php");

} // namespace

// Qt Test pairs a slot with its _data slot by name and runs it once per row, with init and cleanup
// around each row. Renaming one of a pair without the other breaks the link.
class TestSupportService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client. Being declared after m_fx, it is also destroyed before it.
    std::unique_ptr<AuthService> m_auth;

    // Makes a new service on each use. Inside runSync(service().x()) the temporary lives until the
    // full expression ends, so it is still there while runSync waits.
    SupportService service() { return SupportService(m_fx->client(), *m_auth); }
    // The support calls share one path, so requests are told apart by their action.
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(supportPath, action); }

    // Runs the call and gives back the ApiException's error text. Other exception types pass
    // through and fail the test, and a call that raises nothing yields a marker text that matches
    // no expected message.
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
    // The order matters: AuthService needs the fixture's client. Tokens then come out as t1, t2,
    // t3, one per bootstrap, which writesCarryAFreshToken counts on.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
    }

    // Releases in reverse order of init, since m_auth was built from the fixture's client.
    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    void ticketReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("category");
        QTest::newRow("all given, trimmed") << QByteArray(R"({"id":12,"subject":" Badge ","status":" answered ","category":"account","created_at":"x"})")
                                            << qint64(12) << "Badge"
                                            << "answered"
                                            << "account";
        // Absent fields take defaults: status becomes "open" and category becomes "other".
        QTest::newRow("no status nor category") << QByteArray(R"({"id":3,"subject":"Hi"})") << qint64(3) << "Hi"
                                                << "open"
                                                << "other";
        // An explicit null is treated like an absent field, and a missing id reads as 0.
        QTest::newRow("nulls and no id") << QByteArray(R"({"subject":null,"status":null,"category":null})") << qint64(0) << ""
                                         << "open"
                                         << "other";
        // The fraction is cut off, not rounded: 7.9 gives 7, not 8.
        QTest::newRow("fractional id") << QByteArray(R"({"id":7.9})") << qint64(7) << ""
                                       << "open"
                                       << "other";
    }

    void ticketReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, subject);
        QFETCH(QString, status);
        QFETCH(QString, category);
        // A row whose JSON fails to parse would give an empty object here, and so show up as
        // default values rather than as a parse error.
        const SupportTicket t = SupportTicket::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(t.id, id);
        QCOMPARE(t.subject, subject);
        QCOMPARE(t.status, status);
        QCOMPARE(t.category, category);
    }

    void messageReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staff");
        QTest::newRow("message, is_staff true") << QByteArray(R"({"message":" Hello ","is_staff":true})") << "Hello" << true;
        // The number 1 counts as true, as well as the boolean.
        QTest::newRow("is_staff 1") << QByteArray(R"({"message":"x","is_staff":1})") << "x" << true;
        QTest::newRow("is_staff 0, other sender") << QByteArray(R"({"message":"x","is_staff":0,"sender":"user"})") << "x" << false;
        QTest::newRow("from staff") << QByteArray(R"({"message":"x","from":"staff"})") << "x" << true;
        QTest::newRow("sender staff") << QByteArray(R"({"message":"x","sender":"staff"})") << "x" << true;
        // A text "1" neither marks staff nor raises an error.
        QTest::newRow("is_staff text 1 does not count") << QByteArray(R"({"message":"x","is_staff":"1"})") << "x" << false;
        QTest::newRow("body when no message") << QByteArray(R"({"body":" From body "})") << "From body" << false;
        QTest::newRow("null message falls back") << QByteArray(R"({"message":null,"body":"b"})") << "b" << false;
        // Only an absent or null message falls back to body; an empty one is present and wins.
        QTest::newRow("empty message stays empty") << QByteArray(R"({"message":"","body":"b"})") << "" << false;
        QTest::newRow("neither") << QByteArray(R"({})") << "" << false;
    }

    void messageReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(bool, staff);
        const SupportThreadMessage m = SupportThreadMessage::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(m.text, text);
        QCOMPARE(m.isStaff, staff);
    }

    void myTicketsReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qint64>>("ids");
        // The entries 7 and null are dropped, and ids 2 and 1 keep the order of the reply instead
        // of being sorted.
        QTest::newRow("list in order, non-objects skipped")
            << 200 << QByteArray(R"({"tickets":[{"id":2},7,{"id":1},null]})") << QList<qint64>{2, 1};
        QTest::newRow("tickets not a list") << 200 << QByteArray(R"({"tickets":{"id":2}})") << QList<qint64>{};
        QTest::newRow("not an object") << 200 << QByteArray(R"([{"id":2}])") << QList<qint64>{};
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QList<qint64>{};
        // Neither the 403 status nor success false stops the reading; compare the 401 in
        // myTicketsFailures, which does raise.
        QTest::newRow("success false still reads the list") << 403 << QByteArray(R"({"success":false,"tickets":[{"id":4}]})") << QList<qint64>{4};
    }

    void myTicketsReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QList<qint64>, ids);
        m_fx->site().on("GET", supportPath, jsonText(body, status));
        const QList<SupportTicket> tickets = runSync(service().myTickets());
        QList<qint64> got;
        for (const SupportTicket &t : tickets)
            got << t.id;
        QCOMPARE(got, ids);
        const QList<RecordedRequest> sent = calls(QStringLiteral("my_tickets"));
        // QCOMPARE leaves the test on a mismatch, so sent[0] below is not read from an empty list.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent[0].header("Referer").startsWith(m_fx->siteUrl().toUtf8()), true);
        QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
        // Reads go out without a CSRF token; only writes carry one.
        QVERIFY(sent[0].header("X-CSRF-Token").isEmpty());
    }

    void myTicketsFailures()
    {
        // The body is a valid empty list, so the failure can only come from the 401 status.
        m_fx->site().on("GET", supportPath, jsonText(R"({"tickets":[]})", 401));
        try {
            runSync(service().myTickets());
            // Reached only if the call returned normally; QFAIL then ends the test.
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), QStringLiteral("Sign in required"));
            QCOMPARE(e.status(), std::optional<int>(401));
        }
        // A value of the wrong kind fails the whole reply.
        m_fx->site().on("GET", supportPath, jsonText(R"({"tickets":[{"id":"seven"}]})"));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().myTickets()));
        // Scripting the same method and path again has to replace the earlier reply. Unparsable
        // text under 200 gives an empty list in myTicketsReplies, but under 502 it raises
        // NetworkError.
        m_fx->site().on("GET", supportPath, jsonText("oops", 502));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().myTickets()));
    }

    void threadReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("texts");
        // A message whose text is blank after trimming is left out, so three entries give only "a"
        // and "b".
        QTest::newRow("messages") << QByteArray(R"({"messages":[{"message":"a"},{"message":"  "},{"body":"b"}]})") << QStringList{"a", "b"};
        QTest::newRow("under thread") << QByteArray(R"({"thread":[{"message":"t"}]})") << QStringList{"t"};
        QTest::newRow("messages null, thread given") << QByteArray(R"({"messages":null,"thread":[{"message":"t"}]})") << QStringList{"t"};
        // The fallback to thread depends on messages being null or absent. A value of another kind
        // blocks it, and the result is empty.
        QTest::newRow("messages not a list") << QByteArray(R"({"messages":"a","thread":[{"message":"t"}]})") << QStringList{};
        QTest::newRow("a list body") << QByteArray(R"([{"message":"a"}])") << QStringList{};
    }

    void threadReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, texts);
        // All rows are served with 404 to show that the thread is read from the body whatever that
        // status says.
        m_fx->site().on("GET", supportPath, jsonText(body, 404));
        QStringList got;
        for (const SupportThreadMessage &m : runSync(service().thread(42)))
            got << m.text;
        QCOMPARE(got, texts);
        const QList<RecordedRequest> sent = calls(QStringLiteral("thread"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].queryValue(QStringLiteral("id")), QStringLiteral("42"));
    }

    // Each write fetches a fresh token and sends it three times; the bodies are JSON.
    void writesCarryAFreshToken()
    {
        // One reply serves all three writes: success satisfies create and reply, while answer
        // feeds assistantAsk, which trims it to "Hi".
        m_fx->site().on("POST", supportPath, jsonText(R"({"success":true,"answer":"  Hi  "})"));
        runSync(service().createTicket(QStringLiteral("account"), QStringLiteral("Subject"), QStringLiteral("Body")));
        runSync(service().reply(9, QStringLiteral("More")));
        QCOMPARE(runSync(service().assistantAsk(QStringLiteral("Help?"))), std::optional<QString>(QStringLiteral("Hi")));

        const QList<RecordedRequest> created = calls(QStringLiteral("create"));
        const QList<RecordedRequest> replied = calls(QStringLiteral("reply"));
        const QList<RecordedRequest> asked = calls(QStringLiteral("assistant_ask"));
        QCOMPARE(created.size() + replied.size() + asked.size(), 3);
        const QJsonObject c = created[0].json();
        // Compares the whole object, so an extra or missing field fails as well. The token sits in
        // two body fields, and the header check below covers the third place.
        QCOMPARE(c, (QJsonObject{{"category", "account"}, {"subject", "Subject"}, {"message", "Body"}, {"csrf_token", "t1"}, {"zelvane_csrf", "t1"}}));
        QCOMPARE(created[0].header("X-CSRF-Token"), QByteArray("t1"));
        QVERIFY(created[0].header("Content-Type").startsWith("application/json"));
        const QJsonObject r = replied[0].json();
        // The ticket number is sent under both names and must be a JSON number, not the text "9".
        QVERIFY(r.value("ticket_id").isDouble() && r.value("id").isDouble());
        QCOMPARE(r.value("ticket_id").toInteger(), 9);
        QCOMPARE(r.value("id").toInteger(), 9);
        QCOMPARE(r.value("message").toString(), QStringLiteral("More"));
        // The reply was the second write, hence t2; reordering the three calls above would change
        // the expected tokens.
        QCOMPARE(r.value("csrf_token").toString(), QStringLiteral("t2"));
        QCOMPARE(replied[0].header("X-CSRF-Token"), QByteArray("t2"));
        QCOMPARE(asked[0].json().value("question").toString(), QStringLiteral("Help?"));
        QCOMPARE(asked[0].header("X-CSRF-Token"), QByteArray("t3"));
    }

    void writeRefusals_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("create: false without error") << true << 200 << QByteArray(R"({"success":false})") << "Could not create ticket";
        QTest::newRow("create: the service's error") << true << 422 << QByteArray(R"({"success":false,"error":"Subject required"})") << "Subject required";
        QTest::newRow("create: not JSON") << true << 200 << QByteArray("ok") << "Could not create ticket";
        // Success must be the boolean true; unlike is_staff, the number 1 is not accepted.
        QTest::newRow("create: success 1 is no success") << true << 200 << QByteArray(R"({"success":1})") << "Could not create ticket";
        QTest::newRow("reply: no body") << false << 403 << QByteArray("") << "Reply failed";
        // An error text is used even when the reply has no success field.
        QTest::newRow("reply: the service's error") << false << 403 << QByteArray(R"({"error":"Ticket closed"})") << "Ticket closed";
    }

    void writeRefusals()
    {
        QFETCH(bool, create);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_fx->site().on("POST", supportPath, jsonText(body, status));
        const QString text = failureText([&] {
            // The subject and body are empty on purpose: the request still goes out, and the
            // refusal comes from the scripted reply.
            if (create)
                runSync(service().createTicket(QStringLiteral("other"), QString(), QString()));
            else
                runSync(service().reply(1, QStringLiteral("x")));
        });
        QCOMPARE(text, expected);
    }

    void noTokenNoWrite()
    {
        // Overrides the token replies set up in init, so the bootstrap gives no token.
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}));
        QCOMPARE(failureText([&] { runSync(service().reply(1, QStringLiteral("x"))); }),
                 QStringLiteral("Could not obtain security token"));
        // The write must stop before the reply request is sent, not merely report the error
        // afterwards.
        QVERIFY(calls(QStringLiteral("reply")).isEmpty());
    }

    void assistantAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        // Answer is preferred, then reply, then message; null moves on to the next.
        QTest::newRow("answer first") << QByteArray(R"({"answer":"A","reply":"R","message":"M"})") << O("A");
        QTest::newRow("only reply, trimmed") << QByteArray(R"({"reply":"  R \n"})") << O("R");
        QTest::newRow("answer null, message") << QByteArray(R"({"answer":null,"message":"M"})") << O("M");
        // An empty answer is a result in its own right and differs from having none, which is an
        // empty optional.
        QTest::newRow("empty answer stays") << QByteArray(R"({"answer":"","reply":"R"})") << O("");
        QTest::newRow("nothing") << QByteArray(R"({"success":true})") << O();
        QTest::newRow("a list") << QByteArray(R"(["A"])") << O();
    }

    void assistantAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        // The 400 status does not keep the answer from being read, nor does it raise.
        m_fx->site().on("POST", supportPath, jsonText(body, 400));
        QCOMPARE(runSync(service().assistantAsk(QStringLiteral("q"))), expected);
    }

    void assistantAnswerOfTheWrongKind()
    {
        // A number is not turned into text or skipped in favour of the next field; it raises a
        // TypeError.
        m_fx->site().on("POST", supportPath, jsonText(R"({"answer":42})"));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().assistantAsk(QStringLiteral("q"))));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSupportService)
#include "tst_supportservice.moc"
