/*
 * Tests ActivityService against a fake site: what it sends, how it reads the replies and which
 * failure it raises. init() builds a fixture and an AuthService for each test; serve() sets the
 * answers of the three reads and can hold them back, and waitForHeld() and release() then let a
 * test choose the order in which they arrive. outcome() turns a finished call into one line, so
 * that success and the three kinds of failure can stand in data rows. The last tests feed single
 * rows and odd lists to the readers.
 */
#include "account/wallet/activityservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");
const QString subsPath = QStringLiteral("/api/subscriptions.php");

// Takes the body as raw text rather than a JSON object, so a test can send one that is malformed,
// is a bare list or has an odd value, still labelled as JSON.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

const QByteArray balanceBody = R"({"success":true,"balance":1500,"lifetime_spent":730.6})";
// The 7 is no object and is skipped, which leaves two transactions; the "x" among the
// subscriptions goes the same way.
const QByteArray transactionsBody =
    R"({"success":true,"transactions":[{"type":"purchase","amount":1000},7,{"type":"cheer","amount":-250,"related_username":"sara"}]})";
const QByteArray subsBody =
    R"({"success":true,"subscriptions":[{"streamer_name":"Sara","streamer_username":"sara","tier":2,"months":3},"x",{"streamer_name":"Reza"}]})";

// How a call ended, as one line: "ok", "ApiException: <text> [<status>]", "TypeError: <key>" or
// "NetworkError".
template<typename T>
QString outcome(QCoro::Task<T> task)
{
    // Runs the task to its end. An exception of another type is not caught here and so fails the
    // test rather than becoming a line of text.
    try {
        runSync(std::move(task));
        return QStringLiteral("ok");
    } catch (const ApiException &e) {
        QString line = QStringLiteral("ApiException: ") + e.error();
        // The status is optional and printed when there is one: "Login required" with 401 gives
        // `ApiException: Login required [401]`, while a refusal inside a 200 reply ends after the
        // text.
        if (e.status())
            line += QStringLiteral(" [%1]").arg(*e.status());
        return line;
    } catch (const JsonReader::TypeError &e) {
        return QStringLiteral("TypeError: ") + e.key();
    } catch (const NetworkError &) {
        return QStringLiteral("NetworkError");
    }
}

} // namespace

class TestActivityService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;

    ActivityService service() { return ActivityService(m_fx->client(), *m_auth); }

    // The three reads' answers; `hold` keeps each back until the test releases it.
    void serve(const ScriptedReply &balance, const ScriptedReply &transactions, const ScriptedReply &subs, bool hold = false)
    {
        const auto held = [hold](const ScriptedReply &reply) { return hold ? ScriptedReply::held(reply) : reply; };
        // Balance and transactions share a path; the method tells them apart, POST for the balance
        // and GET for the list.
        m_fx->site().on("POST", zeloPath, held(balance));
        m_fx->site().on("GET", zeloPath, held(transactions));
        m_fx->site().on("GET", subsPath, held(subs));
    }

    // Releases the held reply of one read ("balance", "transactions" or "subs") and waits until the
    // client has taken it in.
    void release(const QString &read)
    {
        const QByteArray method = read == QLatin1String("balance") ? "POST" : "GET";
        const QString path = read == QLatin1String("subs") ? subsPath : zeloPath;
        const QList<RecordedRequest> held = m_fx->site().heldRequests();
        // The walk runs from the end to the start and keeps overwriting `index`, so the match
        // nearest the front wins; -1 means that there is none.
        qsizetype index = -1;
        for (qsizetype i = held.size() - 1; i >= 0; --i) {
            if (held[i].method == method && held[i].path == path)
                index = i;
        }
        // A failed check leaves this helper, not the test that called it, and is recorded as a
        // failure; it also keeps -1 from reaching the site's release().
        QVERIFY2(index >= 0, qPrintable(read));
        // The spy exists before the release, so that the finish cannot be missed. Waiting for it
        // fixes the order of arrival: the client has one reply before the next is let go.
        QSignalSpy finished(m_fx->client().network(), &QNetworkAccessManager::finished);
        QVERIFY(m_fx->site().release(index));
        QVERIFY(finished.wait());
    }

    void waitForHeld(int count)
    {
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        // The count is checked before each wait, so replies already held cost no waiting and
        // further ones are awaited one at a time.
        while (m_fx->site().heldRequests().size() < count)
            QVERIFY(held.wait());
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        // The first token is `t1`, which the header and body checks below count on.
        m_fx->freshTokenPerBootstrap();
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // The three reads are under way together, and the page gets all three.
    void fetchAllReadsTheThreeTogether()
    {
        serve(jsonText(balanceBody), jsonText(transactionsBody), jsonText(subsBody), true);
        auto all = service().fetchAll();
        // Reads made one after the other would stop at the first held reply, and the third would
        // not come: three held at once proves that they overlap.
        waitForHeld(3);
        // Released in the reverse of the order in serve(), while the payload must still have each
        // result in its place.
        release(QStringLiteral("subs"));
        release(QStringLiteral("transactions"));
        release(QStringLiteral("balance"));
        const ActivityPayload payload = runSync(std::move(all));

        QCOMPARE(payload.balance.balance, qint64(1500));
        QCOMPARE(payload.balance.lifetimeSpent, qint64(730));
        QCOMPARE(payload.transactions.size(), 2);
        QCOMPARE(payload.transactions[0].type, QStringLiteral("purchase"));
        QCOMPARE(payload.transactions[1].amount, qint64(-250));
        QCOMPARE(payload.transactions[1].relatedName(), QStringLiteral("@sara"));
        QCOMPARE(payload.subscriptions.size(), 2);
        QCOMPARE(payload.subscriptions[0].streamerUsername, QStringLiteral("sara"));
        QCOMPARE(payload.subscriptions[0].tier, qint64(2));
        QCOMPARE(payload.subscriptions[1].streamerName, QStringLiteral("Reza"));

        const QList<RecordedRequest> balance = m_fx->callsTo(zeloPath, QStringLiteral("balance"));
        QCOMPARE(balance.size(), 1);
        QCOMPARE(balance[0].method, QByteArray("POST"));
        QCOMPARE(balance[0].body, QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1"})"));
        QCOMPARE(balance[0].header("X-CSRF-Token"), QByteArray("t1"));
        // value(0) gives an empty request when none was recorded, so a missing read fails the
        // comparisons instead of reading past the list.
        const QList<RecordedRequest> reads{m_fx->callsTo(zeloPath, QStringLiteral("transactions")).value(0),
                                           m_fx->callsTo(subsPath, QStringLiteral("my_subs")).value(0)};
        for (const RecordedRequest &r : reads) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("Origin"), m_fx->siteUrl().toUtf8());
            QCOMPARE(r.header("Referer"), m_fx->siteUrl().toUtf8());
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            QVERIFY(r.header("X-CSRF-Token").isEmpty());
        }
        QCOMPARE(m_fx->site().requests().size(), 4); // the token's bootstrap and the three
    }

    // Any of the three failing fails the page; the other two were asked all the same.
    void oneFailingFailsTheWhole_data()
    {
        QTest::addColumn<ScriptedReply>("balance");
        QTest::addColumn<ScriptedReply>("transactions");
        QTest::addColumn<ScriptedReply>("subs");
        QTest::addColumn<QString>("outcome");
        const ScriptedReply b = jsonText(balanceBody), t = jsonText(transactionsBody), s = jsonText(subsBody);
        // A reply's own error text is passed on; where there is none, as in the next row, the
        // message names the read: `Balance failed`.
        QTest::newRow("balance: signed out") << jsonText(R"({"error":"Login required"})", 401) << t << s << "ApiException: Login required [401]";
        QTest::newRow("balance: refused") << jsonText(R"({"success":false})") << t << s << "ApiException: Balance failed";
        QTest::newRow("balance: none given") << jsonText(R"({"success":true,"lifetime_spent":5})") << t << s << "ApiException: Balance failed";
        // Numbers sent as text are not converted: "5" raises a TypeError that carries the key.
        QTest::newRow("balance: lifetime spent a text") << jsonText(R"({"success":true,"balance":1,"lifetime_spent":"5"})") << t << s << "TypeError: lifetime_spent";
        // A 502 is a network failure even though its body is valid JSON, while the 401 in the next
        // row is an answer from the service.
        QTest::newRow("transactions: 502") << b << jsonText("{}", 502) << s << "NetworkError";
        QTest::newRow("transactions: signed out") << b << jsonText(R"({"success":false,"error":"Login required"})", 401) << s << "ApiException: Login required [401]";
        QTest::newRow("transactions: an amount as text") << b << jsonText(R"({"transactions":[{"amount":"50"}]})") << s << "TypeError: amount";
        QTest::newRow("subscriptions: refused") << b << t << jsonText(R"({"success":false})") << "ApiException: Subscriptions failed";
        QTest::newRow("subscriptions: a tier as text") << b << t << jsonText(R"({"subscriptions":[{"tier":"2"}]})") << "TypeError: tier";
    }

    void oneFailingFailsTheWhole()
    {
        QFETCH(ScriptedReply, balance);
        QFETCH(ScriptedReply, transactions);
        QFETCH(ScriptedReply, subs);
        QFETCH(QString, outcome);
        serve(balance, transactions, subs);
        // `::` reaches the helper function, since QFETCH has declared a local variable of the same
        // name.
        QCOMPARE(::outcome(service().fetchAll()), outcome);
        QCOMPARE(m_fx->callsTo(zeloPath, QStringLiteral("balance")).size(), 1);
        QCOMPARE(m_fx->callsTo(zeloPath, QStringLiteral("transactions")).size(), 1);
        QCOMPARE(m_fx->callsTo(subsPath, QStringLiteral("my_subs")).size(), 1);
    }

    // Two failing: the one that failed first is raised, whichever read it is.
    void theFirstFailureIsRaised_data()
    {
        QTest::addColumn<QStringList>("order"); // the reads answered, in turn
        QTest::addColumn<QString>("outcome");
        // The subscriptions fail with 502 and the balance with 401, so the outcome shows which
        // failure was kept.
        QTest::newRow("subscriptions first") << QStringList{"subs", "transactions", "balance"} << "NetworkError";
        QTest::newRow("balance first") << QStringList{"balance", "transactions", "subs"} << "ApiException: Login required [401]";
        // The transactions succeed first here; then the subscriptions fail before the balance
        // does, and their failure is raised.
        QTest::newRow("subscriptions first, balance between") << QStringList{"transactions", "subs", "balance"} << "NetworkError";
    }

    void theFirstFailureIsRaised()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, outcome);
        serve(jsonText(R"({"error":"Login required"})", 401), jsonText(transactionsBody), jsonText("{}", 502), true);
        auto all = service().fetchAll();
        waitForHeld(3);
        for (const QString &read : order)
            release(read);
        // Both failures have arrived before the result is asked for, so the task itself must have
        // kept the first.
        QCOMPARE(::outcome(std::move(all)), outcome);
    }

    void transactionReading_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("amount");
        // Optional, so that a row can tell a message left out from one that is empty.
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<QString>>("createdAt");
        QTest::addColumn<QString>("relatedName");
        using O = std::optional<QString>;
        // Type, message and display name are trimmed; the display name then wins over `sara`.
        QTest::newRow("everything")
            << QByteArray(R"({'type':' cheer ','amount':-250,'message':'  gg  ','created_at':'2025-03-07 09:05:00','related_username':'sara','related_display_name':' Sara K '})")
            << "cheer" << qint64(-250) << O("gg") << O("2025-03-07 09:05:00") << "Sara K";
        QTest::newRow("nothing") << QByteArray("{}") << "" << qint64(0) << O() << O() << "";
        QTest::newRow("nulls") << QByteArray(R"({'type':null,'amount':null,'message':null,'created_at':null,'related_username':null})")
                               << "" << qint64(0) << O() << O() << "";
        QTest::newRow("amount truncated") << QByteArray(R"({'amount':49.9})") << "" << qint64(49) << O() << O() << "";
        // Truncation goes toward 0: -2.5 becomes -2, where rounding down would give -3.
        QTest::newRow("a negative fraction toward 0") << QByteArray(R"({'amount':-2.5})") << "" << qint64(-2) << O() << O() << "";
        // The date is kept as text and not parsed, so the number 1741338300 becomes its digits.
        QTest::newRow("date as written, a number too") << QByteArray(R"({'created_at':1741338300})") << "" << qint64(0) << O() << O("1741338300") << "";
        QTest::newRow("date not trimmed") << QByteArray(R"({'created_at':' 2025-03-07 '})") << "" << qint64(0) << O() << O(" 2025-03-07 ") << "";
        QTest::newRow("blank display name: the user name") << QByteArray(R"({'related_username':' sara ','related_display_name':'  '})")
                                                           << "" << qint64(0) << O() << O() << "@sara";
        QTest::newRow("blank user name alone: none") << QByteArray(R"({'related_username':'  '})") << "" << qint64(0) << O() << O() << "";
        // Three spaces trim to an empty text that is still present, unlike the missing or null
        // message above, which gives none.
        QTest::newRow("empty message kept as empty") << QByteArray(R"({'message':'   '})") << "" << qint64(0) << O("") << O() << "";
    }

    void transactionReading()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, type);
        QFETCH(qint64, amount);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<QString>, createdAt);
        QFETCH(QString, relatedName);
        const ZeloTransaction t = ZeloTransaction::fromJson(testJson(row));
        QCOMPARE(t.type, type);
        QCOMPARE(t.amount, amount);
        QCOMPARE(t.message, message);
        QCOMPARE(t.createdAt, createdAt);
        QCOMPARE(t.relatedName(), relatedName);
    }

    void subscriptionReading_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("username");
        QTest::addColumn<qint64>("tier");
        QTest::addColumn<qint64>("months");
        QTest::addColumn<std::optional<QString>>("expiresAt");
        QTest::addColumn<std::optional<QString>>("avatar"); // "@SITE" for the site's address
        using O = std::optional<QString>;
        QTest::newRow("everything") << QByteArray(R"({'streamer_name':' Sara ','streamer_username':' sara ','streamer_avatar':'s.png','tier':3,'months':12,'expires_at':'2025-06-01'})")
                                    << "Sara"
                                    << "sara" << qint64(3) << qint64(12) << O("2025-06-01") << O("@SITE/uploads/avatars/s.png");
        QTest::newRow("no tier nor months: T1, 1m") << QByteArray("{}") << ""
                                                    << "" << qint64(1) << qint64(1) << O() << O();
        QTest::newRow("fractions truncated") << QByteArray(R"({'tier':2.9,'months':1.2})") << ""
                                             << "" << qint64(2) << qint64(1) << O() << O();
        QTest::newRow("expiry as written") << QByteArray(R"({'expires_at':20250601})") << ""
                                           << "" << qint64(1) << qint64(1) << O("20250601") << O();
        // Trimmed before the comparison, so the spaces do not turn it into a file name.
        QTest::newRow("default avatar: the letter") << QByteArray(R"({'streamer_avatar':' default.png '})") << ""
                                                    << "" << qint64(1) << qint64(1) << O() << O();
        QTest::newRow("blank avatar") << QByteArray(R"({'streamer_avatar':'  '})") << ""
                                      << "" << qint64(1) << qint64(1) << O() << O();
        // The slash stays a folder separator, while the space is encoded as %20.
        QTest::newRow("avatar in a folder") << QByteArray(R"({'streamer_avatar':'u/7 a.png'})") << ""
                                            << "" << qint64(1) << qint64(1) << O() << O("@SITE/uploads/avatars/u/7%20a.png");
        QTest::newRow("full address kept") << QByteArray("{'streamer_avatar':'https:"
                                                         "//cdn.example/a.png'}")
                                           << ""
                                           << "" << qint64(1) << qint64(1) << O() << O("https://cdn.example/a.png");
        // The scheme is matched whatever its case, and QUrl writes it in lower case.
        QTest::newRow("http in capitals") << QByteArray("{'streamer_avatar':'HTTP:"
                                                        "//cdn.example/a.png'}")
                                          << ""
                                          << "" << qint64(1) << qint64(1) << O() << O("http://cdn.example/a.png");
        QTest::newRow("an address without a host: none") << QByteArray("{'streamer_avatar':'https:"
                                                                       "///a.png'}")
                                                         << ""
                                                         << "" << qint64(1) << qint64(1) << O() << O();
        // `../` would climb out of the avatars folder, so the name gives no address.
        QTest::newRow("a name out of the folder: none") << QByteArray(R"({'streamer_avatar':'../secret.png'})") << ""
                                                        << "" << qint64(1) << qint64(1) << O() << O();
        // Starting with http does not make a full address, so this one goes under the avatars
        // folder.
        QTest::newRow("a name starting with http is a name") << QByteArray(R"({'streamer_avatar':'http_cat.png'})") << ""
                                                             << "" << qint64(1) << qint64(1) << O() << O("@SITE/uploads/avatars/http_cat.png");
    }

    void subscriptionReading()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, name);
        QFETCH(QString, username);
        QFETCH(qint64, tier);
        QFETCH(qint64, months);
        QFETCH(std::optional<QString>, expiresAt);
        QFETCH(std::optional<QString>, avatar);
        const MySubscription s = MySubscription::fromJson(testJson(row));
        QCOMPARE(s.streamerName, name);
        QCOMPARE(s.streamerUsername, username);
        QCOMPARE(s.tier, tier);
        QCOMPARE(s.months, months);
        QCOMPARE(s.expiresAt, expiresAt);
        const std::optional<QUrl> url = s.avatarUrl();
        // Compared first: a mismatch ends the test here, so `url` has a value when it is read
        // below.
        QCOMPARE(url.has_value(), avatar.has_value());
        // Fully encoded, so that %20 is compared as such. The site's address is known at run time,
        // so it replaces @SITE here.
        if (avatar)
            QCOMPARE(url->toString(QUrl::FullyEncoded), QString(*avatar).replace(QStringLiteral("@SITE"), m_fx->siteUrl()));
    }

    // A list that is not there reads as an empty one; only the objects of a list count.
    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("transactions");
        QTest::addColumn<int>("subscriptions");
        // Of {}, 1, null and {} two are objects, so 2; of [] and {} one is, so 1. The body has no
        // `success` key, which is not taken as a refusal.
        QTest::newRow("lists") << QByteArray(R"({"transactions":[{},1,null,{}],"subscriptions":[[],{}]})") << 2 << 1;
        QTest::newRow("lists that are objects") << QByteArray(R"({"transactions":{"a":{}},"subscriptions":{"b":{}}})") << 0 << 0;
        QTest::newRow("no lists") << QByteArray(R"({"success":true})") << 0 << 0;
        // The list at the top level is not searched, although it holds an object that looks like a
        // transaction.
        QTest::newRow("not an object") << QByteArray(R"([{"type":"x"}])") << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << 0 << 0;
    }

    void listReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, transactions);
        QFETCH(int, subscriptions);
        m_fx->site().on("GET", zeloPath, jsonText(body));
        m_fx->site().on("GET", subsPath, jsonText(body));
        QCOMPARE(runSync(service().fetchTransactions()).size(), transactions);
        QCOMPARE(runSync(service().fetchMySubs()).size(), subscriptions);
    }
};

// No GUI is used, but the network replies need the application's event loop.
QTEST_GUILESS_MAIN(TestActivityService)
#include "tst_activityservice.moc"
