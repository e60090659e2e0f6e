/*
 * Checks how subscription catalogues and payment replies are read, and which HTTP requests the
 * subscription service sends. The reading tests are table driven: a raw body is parsed into a JSON
 * value, handed to the static readers, and the result or exception is flattened to one line of
 * text for comparison. The request tests script a reply on the fixture's site, run the service
 * call to its end, then inspect the recorded requests. Fixture and auth service are rebuilt before
 * each row, so scripted replies and token numbering start afresh.
 */
#include "account/subscriptions/subscriptionservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>

// Lets the optional travel through a QVariant, which the test table columns and QFETCH rely on.
// The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Both the tier read and the payment request use this path, so the tests tell them apart by HTTP
// verb and by the second argument of callsTo.
const QString subsPath = QStringLiteral("/api/subscriptions.php");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

QJsonValue parsed(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    // A body that doesn't parse leaves a null document, which is neither object nor array, so the
    // readers receive its text as a JSON string. This is how the "plain text" and "not JSON" rows
    // reach them.
    return QString::fromUtf8(body);
}

// A catalogue as one line: "on|off 'name' T<n> '<name>' e<emoji>: <months>'<label>' <price>/<gateway> -<pct>% vat <vat>, …; …".
QString shown(const SubCatalog &c)
{
    QStringList tiers;
    for (const SubTierInfo &t : c.tiers()) {
        QStringList prices;
        for (const SubTierPrice &p : t.prices)
            prices << QStringLiteral("%1'%2' %3/%4 -%5% vat %6").arg(p.months).arg(p.label).arg(p.price).arg(p.gatewayToman).arg(p.discountPct).arg(p.vatToman);
        tiers << QStringLiteral("T%1 '%2' e%3: %4").arg(t.tier).arg(t.name).arg(t.emojiCount).arg(prices.join(QStringLiteral(", ")));
    }
    // Trimming removes the blank left at the end when there are no tiers or the last tier has no
    // prices: "on '' " becomes "on ''". An empty tier in the middle keeps its blank, hence "e4: ;"
    // in the expected text.
    return QStringLiteral("%1 '%2' %3").arg(c.subEnabled() ? "on" : "off", c.streamerName(), tiers.join(QStringLiteral("; "))).trimmed();
}

// How a read ended: the catalogue, "TypeError: <key>" or another failure's name.
QString readOutcome(const QByteArray &body)
{
    // Only a TypeError is turned into text; any other exception leaves this function and fails the
    // test.
    try {
        return shown(SubCatalog::fromReply(parsed(body)));
    } catch (const JsonReader::TypeError &e) {
        return QStringLiteral("TypeError: ") + e.key();
    }
}

} // namespace

class TestSubscriptionService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client and shared by the services a test creates, so token state
    // carries over from one call to the next within a test.
    std::unique_ptr<AuthService> m_auth;

    // Returns a new service each time. In runSync(service().fetchTiers(77)) the temporary lives
    // until the full expression ends, so it is still there while the call runs.
    SubscriptionService service() { return SubscriptionService(m_fx->client(), *m_auth); }

private Q_SLOTS:
    // Qt Test runs this before each data row as well as before each plain test function.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
    }

    void cleanup()
    {
        // The auth service was constructed with the fixture's client, so it goes before the
        // fixture does.
        m_auth.reset();
        m_fx.reset();
    }

    void tierReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("a list") << QByteArray("[1,2]") << "off ''";
        QTest::newRow("plain text") << QByteArray("Service unavailable") << "off ''";
        // The flag must be a JSON true. With 1 the streamer's name is still read, but the tier in
        // the body doesn't appear.
        QTest::newRow("sub_enabled 1 reads as off, tiers ignored")
            << QByteArray(R"({"sub_enabled":1,"streamer_name":"Mina","tiers":{"1":{"name":"A"}}})") << "off 'Mina'";
        QTest::newRow("tiers by number, x and 0 dropped, default names")
            << QByteArray(R"({"sub_enabled":true,"tiers":{"3":{},"1":{"name":"Fan","emoji_count":4},"x":{"name":"X"},"0":{"name":"Z"},"2":{"name":"Pro"}}})")
            << "on '' T1 'Fan' e4: ; T2 'Pro' e0: ; T3 'Tier 3' e0:";
        // Each fallback has its own entry: month 6 has no label, giving "6m", and no gateway
        // amount, so 270000 is repeated from the price; month 3 has neither amount, giving 0/0.
        // Keys "m" and "0" are not positive numbers and vanish.
        QTest::newRow("prices by months; missing label, gateway and both")
            << QByteArray(R"({"sub_enabled":true,"streamer_name":"Ali","tiers":{"1":{"prices":{)"
                          R"("6":{"price":270000},"1":{"label":"1 month","price":50000,"gateway_toman":55000,"vat_toman":5000},)"
                          R"("3":{"label":"3 months","discount_pct":5},"m":{"price":1},"0":{"price":2}}}}})")
            << "on 'Ali' T1 'Tier 1' e0: 1'1 month' 50000/55000 -0% vat 5000, 3'3 months' 0/0 -5% vat 0, 6'6m' 270000/270000 -0% vat 0";
        QTest::newRow("names and labels without direction controls")
            << QByteArray(R"({"sub_enabled":true,"streamer_name":"\u202EMina","tiers":{"1":{"name":"\u2066Fan\u2069",)"
                          R"("prices":{"1":{"label":"\u202D1 month\u202C","price":1}}}}})")
            << "on 'Mina' T1 'Fan' e0: 1'1 month' 1/1 -0% vat 0";
        // 2.9 becomes 2 and 49999.99 becomes 49999, not 50000; the missing gateway amount then
        // takes the truncated price.
        QTest::newRow("fractions truncated") << QByteArray(R"({"sub_enabled":true,"tiers":{"1":{"emoji_count":2.9,"prices":{"1":{"price":49999.99}}}}})")
                                             << "on '' T1 'Tier 1' e2: 1'1m' 49999/49999 -0% vat 0";
        QTest::newRow("tiers and prices as lists yield nothing")
            << QByteArray(R"({"sub_enabled":true,"tiers":{"1":{"prices":[{"price":1}]}}})") << "on '' T1 'Tier 1' e0:";
        QTest::newRow("tiers list") << QByteArray(R"({"sub_enabled":true,"tiers":[{"name":"A"}]})") << "on ''";
        // A wrong scalar type throws, unlike a list in place of an object, which reads as empty.
        // The exception carries the bare key, without the path to it.
        QTest::newRow("numeric tier name") << QByteArray(R"({"sub_enabled":true,"tiers":{"1":{"name":5}}})") << "TypeError: name";
        QTest::newRow("numeric label") << QByteArray(R"({"sub_enabled":true,"tiers":{"1":{"prices":{"1":{"label":1}}}}})") << "TypeError: label";
        QTest::newRow("price as text") << QByteArray(R"({"sub_enabled":true,"tiers":{"1":{"prices":{"1":{"price":"100"}}}}})") << "TypeError: price";
        QTest::newRow("numeric streamer name") << QByteArray(R"({"sub_enabled":true,"streamer_name":7})") << "TypeError: streamer_name";
    }
    void tierReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, catalog);
        QCOMPARE(readOutcome(body), catalog);
    }

    void badges_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("months");
        QTest::addColumn<std::optional<QString>>("url"); // "~" stands for the default base
        // One map serves all rows, so each lookup runs with the padded, blank, null and zero-month
        // entries present.
        const QByteArray set = "\"tier_badges\":{\"1\":\"  one.png \",\"0\":\"zero.png\",\"3\":\"   \",\"6\":\"//six.png\",\"12\":\"https://cdn.example/y.png\",\"2\":null}";
        QTest::newRow("bare name, trimmed, under the default base")
            << set << 1 << std::optional<QString>("~one.png");
        QTest::newRow("leading slashes dropped, one slash added")
            << set + ",\"badge_url_base\":\" http://img.example/b \"" << 6 << std::optional<QString>("http://img.example/b/six.png");
        QTest::newRow("http address unchanged") << set << 12 << std::optional<QString>("https://cdn.example/y.png");
        QTest::newRow("only blanks: none") << set << 3 << std::optional<QString>();
        QTest::newRow("0 months dropped") << set << 0 << std::optional<QString>();
        QTest::newRow("null: none") << set << 2 << std::optional<QString>();
        QTest::newRow("no badge for that length") << set << 9 << std::optional<QString>();
        QTest::newRow("a base of blanks falls back")
            << set + R"(,"badge_url_base":"   ")" << 1 << std::optional<QString>("~one.png");
    }
    void badges()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, months);
        // QFETCH makes a local copy, so the expected value can be rewritten below without touching
        // the table.
        QFETCH(std::optional<QString>, url);
        // "~": the default base, which follows the site the test points at.
        if (url && url->startsWith(QLatin1Char('~')))
            url = SubCatalog::defaultBadgeUrlBase() + url->mid(1);
        // The extra column holds members without outer braces; the prefix supplies the opening
        // brace and comma, the suffix closes the object.
        const SubCatalog catalog = SubCatalog::fromReply(parsed(R"({"sub_enabled":true,)" + extra + "}"));
        QCOMPARE(catalog.badgeUrlForMonths(months), url);
        // Entries for month 0 and for a blank name must be absent from the map itself, not merely
        // hidden by the lookup.
        QVERIFY(!catalog.tierBadges().contains(0) && !catalog.tierBadges().contains(3));
    }

    // The payment reply: only `success: true` is a result, and only `owner_free: true` activates;
    // a success that names no page to pay on is neither a payment nor an activation.
    void paymentReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("address trimmed: pay") << QByteArray("{\"success\":true,\"payment_url\":\"  http://gw/pay?o=1 \"}") << "url 'http://gw/pay?o=1' free 0 -> Pay";
        // Blanks trim to an empty string that is present, shown as '' and not as none, yet it
        // still offers no page to pay on.
        QTest::newRow("address of blanks: empty, not none") << QByteArray(R"({"success":true,"payment_url":"   "})") << "url '' free 0 -> NoPaymentPage";
        QTest::newRow("owner free, no address") << QByteArray(R"({"success":true,"owner_free":true})") << "url none free 1 -> Activated";
        QTest::newRow("owner free wins over an address")
            << QByteArray("{\"success\":true,\"owner_free\":true,\"payment_url\":\"http://gw/p\"}") << "url 'http://gw/p' free 1 -> Activated";
        QTest::newRow("success without an address is no activation") << QByteArray(R"({"success":true})") << "url none free 0 -> NoPaymentPage";
        QTest::newRow("owner_free as text or 1 is not true") << QByteArray(R"({"success":true,"owner_free":"true"})") << "url none free 0 -> NoPaymentPage";
        QTest::newRow("owner_free 1") << QByteArray(R"({"success":true,"owner_free":1})") << "url none free 0 -> NoPaymentPage";
        // The number is turned into the text "42"; the rows below have no error member and get the
        // fallback message instead.
        QTest::newRow("refused with a numeric error") << QByteArray(R"({"success":false,"error":42})") << "ApiException: 42";
        QTest::newRow("success as text") << QByteArray("{\"success\":\"true\",\"payment_url\":\"http://gw/p\"}") << "ApiException: Payment request failed";
        QTest::newRow("no success, no error") << QByteArray(R"({"owner_free":true})") << "ApiException: Payment request failed";
        QTest::newRow("a list") << QByteArray("[]") << "ApiException: Payment request failed";
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << "ApiException: Payment request failed";
    }
    void paymentReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        // Indexed by the numeric value of the Next enum, so the order here must match its
        // declaration.
        static const char *next[] = {"Activated", "Pay", "NoPaymentPage"};
        QString got;
        try {
            const PaymentRequestResult r = PaymentRequestResult::read(parsed(body), QStringLiteral("Payment request failed"));
            got = QStringLiteral("url %1 free %2 -> %3")
                      .arg(r.paymentUrl ? QLatin1Char('\'') + *r.paymentUrl + QLatin1Char('\'') : QStringLiteral("none"))
                      .arg(int(r.ownerFree))
                      .arg(QLatin1String(next[int(r.next())]));
        } catch (const ApiException &e) {
            got = QStringLiteral("ApiException: ") + e.error();
        }
        QCOMPARE(got, result);
    }

    // The tiers are a plain read: the site's headers, no token; a refusal below 500 is a streamer
    // without subscriptions, 500 and above the client's error.
    void fetchTiersRequestAndFailures()
    {
        m_fx->site().on("GET", subsPath, jsonText(R"({"sub_enabled":true,"tiers":{"1":{"name":"Fan"}}})"));
        const SubCatalog catalog = runSync(service().fetchTiers(77));
        QCOMPARE(shown(catalog), QStringLiteral("on '' T1 'Fan' e0:"));
        const QList<RecordedRequest> calls = m_fx->callsTo(subsPath, QStringLiteral("tiers"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().queryValue(QStringLiteral("streamer_id")), QStringLiteral("77"));
        QCOMPARE(calls.first().header("Origin"), m_fx->siteUrl().toUtf8());
        QVERIFY(calls.first().header("X-CSRF-Token").isEmpty());
        // Besides sending no token header, the read must not even fetch a token.
        QVERIFY(m_fx->mobileCalls(QStringLiteral("bootstrap")).isEmpty());

        // The new script takes over for the same path, so the next read gets the 404 and must
        // return a disabled catalogue without throwing.
        m_fx->site().on("GET", subsPath, jsonText(R"({"success":false,"error":"Not found"})", 404));
        QVERIFY(!runSync(service().fetchTiers(77)).subEnabled());

        m_fx->site().on("GET", subsPath, jsonText(R"({"success":false})", 502));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().fetchTiers(77)));
    }

    // A payment request names the streamer, the tier and the months, in that order, with a fresh
    // token in the body and the header.
    void requestPaymentSendsTheChoiceWithAFreshToken()
    {
        m_fx->site().on("POST", subsPath, jsonText("{\"success\":true,\"payment_url\":\"http://gw/p\"}"));
        const PaymentRequestResult first = runSync(service().requestPayment(5, 2, 3));
        QCOMPARE(first.next(), PaymentRequestResult::Next::Pay);
        // Its result is ignored; the call is there to show that a second payment request obtains a
        // new token.
        runSync(service().requestPayment(5, 1, 6));
        const QList<RecordedRequest> calls = m_fx->callsTo(subsPath, QStringLiteral("request"));
        QCOMPARE(calls.size(), 2);
        // Comparing raw bytes pins the order of the members too, and shows the same token under
        // both names.
        QCOMPARE(calls.at(0).body,
                 QByteArray(R"({"streamer_id":5,"tier":2,"months":3,"csrf_token":"t1","zelvane_csrf":"t1","return_path":"/"})"));
        QCOMPARE(calls.at(0).header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(calls.at(1).header("X-CSRF-Token"), QByteArray("t2"));
        QCOMPARE(calls.at(1).json().value("months").toInt(), 6);
    }
};

// Runs with a QCoreApplication, so no display is needed. The class is declared in a .cpp, which is
// why the moc output is included after it.
QTEST_GUILESS_MAIN(TestSubscriptionService)
#include "tst_subscriptionservice.moc"
