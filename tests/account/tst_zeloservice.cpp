#include "account/wallet/zeloservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QtTest>

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(CheerRequest)

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

QString shown(qint64 value) { return QString::number(value); }
QString shown(const QString &value) { return value; }
QString shown(const QJsonObject &value) { return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)); }

// A package as one line: its place in the list, what it holds, and the two prices a card shows.
QString line(const ZeloPackage &p)
{
    return QStringLiteral("#%1 %2: %3 vat %4 gateway %5 -%6% | %7 / %8")
        .arg(p.listIndex)
        .arg(p.amount)
        .arg(p.priceToman)
        .arg(p.vatToman)
        .arg(p.gatewayToman)
        .arg(p.discountPct)
        .arg(p.shownPrice())
        .arg(p.detailPrice());
}

QString shown(const QList<ZeloPackage> &packages)
{
    QStringList lines;
    for (const ZeloPackage &p : packages)
        lines << line(p);
    return lines.join(QStringLiteral("; "));
}

// How a call ended, as one line: "= <result>", "ApiException: <text> [<status>]", "TypeError: <key>"
// or "NetworkError".
template<typename T>
QString outcome(QCoro::Task<T> task)
{
    try {
        return QStringLiteral("= ") + shown(runSync(std::move(task)));
    } catch (const ApiException &e) {
        QString line = QStringLiteral("ApiException: ") + e.error();
        if (e.status())
            line += QStringLiteral(" [%1]").arg(*e.status());
        return line;
    } catch (const JsonReader::TypeError &e) {
        return QStringLiteral("TypeError: ") + e.key();
    } catch (const NetworkError &) {
        return QStringLiteral("NetworkError");
    }
}

CheerRequest cheerOf(qint64 streamId, qint64 amount, bool useMax, bool custom, const QString &message = {})
{
    CheerRequest request;
    request.streamerId = 42;
    request.streamId = streamId;
    request.amount = amount;
    request.message = message;
    request.useMax = useMax;
    request.custom = custom;
    request.requestId = QStringLiteral("c-1");
    return request;
}

} // namespace

class TestZeloService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;

    ZeloService service() { return ZeloService(m_fx->client(), *m_auth); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(zeloPath, action); }

    // The packages as the service lists them, read by the service: what a purchase starts from.
    QList<ZeloPackage> listed(const QByteArray &packages)
    {
        m_fx->site().on("GET", zeloPath, jsonText(R"({"success":true,"packages":)" + packages + "}"));
        return runSync(service().packages());
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    void packagesReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("packages");
        QTest::newRow("every price given")
            << QByteArray(R"({"success":true,"packages":[{"amount":1000,"price_toman":100000,"vat_toman":110000,"gateway_toman":112000,"discount_pct":10}]})")
            << QStringList{"#0 1000: 100000 vat 110000 gateway 112000 -10% | 112000 / 110000"};
        QTest::newRow("list price only")
            << QByteArray(R"({"success":true,"packages":[{"amount":100,"price_toman":10000}]})")
            << QStringList{"#0 100: 10000 vat 0 gateway 0 -0% | 10000 / 0"};
        QTest::newRow("gateway amount without VAT: on both lines")
            << QByteArray(R"({"success":true,"packages":[{"amount":100,"price_toman":10000,"vat_toman":0,"gateway_toman":10900}]})")
            << QStringList{"#0 100: 10000 vat 0 gateway 10900 -0% | 10900 / 10900"};
        QTest::newRow("texts of digits")
            << QByteArray(R"({"packages":[{"amount":"500","price_toman":" 45000 ","vat_toman":"49050","discount_pct":"5"}]})")
            << QStringList{"#0 500: 45000 vat 49050 gateway 0 -5% | 45000 / 49050"};
        QTest::newRow("fractions truncated")
            << QByteArray(R"({"packages":[{"amount":250.9,"price_toman":24999.99,"discount_pct":-2.5}]})")
            << QStringList{"#0 250: 24999 vat 0 gateway 0 --2% | 24999 / 0"};
        QTest::newRow("malformed values are 0")
            << QByteArray(R"({"packages":[{"amount":"12a","price_toman":"1.5e4","vat_toman":true,"gateway_toman":{"v":1},"discount_pct":null}]})")
            << QStringList{"#0 0: 0 vat 0 gateway 0 -0% | 0 / 0"};
        // Each package keeps the place the service gave it, the dropped elements counted.
        QTest::newRow("non-objects dropped, their places counted")
            << QByteArray(R"({"packages":[3,{"amount":100,"price_toman":10000},"x",null,[],{"amount":500,"price_toman":45000}]})")
            << QStringList{"#1 100: 10000 vat 0 gateway 0 -0% | 10000 / 0", "#5 500: 45000 vat 0 gateway 0 -0% | 45000 / 0"};
        QTest::newRow("packages an object") << QByteArray(R"({"success":true,"packages":{"amount":100}})") << QStringList();
        QTest::newRow("no packages") << QByteArray(R"({"success":true})") << QStringList();
        QTest::newRow("not an object") << QByteArray(R"([{"amount":100}])") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList();
    }

    void packagesReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, packages);
        m_fx->site().on("GET", zeloPath, jsonText(body));
        QStringList got;
        for (const ZeloPackage &p : runSync(service().packages()))
            got << line(p);
        QCOMPARE(got, packages);

        const QList<RecordedRequest> sent = calls(QStringLiteral("packages"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent[0].header("Referer"), m_fx->siteUrl().toUtf8());
        // Browsing needs no session.
        QVERIFY(sent[0].header("X-CSRF-Token").isEmpty());
        QVERIFY(m_fx->mobileCalls(QStringLiteral("bootstrap")).isEmpty());
    }

    // A list the service refused is a failure, not an empty shop.
    void packagesRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("success false") << 200 << QByteArray(R"({"success":false,"error":"Shop closed","packages":[]})") << "ApiException: Shop closed";
        QTest::newRow("success false, no error") << 200 << QByteArray(R"({"success":false})") << "ApiException: Packages failed";
        QTest::newRow("404 page") << 404 << QByteArray("<html>") << "ApiException: Packages failed [404]";
        QTest::newRow("502") << 502 << QByteArray(R"({"success":true,"packages":[]})") << "NetworkError";
    }

    void packagesRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_fx->site().on("GET", zeloPath, jsonText(body, status));
        QCOMPARE(::outcome(service().packages()), outcome);
    }

    // Only a readable number is a balance: a signed-out or refused reply is a failure, never 0.
    void balance_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("balance") << 200 << QByteArray(R"({"success":true,"balance":1500,"lifetime_spent":20})") << "= 1500";
        QTest::newRow("no success key") << 200 << QByteArray(R"({"balance":70})") << "= 70";
        QTest::newRow("a real 0") << 200 << QByteArray(R"({"success":true,"balance":0})") << "= 0";
        QTest::newRow("decimal truncated") << 200 << QByteArray(R"({"success":true,"balance":12.9})") << "= 12";
        QTest::newRow("zelo_balance") << 200 << QByteArray(R"({"success":true,"zelo_balance":40})") << "= 40";
        QTest::newRow("balance first") << 200 << QByteArray(R"({"success":true,"balance":5,"zelo_balance":40})") << "= 5";
        QTest::newRow("null balance: zelo_balance") << 200 << QByteArray(R"({"success":true,"balance":null,"zelo_balance":7})") << "= 7";
        QTest::newRow("beyond 2^53 kept whole") << 200 << QByteArray(R"({"success":true,"balance":9007199254740993})") << "= 9007199254740993";
        QTest::newRow("signed out") << 401 << QByteArray(R"({"error":"Login required"})") << "ApiException: Login required [401]";
        QTest::newRow("signed out, no body") << 401 << QByteArray() << "ApiException: Balance failed [401]";
        QTest::newRow("401 beside a balance") << 401 << QByteArray(R"({"balance":0})") << "ApiException: Balance failed [401]";
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"error":"Account locked","balance":0})") << "ApiException: Account locked";
        QTest::newRow("refused without error") << 200 << QByteArray(R"({"success":false})") << "ApiException: Balance failed";
        QTest::newRow("no balance at all") << 200 << QByteArray(R"({"success":true})") << "ApiException: Balance failed";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "ApiException: Balance failed";
        QTest::newRow("a list") << 200 << QByteArray("[1500]") << "ApiException: Balance failed";
        QTest::newRow("balance a text") << 200 << QByteArray(R"({"success":true,"balance":"1500"})") << "TypeError: balance";
        QTest::newRow("zelo_balance a text") << 200 << QByteArray(R"({"success":true,"zelo_balance":"40"})") << "TypeError: zelo_balance";
        QTest::newRow("balance a text beside zelo_balance") << 200 << QByteArray(R"({"balance":"x","zelo_balance":40})") << "TypeError: balance";
    }

    void balance()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_fx->site().on("POST", zeloPath, jsonText(body, status));
        QCOMPARE(::outcome(service().balance()), outcome);
        QCOMPARE(calls(QStringLiteral("balance")).size(), 1);
    }

    // A POST with the token held in both body fields and the header; no bootstrap before each read.
    void balanceRequest()
    {
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true,"balance":3})"));
        QCOMPARE(runSync(service().balance()), qint64(3));
        QCOMPARE(runSync(service().balance()), qint64(3));
        const QList<RecordedRequest> sent = calls(QStringLiteral("balance"));
        QCOMPARE(sent.size(), 2);
        for (const RecordedRequest &r : sent) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.body, QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1"})"));
            QCOMPARE(r.header("X-CSRF-Token"), QByteArray("t1"));
            QVERIFY(r.header("Content-Type").startsWith("application/json"));
            QCOMPARE(r.header("Origin"), m_fx->siteUrl().toUtf8());
            QCOMPARE(r.header("Referer"), m_fx->siteUrl().toUtf8());
        }
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 1);
    }

    // The purchase names the package's place in the list as sent, with its amount and price, so
    // the service refuses rather than charge for another package when the list changed.
    void buySendsThePackageAsListed()
    {
        const QList<ZeloPackage> packages = listed(R"([{"amount":100,"price_toman":10000},"gone",{"amount":500,"price_toman":"45000","gateway_toman":46000}])");
        QCOMPARE(packages.size(), 2);
        m_fx->site().on("POST", zeloPath, jsonText("{\"success\":true,\"payment_url\":\" https:" "//pay.example/start?id=9 \"}"));
        QCOMPARE(runSync(service().buyPackage(packages[1])), QStringLiteral("https://pay.example/start?id=9"));

        const QList<RecordedRequest> sent = calls(QStringLiteral("buy"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","package":2,"amount":500,"price_toman":45000,"return_path":"/"})"));
        QCOMPARE(sent[0].header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
    }

    void buyReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        const QByteArray pay = "https:" "//pay.example/p";
        const QByteArray alt = "https:" "//pay.example/u";
        QTest::newRow("payment_url") << 200 << ("{\"success\":true,\"payment_url\":\"" + pay + "\"}") << QString::fromLatin1("= " + pay);
        QTest::newRow("url when payment_url is absent") << 200 << ("{\"success\":true,\"url\":\"  " + alt + "\"}") << QString::fromLatin1("= " + alt);
        QTest::newRow("url when payment_url is null") << 200 << ("{\"payment_url\":null,\"url\":\"" + alt + "\"}") << QString::fromLatin1("= " + alt);
        QTest::newRow("payment_url first") << 200 << ("{\"payment_url\":\"" + pay + "\",\"url\":\"" + alt + "\"}") << QString::fromLatin1("= " + pay);
        QTest::newRow("blank payment_url: url not read") << 200 << ("{\"payment_url\":\"  \",\"url\":\"" + alt + "\"}")
                                                         << "ApiException: Payment URL missing [200]";
        QTest::newRow("empty payment_url with an error") << 200 << QByteArray(R"({"payment_url":"","error":"Gateway down"})")
                                                         << "ApiException: Gateway down [200]";
        QTest::newRow("no address") << 200 << QByteArray(R"({"success":true})") << "ApiException: Payment URL missing [200]";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "ApiException: Payment URL missing [200]";
        QTest::newRow("refused beside an address") << 200 << ("{\"success\":false,\"error\":\"Package list changed\",\"payment_url\":\"" + pay + "\"}")
                                                   << "ApiException: Package list changed [200]";
        QTest::newRow("an error status beside an address") << 409 << ("{\"payment_url\":\"" + pay + "\"}") << "ApiException: Payment URL missing [409]";
        QTest::newRow("signed out") << 401 << QByteArray(R"({"success":false,"error":"Login required"})") << "ApiException: Login required [401]";
        QTest::newRow("payment_url a number") << 200 << QByteArray(R"({"payment_url":5})") << "TypeError: payment_url";
        QTest::newRow("url a list") << 200 << QByteArray(R"({"url":["x"]})") << "TypeError: url";
        QTest::newRow("502") << 502 << ("{\"payment_url\":\"" + pay + "\"}") << "NetworkError";
    }

    void buyReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        const QList<ZeloPackage> packages = listed(R"([{"amount":100,"price_toman":10000}])");
        m_fx->site().on("POST", zeloPath, jsonText(body, status));
        QCOMPARE(::outcome(service().buyPackage(packages.value(0))), outcome);
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
    }

    // A package that came from no list has no place to name: nothing is asked for.
    void buyNeedsAListedPackage()
    {
        ZeloPackage package;
        package.amount = 100;
        package.priceToman = 10000;
        m_fx->site().on("POST", zeloPath, jsonText("{\"success\":true,\"payment_url\":\"https:" "//pay.example/p\"}"));
        QCOMPARE(outcome(service().buyPackage(package)), QStringLiteral("ApiException: Package unavailable"));
        QVERIFY(calls(QStringLiteral("buy")).isEmpty());
    }

    void cheerBodies_data()
    {
        QTest::addColumn<CheerRequest>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a preset on a stream") << cheerOf(7, 250, false, false, QStringLiteral("gg"))
                                              << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":250,"message":"gg","use_max":false,"custom":false,"request_id":"c-1"})");
        QTest::newRow("no stream: no stream_id") << cheerOf(0, 100, false, false)
                                                 << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"amount":100,"message":"","use_max":false,"custom":false,"request_id":"c-1"})");
        QTest::newRow("a negative stream: no stream_id") << cheerOf(-3, 100, false, false)
                                                         << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"amount":100,"message":"","use_max":false,"custom":false,"request_id":"c-1"})");
        QTest::newRow("Max") << cheerOf(7, 1500, true, false)
                             << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":1500,"message":"","use_max":true,"custom":false,"request_id":"c-1"})");
        QTest::newRow("typed") << cheerOf(7, 320, false, true)
                               << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":320,"message":"","use_max":false,"custom":true,"request_id":"c-1"})");
        QTest::newRow("the message as plain text on one line") << cheerOf(7, 100, false, false, QStringLiteral("  <b>gg</b>\nwp  "))
                                                               << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":100,"message":"<b>gg</b> wp","use_max":false,"custom":false,"request_id":"c-1"})");
    }

    void cheerBodies()
    {
        QFETCH(CheerRequest, request);
        QFETCH(QByteArray, body);
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true,"balance":900})"));
        QCOMPARE(outcome(service().cheer(request)), QStringLiteral(R"(= {"balance":900,"success":true})"));
        const QList<RecordedRequest> sent = calls(QStringLiteral("cheer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
        QCOMPARE(sent[0].header("X-CSRF-Token"), QByteArray("t1"));
        QVERIFY(sent[0].header("Content-Type").startsWith("application/json"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
    }

    // A cheer went through only on `success: true`; anything else is said as a failure.
    void cheerReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("success") << 200 << QByteArray(R"({"success":true,"balance":750})") << R"(= {"balance":750,"success":true})";
        QTest::newRow("success beside an error") << 200 << QByteArray(R"({"success":true,"error":"late"})") << R"(= {"error":"late","success":true})";
        QTest::newRow("success false without error") << 200 << QByteArray(R"({"success":false})") << "ApiException: Cheer failed";
        QTest::newRow("success false with error") << 200 << QByteArray(R"({"success":false,"error":"Not enough Zelo"})") << "ApiException: Not enough Zelo";
        QTest::newRow("message before error") << 200 << QByteArray(R"({"success":false,"error":"E1","message":"Slow down"})") << "ApiException: Slow down";
        QTest::newRow("blank message: the error") << 200 << QByteArray(R"({"success":false,"error":"E1","message":" "})") << "ApiException: E1";
        QTest::newRow("no success key") << 200 << QByteArray(R"({"balance":750})") << "ApiException: Cheer failed";
        QTest::newRow("success 1 is no success") << 200 << QByteArray(R"({"success":1})") << "ApiException: Cheer failed";
        QTest::newRow("success \"true\" is no success") << 200 << QByteArray(R"({"success":"true"})") << "ApiException: Cheer failed";
        QTest::newRow("non-JSON 200") << 200 << QByteArray("OK") << "ApiException: Cheer failed";
        QTest::newRow("empty 204") << 204 << QByteArray() << "ApiException: Cheer failed";
        QTest::newRow("402 with message") << 402 << QByteArray(R"({"message":"Insufficient balance"})") << "ApiException: Insufficient balance [402]";
        QTest::newRow("402 with error") << 402 << QByteArray(R"({"success":false,"error":"Insufficient"})") << "ApiException: Insufficient [402]";
        QTest::newRow("400 saying success") << 400 << QByteArray(R"({"success":true})") << "ApiException: Cheer failed [400]";
        QTest::newRow("404 page") << 404 << QByteArray("<html>") << "ApiException: Cheer failed [404]";
        QTest::newRow("502") << 502 << QByteArray(R"({"success":true})") << "NetworkError";
    }

    void cheerReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_fx->site().on("POST", zeloPath, jsonText(body, status));
        QCOMPARE(::outcome(service().cheer(cheerOf(7, 250, false, false))), outcome);
        // Never sent twice for a refusal that does not blame the token.
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);
    }

    // Nothing leaves without a whole amount in range and an id of its own.
    void cheerNotSent_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("no amount") << qint64(0) << "c-1";
        QTest::newRow("a negative amount") << qint64(-100) << "c-1";
        QTest::newRow("past the largest amount") << qint64(9007199254740992) << "c-1";
        QTest::newRow("no request id") << qint64(100) << "";
        QTest::newRow("a blank request id") << qint64(100) << "  ";
    }

    void cheerNotSent()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, requestId);
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})"));
        CheerRequest request = cheerOf(7, amount, false, false);
        request.requestId = requestId;
        QCOMPARE(outcome(service().cheer(request)), QStringLiteral("ApiException: Cheer failed"));
        QVERIFY(m_fx->site().requestsTo(zeloPath).isEmpty());
        QVERIFY(m_fx->mobileCalls(QStringLiteral("bootstrap")).isEmpty());
    }

    // The one repeat the write helper makes for a refused token is the same cheer: same request id,
    // so the service charges it once at most. Its answer is the cheer's.
    void cheerRepeatForTheTokenKeepsItsId_data()
    {
        QTest::addColumn<ScriptedReply>("repeatAnswer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("taken") << jsonText(R"({"success":true,"balance":10})") << R"(= {"balance":10,"success":true})";
        QTest::newRow("refused") << jsonText(R"({"success":false,"error":"Not enough Zelo"})", 402) << "ApiException: Not enough Zelo [402]";
    }

    void cheerRepeatForTheTokenKeepsItsId()
    {
        QFETCH(ScriptedReply, repeatAnswer);
        QFETCH(QString, outcome);
        m_fx->site().on("GET", QStringLiteral("/browse"), ScriptedReply::text("<script>csrfToken: \"s1\"</script>", 200, "text/html"));
        auto posts = std::make_shared<int>(0);
        m_fx->site().on("POST", zeloPath, [posts, repeatAnswer](const RecordedRequest &) {
            return (*posts)++ == 0 ? jsonText(R"({"success":false,"error":"Invalid CSRF token"})", 403) : repeatAnswer;
        });
        QCOMPARE(::outcome(service().cheer(cheerOf(7, 250, false, false))), outcome);
        const QList<RecordedRequest> sent = calls(QStringLiteral("cheer"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].json().value("csrf_token").toString(), QStringLiteral("t1"));
        QCOMPARE(sent[1].json().value("csrf_token").toString(), QStringLiteral("s1"));
        QCOMPARE(sent[0].json().value("request_id").toString(), QStringLiteral("c-1"));
        QCOMPARE(sent[1].json().value("request_id").toString(), QStringLiteral("c-1"));
    }

    // No token, no money write; a transport failure is a failure, and a money write is not repeated.
    void cheerFailuresOutsideTheReply()
    {
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})", 503));
        QCOMPARE(outcome(service().cheer(cheerOf(7, 250, false, false))), QStringLiteral("NetworkError"));
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);

        m_fx->site().clearLog();
        AuthService signedOutOfTokens(m_fx->client());
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}));
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})"));
        QCOMPARE(outcome(ZeloService(m_fx->client(), signedOutOfTokens).cheer(cheerOf(7, 250, false, false))),
                 QStringLiteral("ApiException: Could not obtain security token"));
        QVERIFY(calls(QStringLiteral("cheer")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZeloService)
#include "tst_zeloservice.moc"
