/*
 * Checks the Zelo service against a scripted site: listing packages, reading the balance, buying a
 * package and sending a cheer. Most tests reduce the end of a call to one line of text through
 * outcome(), so a table can hold results and failures side by side. The site's log then shows how
 * often a request went out, with which token and with which exact body. Reads and writes differ in
 * strictness: malformed package numbers become 0, while an amount, package or id that is not fit
 * to send stops a write before any request. Fixture and auth service are made anew around each
 * test, so the first token is t1.
 */
#include "account/wallet/zeloservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

// Lets the test tables hold these types as columns. The macro has to stand outside any namespace
// and before the first use of the types in a table.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(CheerRequest)

namespace {

// Shared by the four operations; the method and the action tell them apart. The package list is
// the one GET, so its reply can stay registered while a POST reply is added.
const QString zeloPath = QStringLiteral("/api/zelo.php");

// Sent as JSON whatever the body holds, so a page or an empty text tests the reading of the body
// and not of its content type.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// The overloads of shown() turn each kind of result into text for outcome(). They must be declared
// above that template, since lookup through the argument would not find them in this unnamed
// namespace.
QString shown(qint64 value) { return QString::number(value); }
QString shown(const QString &value) { return value; }
// The object keeps its keys sorted, so the text does not depend on their order in the reply:
// {"error":null,"balance":3} is shown with balance first.
QString shown(const QJsonObject &value) { return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)); }

// A package as one line: its place in the list, what it holds, and the two prices a card shows.
QString line(const ZeloPackage &p)
{
    // The minus before the discount belongs to the pattern, so a discount of -2 is printed as
    // "--2%". The last two numbers are computed by the package; the others are its fields.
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

// An empty list gives an empty text, so its outcome is "= " with nothing after it.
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
    // An exception of any other type is not caught here and fails the test, so a new kind of
    // failure cannot pass for an expected one.
    try {
        // The task was taken by value and is moved on to runSync(), which runs it to its end.
        return QStringLiteral("= ") + shown(runSync(std::move(task)));
    } catch (const ApiException &e) {
        QString line = QStringLiteral("ApiException: ") + e.error();
        // The status is optional and is shown only when the exception carries one. The tables
        // therefore also fix which failures report it.
        if (e.status())
            line += QStringLiteral(" [%1]").arg(*e.status());
        return line;
    } catch (const JsonReader::TypeError &e) {
        return QStringLiteral("TypeError: ") + e.key();
    } catch (const NetworkError &) {
        return QStringLiteral("NetworkError");
    }
}

// The streamer 42 and the id "c-1" are fixed here and written out again in the bodies of
// cheerBodies_data(); change them together.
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
    // Uses the fixture's client, so it stands after the fixture and is destroyed before it.
    std::unique_ptr<AuthService> m_auth;

    // A new service for each call; a token that two calls share is therefore kept outside the
    // service.
    ZeloService service() { return ZeloService(m_fx->client(), *m_auth); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(zeloPath, action); }

    // The packages as the service lists them, read by the service: what a purchase starts from.
    QList<ZeloPackage> listed(const QByteArray &packages)
    {
        // Takes the JSON text of the list alone and wraps it in a successful reply. Reading it
        // through the service gives each package the list index that buyPackage() needs.
        m_fx->site().on("GET", zeloPath, jsonText(R"({"success":true,"packages":)" + packages + "}"));
        return runSync(service().packages());
    }

private Q_SLOTS:
    // Called before each table row as well, so a count of requests or bootstraps in a test starts
    // from zero.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
    }

    // The auth service goes first, while the client it was built on still exists.
    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // Each expected line ends with the two computed prices. The first is the gateway amount, or
    // the list price when that is 0. The second is the VAT price, or the gateway amount when that
    // is 0, or else 0.
    void packagesReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("packages");
        // All prices are present, so the card shows the gateway's 112000 and the detail shows the
        // VAT price, 110000.
        QTest::newRow("every price given")
            << QByteArray(R"({"success":true,"packages":[{"amount":1000,"price_toman":100000,"vat_toman":110000,"gateway_toman":112000,"discount_pct":10}]})")
            << QStringList{"#0 1000: 100000 vat 110000 gateway 112000 -10% | 112000 / 110000"};
        // With neither VAT nor gateway amount the first price falls back to 10000, while the
        // second stays 0 and does not repeat the list price.
        QTest::newRow("list price only")
            << QByteArray(R"({"success":true,"packages":[{"amount":100,"price_toman":10000}]})")
            << QStringList{"#0 100: 10000 vat 0 gateway 0 -0% | 10000 / 0"};
        QTest::newRow("gateway amount without VAT: on both lines")
            << QByteArray(R"({"success":true,"packages":[{"amount":100,"price_toman":10000,"vat_toman":0,"gateway_toman":10900}]})")
            << QStringList{"#0 100: 10000 vat 0 gateway 10900 -0% | 10900 / 10900"};
        // Digits in a text are read as numbers after trimming. The reply also has no success key,
        // which is not taken as a refusal.
        QTest::newRow("texts of digits")
            << QByteArray(R"({"packages":[{"amount":"500","price_toman":" 45000 ","vat_toman":"49050","discount_pct":"5"}]})")
            << QStringList{"#0 500: 45000 vat 49050 gateway 0 -5% | 45000 / 49050"};
        // Fractions are cut toward zero: 250.9 becomes 250 and -2.5 becomes -2.
        QTest::newRow("fractions truncated")
            << QByteArray(R"({"packages":[{"amount":250.9,"price_toman":24999.99,"discount_pct":-2.5}]})")
            << QStringList{"#0 250: 24999 vat 0 gateway 0 --2% | 24999 / 0"};
        // A text must be digits throughout, so "12a" and "1.5e4" both give 0. A bad field costs
        // that field alone; the package stays in the list and nothing is raised.
        QTest::newRow("malformed values are 0")
            << QByteArray(R"({"packages":[{"amount":"12a","price_toman":"1.5e4","vat_toman":true,"gateway_toman":{"v":1},"discount_pct":null}]})")
            << QStringList{"#0 0: 0 vat 0 gateway 0 -0% | 0 / 0"};
        // The service numbers the packages alone: the dropped elements are not counted.
        QTest::newRow("non-objects dropped and not counted")
            << QByteArray(R"({"packages":[3,{"amount":100,"price_toman":10000},"x",null,[],{"amount":500,"price_toman":45000}]})")
            << QStringList{"#0 100: 10000 vat 0 gateway 0 -0% | 10000 / 0", "#1 500: 45000 vat 0 gateway 0 -0% | 45000 / 0"};
        // The indexes run from 0 to 4 without a gap although the recorded list has a null in it.
        QTest::newRow("the service's list, a null in it")
            << ScriptedReply::recorded("zelo", "packages").body
            << QStringList{"#0 500: 50000 vat 0 gateway 54500 -0% | 54500 / 54500",
                           "#1 1000: 100000 vat 110000 gateway 111500 -0% | 111500 / 110000",
                           "#2 2500: 240000 vat 0 gateway 0 -0% | 240000 / 0",
                           "#3 5000: 450000 vat 0 gateway 0 -10% | 450000 / 0",
                           "#4 10000: 850000 vat 0 gateway 0 -15% | 850000 / 0"};
        QTest::newRow("the service's list, texts and strays")
            << ScriptedReply::recorded("zelo", "packages-texts").body
            << QStringList{"#0 2500: 240000 vat 0 gateway 0 -0% | 240000 / 0", "#1 750: 75000 vat 0 gateway 81000 -0% | 81000 / 81000"};
        // From here on the reply has no usable list. With status 200 and no success of false, that
        // is an empty shop and not a failure.
        QTest::newRow("packages an object") << ScriptedReply::recorded("zelo", "packages-not-a-list").body << QStringList();
        QTest::newRow("no packages") << QByteArray(R"({"success":true})") << QStringList();
        QTest::newRow("not an object") << QByteArray(R"([{"amount":100}])") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList();
    }

    void packagesReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, packages);
        // Only the body comes from the table, also for the recorded rows; the status is 200
        // throughout.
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
        // No bootstrap took place, so the read did not fetch a token and then leave it unused.
        QVERIFY(m_fx->mobileCalls(QStringLiteral("bootstrap")).isEmpty());
    }

    // A list the service refused is a failure, not an empty shop.
    void packagesRefused_data()
    {
        // The outcome column uses the notation of outcome(), with the status in brackets where the
        // exception carries one.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // The refusal wins over the list beside it, even an empty one that could be read. Sent
        // with status 200, it carries no status in the exception.
        QTest::newRow("success false") << 200 << QByteArray(R"({"success":false,"error":"Shop closed","packages":[]})") << "ApiException: Shop closed";
        QTest::newRow("success false, no error") << 200 << QByteArray(R"({"success":false})") << "ApiException: Packages failed";
        // A page is an empty shop at status 200 but a refusal at 404, so the status is what
        // decides here.
        QTest::newRow("404 page") << 404 << QByteArray("<html>") << "ApiException: Packages failed [404]";
        // A body that would be a valid empty list does not help: a 502 is a network failure.
        QTest::newRow("502") << 502 << QByteArray(R"({"success":true,"packages":[]})") << "NetworkError";
    }

    void packagesRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_fx->site().on("GET", zeloPath, jsonText(body, status));
        // The fetched column is a local variable named outcome and hides the function, so the call
        // needs the leading colons.
        QCOMPARE(::outcome(service().packages()), outcome);
    }

    // Only a readable number is a balance: a signed-out or refused reply is a failure, never 0.
    void balance_data()
    {
        // The order of checks shows in these rows: first the status, then success, then the
        // balance, then zelo_balance.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("balance") << 200 << QByteArray(R"({"success":true,"balance":1500,"lifetime_spent":20})") << "= 1500";
        // A missing success is accepted as long as there is a balance to read; only a false one
        // refuses.
        QTest::newRow("no success key") << 200 << QByteArray(R"({"balance":70})") << "= 70";
        QTest::newRow("a real 0") << 200 << QByteArray(R"({"success":true,"balance":0})") << "= 0";
        QTest::newRow("decimal truncated") << 200 << QByteArray(R"({"success":true,"balance":12.9})") << "= 12";
        QTest::newRow("zelo_balance") << 200 << QByteArray(R"({"success":true,"zelo_balance":40})") << "= 40";
        QTest::newRow("balance first") << 200 << QByteArray(R"({"success":true,"balance":5,"zelo_balance":40})") << "= 5";
        // A null counts as absent and lets zelo_balance take over, which a value of the wrong kind
        // does not.
        QTest::newRow("null balance: zelo_balance") << 200 << QByteArray(R"({"success":true,"balance":null,"zelo_balance":7})") << "= 7";
        // This is 2^53 + 1, which a double cannot hold and would round to 9007199254740992. The
        // row fails if the balance passes through a double on its way.
        QTest::newRow("beyond 2^53 kept whole") << 200 << QByteArray(R"({"success":true,"balance":9007199254740993})") << "= 9007199254740993";
        QTest::newRow("signed out") << 401 << QByteArray(R"({"error":"Login required"})") << "ApiException: Login required [401]";
        QTest::newRow("signed out, no body") << 401 << QByteArray() << "ApiException: Balance failed [401]";
        // The 0 must not reach the user as a balance: at 401 the body's number is not used, and
        // the fixed text stands in for the missing error.
        QTest::newRow("401 beside a balance") << 401 << QByteArray(R"({"balance":0})") << "ApiException: Balance failed [401]";
        // Here too a readable 0 stands beside the refusal and is not returned.
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"error":"Account locked","balance":0})") << "ApiException: Account locked";
        QTest::newRow("refused without error") << 200 << QByteArray(R"({"success":false})") << "ApiException: Balance failed";
        QTest::newRow("no balance at all") << 200 << QByteArray(R"({"success":true})") << "ApiException: Balance failed";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "ApiException: Balance failed";
        QTest::newRow("a list") << 200 << QByteArray("[1500]") << "ApiException: Balance failed";
        // Digits in a text are read for a package but not for a balance. The exception names the
        // key at fault.
        QTest::newRow("balance a text") << 200 << QByteArray(R"({"success":true,"balance":"1500"})") << "TypeError: balance";
        QTest::newRow("zelo_balance a text") << 200 << QByteArray(R"({"success":true,"zelo_balance":"40"})") << "TypeError: zelo_balance";
        // The unusable balance raises at once, although zelo_balance could be read.
        QTest::newRow("balance a text beside zelo_balance") << 200 << QByteArray(R"({"balance":"x","zelo_balance":40})") << "TypeError: balance";
    }

    void balance()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_fx->site().on("POST", zeloPath, jsonText(body, status));
        QCOMPARE(::outcome(service().balance()), outcome);
        // A failed read is not repeated either, whatever the row's reply was.
        QCOMPARE(calls(QStringLiteral("balance")).size(), 1);
    }

    // A POST with the token held in both body fields and the header; no bootstrap before each read.
    void balanceRequest()
    {
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true,"balance":3})"));
        QCOMPARE(runSync(service().balance()), qint64(3));
        // The second read comes from a new service object and still uses t1, so the token is kept
        // between calls.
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
        // Two requests but one bootstrap: the first read fetched the token and the second found it
        // held.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 1);
    }

    // The purchase names the package by its index in the list as the service numbers it, and nothing else.
    void buySendsThePackageAsListed()
    {
        // The text "gone" is dropped, so the package of 500 is third in the JSON but has index 1.
        // That is the index the purchase below must send.
        const QList<ZeloPackage> packages = listed(R"([{"amount":100,"price_toman":10000},"gone",{"amount":500,"price_toman":"45000","gateway_toman":46000}])");
        QCOMPARE(packages.size(), 2);
        m_fx->site().on("POST", zeloPath, ScriptedReply::recorded("zelo", "buy"));
        // The result is the payment address out of the recorded reply, as plain text; nothing here
        // opens it.
        QCOMPARE(runSync(service().buyPackage(packages[1])), QStringLiteral("https://pay.example.test/gateway?order=7f3a"));

        const QList<RecordedRequest> sent = calls(QStringLiteral("buy"));
        QCOMPARE(sent.size(), 1);
        // Index 1 is the sole mention of the package, with no amount or price beside it. The
        // comparison is by bytes, so the order of the keys is fixed as well.
        QCOMPARE(sent[0].body, QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","package":1,"return_path":"/"})"));
        QCOMPARE(sent[0].header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
    }

    // Against a service that reads `package` as its index among the packages (and nothing else of
    // the request), every card is paid for as the package it shows, also past a null in the list.
    void theCardTappedIsThePackagePaid_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("card");
        // Makes one row for each card of each recorded list. The cards are counted by parsing the
        // recording directly, since no fixture exists yet while the table is being filled.
        for (const char *list : {"packages", "packages-null-first", "packages-texts"}) {
            const int cards = int(ZeloPackage::listFromJson(QJsonDocument::fromJson(ScriptedReply::recorded("zelo", list).body).object()).size());
            for (int card = 0; card < cards; ++card)
                QTest::addRow("%s, card %d", list, card) << QString::fromLatin1(list) << card;
        }
    }

    void theCardTappedIsThePackagePaid()
    {
        QFETCH(QString, list);
        QFETCH(int, card);
        const ScriptedReply listReply = ScriptedReply::recorded("zelo", list);
        // The raw list, with nulls and strays still in it, so the site below does its own counting
        // and does not borrow the index the service computed.
        const QJsonArray sold = QJsonDocument::fromJson(listReply.body).object().value("packages").toArray();
        m_fx->site().on("GET", zeloPath, listReply);
        // The list is captured by value, so the handler does not depend on a local variable when
        // the request arrives.
        m_fx->site().on("POST", zeloPath, [sold](const RecordedRequest &r) {
            const QJsonValue index = r.json().value("package");
            qint64 seen = 0;
            for (const QJsonValue &entry : sold) {
                // The counter moves on for objects alone, because the earlier conditions cut the
                // expression short for anything else. With null, A, B and index 1, the null is
                // passed over, A is compared with 0, and B matches.
                if (entry.isObject() && index.isDouble() && seen++ == index.toInteger())
                    return ScriptedReply::recorded("zelo", "buy",
                                                   {{"payment_url", QStringLiteral("https://pay.example.test/zelo/%1").arg(ZeloPackage::fromJson(entry.toObject(), 0).amount)}});
            }
            // Reached when the index matches no package or is not a number. The purchase then ends
            // in a different reply and the test fails.
            return ScriptedReply::recorded("zelo", "buy-unknown-package");
        });
        const QList<ZeloPackage> cards = runSync(service().packages());
        const QString address = runSync(service().buyPackage(cards.at(card)));
        // Compares the amount on the chosen card with the one the site looked up by index; an
        // index off by one would give another package's address.
        QCOMPARE(address, QStringLiteral("https://pay.example.test/zelo/%1").arg(cards.at(card).amount));
    }

    // An address counts only when the reply is no refusal. Failures of a purchase carry the status
    // even when it is 200, unlike those of the package list.
    void buyReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // The two adjacent literals are joined into one address when compiled.
        const QByteArray pay = "https:"
                               "//pay.example/p";
        const QByteArray alt = "https:"
                               "//pay.example/u";
        QTest::newRow("payment_url") << 200 << ("{\"success\":true,\"payment_url\":\"" + pay + "\"}") << QString::fromLatin1("= " + pay);
        // The address is trimmed before it is returned.
        QTest::newRow("url when payment_url is absent") << 200 << ("{\"success\":true,\"url\":\"  " + alt + "\"}") << QString::fromLatin1("= " + alt);
        // A null payment_url is treated as missing, so url is read. No success key is needed
        // beside an address.
        QTest::newRow("url when payment_url is null") << 200 << ("{\"payment_url\":null,\"url\":\"" + alt + "\"}") << QString::fromLatin1("= " + alt);
        QTest::newRow("payment_url first") << 200 << ("{\"payment_url\":\"" + pay + "\",\"url\":\"" + alt + "\"}") << QString::fromLatin1("= " + pay);
        // A payment_url that is a text decides even when blank, so the usable url beside it is
        // left alone and the purchase fails.
        QTest::newRow("blank payment_url: url not read") << 200 << ("{\"payment_url\":\"  \",\"url\":\"" + alt + "\"}")
                                                         << "ApiException: Payment URL missing [200]";
        // The reply's error replaces the fixed text, even though the reply does not say success
        // false.
        QTest::newRow("empty payment_url with an error") << 200 << QByteArray(R"({"payment_url":"","error":"Gateway down"})")
                                                         << "ApiException: Gateway down [200]";
        QTest::newRow("no address") << 200 << QByteArray(R"({"success":true})") << "ApiException: Payment URL missing [200]";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "ApiException: Payment URL missing [200]";
        // The address would open a payment for a purchase that was refused, so it is not returned.
        QTest::newRow("refused beside an address") << 200 << ("{\"success\":false,\"error\":\"Package list changed\",\"payment_url\":\"" + pay + "\"}")
                                                   << "ApiException: Package list changed [200]";
        // An error status is enough to discard the address, without any success or error in the
        // body.
        QTest::newRow("an error status beside an address") << 409 << ("{\"payment_url\":\"" + pay + "\"}") << "ApiException: Payment URL missing [409]";
        QTest::newRow("signed out") << 401 << QByteArray(R"({"success":false,"error":"Login required"})") << "ApiException: Login required [401]";
        // Present but neither text nor null is a type error under the name of its key; the same
        // holds for url in the next row.
        QTest::newRow("payment_url a number") << 200 << QByteArray(R"({"payment_url":5})") << "TypeError: payment_url";
        QTest::newRow("url a list") << 200 << QByteArray(R"({"url":["x"]})") << "TypeError: url";
        QTest::newRow("502") << 502 << ("{\"payment_url\":\"" + pay + "\"}") << "NetworkError";
    }

    void buyReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        // The package has to come from a list to carry an index, so the GET runs first. The reply
        // under test is registered for POST and does not disturb it.
        const QList<ZeloPackage> packages = listed(R"([{"amount":100,"price_toman":10000}])");
        m_fx->site().on("POST", zeloPath, jsonText(body, status));
        // If the list came back empty, value(0) would give a default package and the outcome would
        // differ from the table, without a crash.
        QCOMPARE(::outcome(service().buyPackage(packages.value(0))), outcome);
        // Sent once in every row, failures included.
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
    }

    // A package that came from no list has no place to name: nothing is asked for.
    void buyNeedsAListedPackage()
    {
        // Filled in by hand with a plausible amount and price but without a list index, which is
        // left at its default.
        ZeloPackage package;
        package.amount = 100;
        package.priceToman = 10000;
        // The site would accept the purchase, so the exception can come only from the check made
        // before sending.
        m_fx->site().on("POST", zeloPath, jsonText("{\"success\":true,\"payment_url\":\"https:"
                                                   "//pay.example/p\"}"));
        QCOMPARE(outcome(service().buyPackage(package)), QStringLiteral("ApiException: Package unavailable"));
        QVERIFY(calls(QStringLiteral("buy")).isEmpty());
    }

    void cheerBodies_data()
    {
        // The expected bodies are compared byte for byte, which fixes the order of the keys and
        // the fact that an empty message is still sent.
        QTest::addColumn<CheerRequest>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a preset on a stream") << cheerOf(7, 250, false, false, QStringLiteral("gg"))
                                              << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":250,"message":"gg","use_max":false,"custom":false,"request_id":"c-1"})");
        // A stream id of 0 leaves the key out altogether; it is not sent as 0 or null. Negative
        // ids are treated the same in the next row.
        QTest::newRow("no stream: no stream_id") << cheerOf(0, 100, false, false)
                                                 << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"amount":100,"message":"","use_max":false,"custom":false,"request_id":"c-1"})");
        QTest::newRow("a negative stream: no stream_id") << cheerOf(-3, 100, false, false)
                                                         << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"amount":100,"message":"","use_max":false,"custom":false,"request_id":"c-1"})");
        // use_max goes along with the amount and does not replace it: the 1500 is still sent.
        QTest::newRow("Max") << cheerOf(7, 1500, true, false)
                             << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":1500,"message":"","use_max":true,"custom":false,"request_id":"c-1"})");
        QTest::newRow("typed") << cheerOf(7, 320, false, true)
                               << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":320,"message":"","use_max":false,"custom":true,"request_id":"c-1"})");
        // The line break becomes a space and the outer spaces go, while the tags stay as typed:
        // the message is plain text and is not read as markup.
        QTest::newRow("the message as plain text on one line") << cheerOf(7, 100, false, false, QStringLiteral("  <b>gg</b>\nwp  "))
                                                               << QByteArray(R"({"csrf_token":"t1","zelvane_csrf":"t1","streamer_id":42,"stream_id":7,"amount":100,"message":"<b>gg</b> wp","use_max":false,"custom":false,"request_id":"c-1"})");
    }

    void cheerBodies()
    {
        QFETCH(CheerRequest, request);
        QFETCH(QByteArray, body);
        // The recorded reply is used with its balance set to 900, so the value compared next is
        // known from this test alone.
        m_fx->site().on("POST", zeloPath, ScriptedReply::recorded("zelo", "cheer", {{"balance", 900}}));
        // The cheer returns the reply's object as a whole, not just a number.
        QCOMPARE(outcome(service().cheer(request)), QStringLiteral(R"(= {"balance":900})"));
        const QList<RecordedRequest> sent = calls(QStringLiteral("cheer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
        QCOMPARE(sent[0].header("X-CSRF-Token"), QByteArray("t1"));
        QVERIFY(sent[0].header("Content-Type").startsWith("application/json"));
        QCOMPARE(sent[0].header("Origin"), m_fx->siteUrl().toUtf8());
    }

    // The service took a cheer when it answers below 400 without `error` (or with `success: true`)
    // and without `success: false`; its reply has no `success`. A refusal says why; a reply that is
    // no JSON object tells nothing, and is raised as a lost reply (the cheer may have gone through).
    void cheerReplies_data()
    {
        // The column holds a whole reply, so each row brings its own status together with its
        // body.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("the service's reply: a balance, no success") << ScriptedReply::recorded("zelo", "cheer") << R"(= {"balance":4100})";
        // A success of true outranks the error text beside it; the object is passed on with both.
        QTest::newRow("success beside an error") << ScriptedReply::recorded("zelo", "cheer-success-with-error")
                                                 << R"(= {"balance":4100,"error":"Message was shortened","success":true})";
        QTest::newRow("refused: success false with error") << ScriptedReply::recorded("zelo", "cheer-refused")
                                                           << "ApiException: Streamer not found";
        QTest::newRow("402 with a message") << ScriptedReply::recorded("zelo", "cheer-not-enough")
                                            << "ApiException: Not enough Zelo [402]";
        // The two 403 rows are final answers for a cheer: no new token is fetched for a second
        // attempt, as the count in the test confirms.
        QTest::newRow("a security hold, sent once") << ScriptedReply::recorded("zelo", "cheer-security-hold")
                                                    << "ApiException: Security hold [403]";
        QTest::newRow("a stale token, sent once") << ScriptedReply::recorded("zelo", "cheer-bad-token")
                                                  << "ApiException: Invalid security token [403]";
        QTest::newRow("a server error") << ScriptedReply::recorded("zelo", "cheer-server-error") << "NetworkError";
        // The balance and the purchase treat a page as a plain failure; here it is a network
        // error, because the cheer may already have been charged.
        QTest::newRow("a page, not JSON") << ScriptedReply::recorded("zelo", "cheer-not-json") << "NetworkError";
        QTest::newRow("success false without error") << jsonText(R"({"success":false})") << "ApiException: Cheer failed";
        QTest::newRow("an error without success") << jsonText(R"({"error":"Slow down"})") << "ApiException: Slow down";
        // The message is preferred to the error when both have text; a blank message gives way to
        // the error in the next row.
        QTest::newRow("message before error") << jsonText(R"({"success":false,"error":"E1","message":"Slow down"})")
                                              << "ApiException: Slow down";
        QTest::newRow("blank message: the error") << jsonText(R"({"success":false,"error":"E1","message":" "})") << "ApiException: E1";
        QTest::newRow("an error of null is none") << jsonText(R"({"error":null,"balance":3})") << R"(= {"balance":3,"error":null})";
        // An object without any keys has no error and no refusal, so it counts as taken.
        QTest::newRow("an empty object") << jsonText("{}") << "= {}";
        // An empty body is no JSON object, so even a 204, a success status in HTTP, leaves the
        // result unknown.
        QTest::newRow("empty 204") << jsonText("", 204) << "NetworkError";
        QTest::newRow("402 with error") << jsonText(R"({"success":false,"error":"Insufficient"})", 402) << "ApiException: Insufficient [402]";
        // From 400 upward the status decides, and success true does not save the reply.
        QTest::newRow("400 saying success") << jsonText(R"({"success":true})", 400) << "ApiException: Cheer failed [400]";
        // The status is looked at before the body's form: the same kind of page below 400 would be
        // a lost reply, while at 404 it is a refusal.
        QTest::newRow("404 page") << jsonText("<html>", 404) << "ApiException: Cheer failed [404]";
    }

    void cheerReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, outcome);
        // Puts a page with another token within reach, so that a resend would have one to use and
        // would show in the count below.
        m_fx->site().on("GET", QStringLiteral("/browse"), ScriptedReply::text("<script>csrfToken: \"s1\"</script>", 200, "text/html"));
        m_fx->site().on("POST", zeloPath, reply);
        QCOMPARE(::outcome(service().cheer(cheerOf(7, 250, false, false))), outcome);
        // A money write goes once, whatever the reply says: the service would charge a second one.
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);
    }

    // Nothing leaves without a whole amount in range and an id of its own.
    void cheerNotSent_data()
    {
        // Each row breaks one condition and keeps the other valid, so the refusal can be traced to
        // a single check.
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("no amount") << qint64(0) << "c-1";
        QTest::newRow("a negative amount") << qint64(-100) << "c-1";
        // This is 2^53, and it is already too large. Above 2^53 - 1 a double no longer tells
        // neighbouring whole numbers apart.
        QTest::newRow("past the largest amount") << qint64(9007199254740992) << "c-1";
        QTest::newRow("no request id") << qint64(100) << "";
        // Spaces alone do not count as an id.
        QTest::newRow("a blank request id") << qint64(100) << "  ";
    }

    void cheerNotSent()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, requestId);
        // The site would take the cheer, so a request that slipped through would end as "= ..."
        // and not as the expected failure.
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})"));
        CheerRequest request = cheerOf(7, amount, false, false);
        request.requestId = requestId;
        QCOMPARE(outcome(service().cheer(request)), QStringLiteral("ApiException: Cheer failed"));
        // Looks at the whole path and not at one action, so no other Zelo request may have gone
        // out either.
        QVERIFY(m_fx->site().requestsTo(zeloPath).isEmpty());
        // The checks come before the token is fetched: a cheer that cannot be sent costs no
        // bootstrap.
        QVERIFY(m_fx->mobileCalls(QStringLiteral("bootstrap")).isEmpty());
    }

    // No token, no money write; a transport failure is a failure, and a money write is not repeated.
    void cheerFailuresOutsideTheReply()
    {
        // The body says success, but at 503 it is not believed, and the cheer is neither reported
        // as taken nor sent again.
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})", 503));
        QCOMPARE(outcome(service().cheer(cheerOf(7, 250, false, false))), QStringLiteral("NetworkError"));
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);

        // The first half left one cheer in the log, which would fail the check for an empty list
        // at the end.
        m_fx->site().clearLog();
        // The first cheer obtained a token through m_auth. A new auth service starts without one,
        // so the failing bootstrap cannot be hidden by a token already held.
        AuthService signedOutOfTokens(m_fx->client());
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}));
        // Replaces the 503, so the missing token is the one thing left that can stop this cheer.
        m_fx->site().on("POST", zeloPath, jsonText(R"({"success":true})"));
        QCOMPARE(outcome(ZeloService(m_fx->client(), signedOutOfTokens).cheer(cheerOf(7, 250, false, false))),
                 QStringLiteral("ApiException: Could not obtain security token"));
        QVERIFY(calls(QStringLiteral("cheer")).isEmpty());
    }
};

// The generated main() runs the tests without a display. The moc file must follow the class, as
// its Q_OBJECT macro is used in a source file and not in a header.
QTEST_GUILESS_MAIN(TestZeloService)
#include "tst_zeloservice.moc"
