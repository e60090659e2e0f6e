// The payment page's rules on their own: which addresses it opens and loads, when the browser is back
// on the site from a gateway and what the return address says, as one table of navigations; and how
// an opener reads the page's answer.
//
// The return markers are read from the parsed query, by whole name and value. So a fragment is not
// part of the query: "?status=ok#top" reads as status=ok (a plain text search of the address would
// have missed it), while markers written in a fragment alone are not read at all.
#include "account/wallet/paymentopener.h"
#include "account/wallet/paymentoutcome.h"
#include "core/navigation/navigator.h"
#include "support/testenv.h"

#include <QTest>

namespace {

using Step = PaymentReturnWatch::Step;

// The arguments of one PaymentReturnWatch::navigated() call. The defaults describe the page itself
// asking for an address, so the helpers below name only what differs.
struct Navigation
{
    QString address;
    Step step = Step::Requested;
    bool mainFrame = true;
};

// The page asks for an address, starts it and loads it, in that order: what it sees for one page.
QList<Navigation> visit(const QString &address)
{
    return {{address, Step::Requested}, {address, Step::Started}, {address, Step::Finished}};
}

// A request that goes no further, as when the server redirects before the page starts or loads.
Navigation asked(const QString &address)
{
    return {address, Step::Requested};
}

// The end of a load alone, with no request or start before it. Rows add it after other steps to
// place the deciding moment at an exact index.
Navigation loaded(const QString &address)
{
    return {address, Step::Finished};
}

// Everything a frame inside the page does for one address.
QList<Navigation> inFrame(const QString &address)
{
    return {{address, Step::Requested, false}, {address, Step::Started, false}, {address, Step::Finished, false}};
}

// Lets a row add a single step to a list; joining two lists uses QList's own operator. The list is
// taken by value, so a shared start such as `paid` is not changed by the rows built on it.
QList<Navigation> operator+(QList<Navigation> first, const Navigation &then)
{
    first.append(then);
    return first;
}

// Plain text rather than QUrl, because the rows build their addresses by appending paths and
// queries to it.
const QString site = QStringLiteral("https://zelvane.ir");
const QString start = QStringLiteral("https://zelvane.ir/api/zelo.php?action=pay&order=12");
const QString gateway = QStringLiteral("https://pay.example.com/checkout?order=12");

// Gives a missing outcome a text of its own, so that a table can expect "none" and a failed
// comparison prints readable names.
QString outcomeName(std::optional<PaymentOutcome> outcome)
{
    return outcome ? PaymentOutcomes::name(*outcome) : QStringLiteral("none");
}

} // namespace

// QTest::addColumn() and QFETCH need the column's type to be known to Qt's meta-type system. The
// macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Navigation)
Q_DECLARE_METATYPE(QList<Navigation>)

class TestPaymentReturn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // This prefixed form is not what the page answers with: the opener is given the bare
    // "success", as openerReadsTheAnswer_data() shows.
    void outcomesHaveTheirTextForm()
    {
        QCOMPARE(PaymentOutcomes::name(PaymentOutcome::Success), QStringLiteral("PaymentOutcome.success"));
        QCOMPARE(PaymentOutcomes::name(PaymentOutcome::Failed), QStringLiteral("PaymentOutcome.failed"));
        QCOMPARE(PaymentOutcomes::name(PaymentOutcome::Canceled), QStringLiteral("PaymentOutcome.canceled"));
        QCOMPARE(PaymentOutcomes::name(PaymentOutcome::Unknown), QStringLiteral("PaymentOutcome.unknown"));
    }

    void paymentAddressIsAWebAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // "" when refused

        QTest::newRow("https") << start << start;
        QTest::newRow("http") << "http://127.0.0.1:8470/pay?x=1"
                              << "http://127.0.0.1:8470/pay?x=1";
        // Blanks at the ends are trimmed, tabs and line breaks included, but one inside the
        // address makes it refused, as the last two rows check.
        QTest::newRow("surrounding blanks trimmed") << "  \t" + gateway + "\n " << gateway;
        // QUrl lowers the scheme when parsing, so capitals must not get the address refused.
        QTest::newRow("scheme in capitals") << "HTTPS://pay.example.com/a"
                                            << "https://pay.example.com/a";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   \n\t"
                                << "";
        QTest::newRow("deep link") << "zelvane://payment?status=ok"
                                   << "";
        QTest::newRow("ftp") << "ftp://zelvane.ir/pay"
                             << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        // There is no site to resolve against here, so an address without a scheme and host is
        // refused rather than completed.
        QTest::newRow("relative") << "/api/zelo.php?action=pay"
                                  << "";
        QTest::newRow("not an address") << "pay here"
                                        << "";
        QTest::newRow("a blank inside") << "https://pay.example.com/a b"
                                        << "";
        QTest::newRow("a line break inside") << "https://pay.example.com/a\nSet-Cookie: x"
                                             << "";
    }

    void paymentAddressIsAWebAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        const std::optional<QUrl> checked = PaymentReturnWatch::paymentAddress(text);
        // An empty expected address stands for a refusal, so having a value and expecting a text
        // must agree. The addresses themselves are then compared as parsed QUrls.
        QCOMPARE(checked.has_value(), !address.isEmpty());
        if (checked)
            QCOMPARE(*checked, QUrl(address));
    }

    // mayLoad() is not told whether a frame asks, so about: and data: are refused here. The
    // view-model still loads them inside frames, an allowance it makes apart from this rule.
    void onlyTheWebLoads_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loads");

        QTest::newRow("https") << gateway << true;
        QTest::newRow("http") << "http://127.0.0.2:8470/gateway/pay" << true;
        QTest::newRow("capitals") << "HTTPS://PAY.EXAMPLE.COM/" << true;
        QTest::newRow("deep link") << "zelvane://live/mina" << false;
        QTest::newRow("intent") << "intent://pay#Intent;scheme=bank;end" << false;
        QTest::newRow("mailto") << "mailto:support@zelvane.ir" << false;
        QTest::newRow("tel") << "tel:+982100000000" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://zelvane.ir/" << false;
        QTest::newRow("about") << "about:blank" << false;
        QTest::newRow("data") << "data:text/html,<b>pay</b>" << false;
        QTest::newRow("no host") << "https:///pay" << false;
    }

    void onlyTheWebLoads()
    {
        QFETCH(QString, target);
        QFETCH(bool, loads);
        // The rule is static and needs only the target: what the watch has seen before plays no
        // part in it.
        QCOMPARE(PaymentReturnWatch::mayLoad(QUrl(target)), loads);
    }

    // Every row is the page's navigations in order; the page closes at most once, at `closesAt`
    // (-1: it stays open), with `outcome`. Nothing after that closes it again.
    void returnRules_data()
    {
        QTest::addColumn<QString>("siteUrl");
        QTest::addColumn<QList<Navigation>>("navigations");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("closesAt");

        const QString none = QStringLiteral("none");
        const QString success = QStringLiteral("PaymentOutcome.success");
        const QString failed = QStringLiteral("PaymentOutcome.failed");
        const QString canceled = QStringLiteral("PaymentOutcome.canceled");
        const QString unknown = QStringLiteral("PaymentOutcome.unknown");
        // Two visits of three steps each fill indexes 0 to 5, so `back` is 6. A visit to a return
        // address then covers 6, 7 and 8, and since the page closes on Finished, most closing rows
        // expect back + 2 = 8.
        const QList<Navigation> paid = visit(start) + visit(gateway);
        const int back = int(paid.size()); // the first navigation back on the site

        QTest::newRow("back with status=ok") << site << paid + visit(site + "/?status=ok") << success << back + 2;
        // The address carries two success markers, yet no gateway was seen before it. Without that
        // condition the site's own pages could close the payment before it began.
        QTest::newRow("status=ok before any gateway stays open")
            << site << visit(site + "/pay?status=ok&zelo_paid=1") << none << -1;
        // The start takes indexes 0 to 2, the request for the gateway 3 and the return 4 to 6, so
        // it closes at 6. A gateway counts from its request; a return has to load.
        QTest::newRow("the gateway only being asked for counts")
            << site << visit(start) + asked(gateway) + visit(site + "/?status=ok") << success << 6;
        QTest::newRow("a return only asked for closes nothing")
            << site << paid + asked(site + "/?status=ok") + Navigation{site + "/?status=ok", Step::Started} << none << -1;
        // Started is at 6 and Finished at 7, hence back + 1. The start of a page does not decide,
        // since it may still redirect or fail.
        QTest::newRow("a started return decides nothing until it loads")
            << site << paid + Navigation{site + "/?status=ok", Step::Started} + loaded(site + "/?status=ok") << success
            << back + 1;
        QTest::newRow("a return on the gateway is no return")
            << site << paid + visit("https://pay.example.com/done?status=ok&success=1") << none << -1;

        // Which host is the site.
        QTest::newRow("a sub-domain is the site: no gateway")
            << site << visit("https://www.zelvane.ir/pay") + visit(site + "/?status=ok") << none << -1;
        QTest::newRow("a sub-domain is the site: a return")
            << site << paid + visit("https://www.zelvane.ir/?success=1") << success << back + 2;
        // The start fills 0 to 2, the look-alike host 3 to 5 and the return 6 to 8. The name must
        // match the site's whole host or follow a dot; a plain "ends with" test would take this
        // host for the site.
        QTest::newRow("a host ending with the site's name is a gateway")
            << site << visit(start) + visit("https://evilzelvane.ir/pay") + visit(site + "/?status=ok") << success << 8;
        QTest::newRow("a host ending with the site's name is no return")
            << site << paid + visit("https://evilzelvane.ir/?status=ok") << none << -1;
        // Site and gateway are told apart by port as well as host. The visit to port 8443 fills 0
        // to 2 and counts as a gateway, so the return that follows closes at 5.
        QTest::newRow("another port of the site host is a gateway")
            << site << visit("https://zelvane.ir:8443/pay") + visit(site + "/?status=ok") << success << 5;
        QTest::newRow("another port of the site host is no return")
            << site << paid + visit("https://zelvane.ir:8443/?status=ok") << none << -1;
        // 443 is the default port of https, so writing it out must not make the address foreign.
        // Ports have to be compared after the default is filled in.
        QTest::newRow("the site's own port written out is the site")
            << site << paid + visit("https://zelvane.ir:443/?status=ok") << success << back + 2;
        // The scheme is part of what makes the site, so a marker on plain http does not count for
        // a site on https.
        QTest::newRow("another scheme of the site host is no return")
            << site << paid + visit("http://zelvane.ir/?status=ok") << none << -1;
        QTest::newRow("ftp on the site host is no return")
            << site << paid + visit("ftp://zelvane.ir/?status=ok") << none << -1;
        // Only a web address can be a gateway. A foreign ftp address leaves the watch as if no
        // gateway had been visited, and the site's status=ok then closes nothing.
        QTest::newRow("ftp elsewhere is no gateway")
            << site << visit("ftp://pay.example.com/") + visit(site + "/?status=ok") << none << -1;
        QTest::newRow("a deep link is no gateway")
            << site << visit("zelvane://pay?status=ok") + visit(site + "/?status=ok") << none << -1;
        QTest::newRow("the site host in capitals")
            << site << paid + visit("https://ZELVANE.IR/?status=ok") << success << back + 2;

        // Frames inside the page never count.
        QTest::newRow("a gateway in a frame is no gateway")
            << site << visit(start) + inFrame(gateway) + visit(site + "/?status=ok") << none << -1;
        QTest::newRow("the site in a frame is no return")
            << site << paid + inFrame(site + "/?status=ok") + visit(site + "/thanks") << none << -1;

        // The markers, in the rules' order: cancel before failure before success.
        QTest::newRow("cancel and success: canceled") << site << paid + visit(site + "/?status=cancel&success=1") << canceled << back + 2;
        // The order of the parameters does not matter, the kind of marker does: cancel is looked
        // for first in the whole query, so success=1 in front of it changes nothing.
        QTest::newRow("success and cancel: canceled") << site << paid + visit(site + "/?success=1&status=cancel") << canceled << back + 2;
        QTest::newRow("failed and success: failed") << site << paid + visit(site + "/?status=failed&success=1") << failed << back + 2;
        QTest::newRow("cancel and failed: canceled") << site << paid + visit(site + "/?payment_failed=1&cancelled=1") << canceled << back + 2;
        // "nok" is read as canceled, not as failed.
        QTest::newRow("status=nok") << site << paid + visit(site + "/?status=nok") << canceled << back + 2;
        QTest::newRow("status=canceled") << site << paid + visit(site + "/?status=canceled") << canceled << back + 2;
        QTest::newRow("status=cancelled") << site << paid + visit(site + "/?status=cancelled") << canceled << back + 2;
        QTest::newRow("cancelled=1") << site << paid + visit(site + "/?cancelled=1") << canceled << back + 2;
        QTest::newRow("status=failed") << site << paid + visit(site + "/?status=failed") << failed << back + 2;
        QTest::newRow("payment_failed=1") << site << paid + visit(site + "/?payment_failed=1") << failed << back + 2;
        QTest::newRow("error=1") << site << paid + visit(site + "/?error=1") << failed << back + 2;
        QTest::newRow("payment_error=1") << site << paid + visit(site + "/?payment_error=1") << failed << back + 2;
        // The name alone is not a marker; its value has to be 1. An error=0 leaves the page open.
        QTest::newRow("error=0") << site << paid + visit(site + "/?error=0") << none << -1;
        QTest::newRow("success=1") << site << paid + visit(site + "/?success=1") << success << back + 2;
        QTest::newRow("payment_ok=1") << site << paid + visit(site + "/?payment_ok=1") << success << back + 2;
        QTest::newRow("zelo_paid=1") << site << paid + visit(site + "/?zelo_paid=1") << success << back + 2;
        QTest::newRow("subscribed=1") << site << paid + visit(site + "/?subscribed=1") << success << back + 2;
        // Names and values are compared without regard to case, unlike the answer names the opener
        // reads.
        QTest::newRow("STATUS=OK in capitals") << site << paid + visit(site + "/?STATUS=OK") << success << back + 2;
        QTest::newRow("status=ok after another parameter") << site << paid + visit(site + "/?order=12&status=ok") << success << back + 2;
        // %6F is the letter o, so the value has to be decoded before it is compared.
        QTest::newRow("status=ok percent-encoded") << site << paid + visit(site + "/?status=%6Fk") << success << back + 2;
        QTest::newRow("status=ok before a fragment") << site << paid + visit(site + "/?status=ok#receipt") << success << back + 2;
        QTest::newRow("status=ok in the fragment alone") << site << paid + visit(site + "/#status=ok") << none << -1;
        QTest::newRow("status=okay") << site << paid + visit(site + "/?status=okay") << none << -1;
        QTest::newRow("unsubscribed=1 is not subscribed=1") << site << paid + visit(site + "/?unsubscribed=1") << none << -1;
        // Whole values are compared: "10" begins with "1" but is not it. The next row checks the
        // same for names, where "nosuccess" ends with "success".
        QTest::newRow("success=10 is not success=1") << site << paid + visit(site + "/?success=10") << none << -1;
        QTest::newRow("nosuccess=1 is not success=1") << site << paid + visit(site + "/?nosuccess=1") << none << -1;
        QTest::newRow("a marker in the path is no marker") << site << paid + visit(site + "/status=ok/success=1") << none << -1;
        QTest::newRow("no marker") << site << paid + visit(site + "/wallet") << none << -1;

        // The service's verify address applies the payment: it counts once it has loaded, and even
        // then only as "unknown" (the opener asks the service).
        const QString verify = site + "/payment/verify?order=12&success=1";
        // The address carries success=1, and still the answer is unknown: a success marker on the
        // verify address is not proof of payment. With request, start and load at 6, 7 and 8 it
        // closes at back + 2.
        QTest::newRow("verify address: unknown once loaded")
            << site << paid + asked(verify) + Navigation{verify, Step::Started} + loaded(verify) << unknown << back + 2;
        // The verify address has two forms, the path /payment/verify and this action=verify in the
        // query. Both give the same answer.
        QTest::newRow("verify by its action") << site << paid + visit(site + "/api/zelo.php?action=verify&order=12") << unknown << back + 2;
        QTest::newRow("verify with a trailing slash") << site << paid + visit(site + "/payment/verify/") << unknown << back + 2;
        // The verify address is asked for at 6 and started at 7, then redirects: the return is
        // asked for at 8 and loads at 9, so back + 3. Since the verify address itself never
        // finishes, the return's success decides instead of unknown.
        QTest::newRow("verify redirecting to the return")
            << site << paid + asked(verify) + Navigation{verify, Step::Started} + asked(site + "/?zelo_paid=1&status=ok") + loaded(site + "/?zelo_paid=1&status=ok")
            << success << back + 3;
        // Cancel and failure markers still count on the verify address, unlike success ones. The
        // next row shows that failure also wins over a success=1 beside it.
        QTest::newRow("verify saying canceled") << site << paid + visit(site + "/payment/verify?status=cancel") << canceled << back + 2;
        QTest::newRow("verify saying failed") << site << paid + visit(site + "/payment/verify?payment_error=1&success=1") << failed << back + 2;
        QTest::newRow("verify before any gateway") << site << visit(site + "/payment/verify?success=1") << none << -1;
        QTest::newRow("verify on the gateway") << site << paid + visit("https://pay.example.com/payment/verify") << none << -1;
        QTest::newRow("verify in a frame") << site << paid + inFrame(site + "/payment/verify") << none << -1;

        // The dev service's roads: its gateway on the second loopback origin.
        const QString dev = QStringLiteral("http://127.0.0.1:8470");
        // Both addresses use port 8470, so it is the differing loopback host that makes the second
        // one a gateway. The two visits fill indexes 0 to 5.
        const QList<Navigation> atGateway = visit(dev + "/api/zelo.php?action=pay&order=3") + visit("http://127.0.0.2:8470/gateway?order=3");
        // The verify address is asked for at 6 and started at 7 without loading, and the return
        // visit takes 8 to 10, closing at 10. The cancel and fail rows below skip the verify steps
        // and close at 8.
        QTest::newRow("dev: pay") << dev
                                  << atGateway + asked(dev + "/payment/verify?order=3") + Navigation{dev + "/payment/verify?order=3", Step::Started}
                + visit(dev + "/?zelo_paid=1&status=ok")
                                  << success << 10;
        QTest::newRow("dev: cancel") << dev << atGateway + visit(dev + "/?status=cancel") << canceled << 8;
        QTest::newRow("dev: fail") << dev << atGateway + visit(dev + "/?status=failed") << failed << 8;
        // Here the host is the same and the port differs. The gateway fills 0 to 2 and the return
        // 3 to 5, so it closes at 5.
        QTest::newRow("dev: another port of loopback is a gateway")
            << dev << visit("http://127.0.0.1:9999/") + visit(dev + "/?status=ok") << success << 5;

        // Once closed, nothing closes it again.
        QTest::newRow("closes once") << site
                                     << paid + visit(site + "/?status=ok") + visit(site + "/?status=cancel") + visit(site + "/?status=failed")
                                     << success << back + 2;
    }

    // Feeds a row's navigations to one watch and notes the index at which it first gives an
    // outcome. The index is compared too, because the right outcome at the wrong step would close
    // the page too early or too late.
    void returnRules()
    {
        QFETCH(QString, siteUrl);
        QFETCH(QList<Navigation>, navigations);
        QFETCH(QString, outcome);
        QFETCH(int, closesAt);

        // The braces matter: with round brackets this line would declare a function taking a QUrl
        // instead of making a watch.
        PaymentReturnWatch watch{QUrl(siteUrl)};
        std::optional<PaymentOutcome> closedWith;
        // -1 means still open, the same value the table uses, so open and closed rows share one
        // comparison.
        int closedAt = -1;
        for (int i = 0; i < navigations.size(); ++i) {
            const Navigation &seen = navigations.at(i);
            const std::optional<PaymentOutcome> said = watch.navigated(QUrl(seen.address), seen.step, seen.mainFrame);
            if (!said)
                continue;
            // The loop goes on after the first outcome, so the rest of the row also checks that a
            // closed watch stays silent. A second outcome fails here with its index.
            QVERIFY2(closedAt == -1, qPrintable(QStringLiteral("closed again at %1").arg(i)));
            closedWith = said;
            closedAt = i;
        }
        QCOMPARE(outcomeName(closedWith), outcome);
        QCOMPARE(closedAt, closesAt);
        QCOMPARE(watch.finished(), closesAt != -1);
        // The bar's buttons do nothing either once it has closed itself.
        if (closedAt != -1)
            QCOMPARE(outcomeName(watch.finish(PaymentOutcome::Canceled)), QStringLiteral("none"));
    }

    // The outcomes travel as int because the enum has no meta-type declaration in this file; the
    // test casts them back. The two loops give four rows, among them the same outcome twice.
    void finishesOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        for (const PaymentOutcome a : {PaymentOutcome::Canceled, PaymentOutcome::Unknown})
            for (const PaymentOutcome b : {PaymentOutcome::Canceled, PaymentOutcome::Unknown})
                QTest::addRow("%s then %s", qPrintable(PaymentOutcomes::name(a)), qPrintable(PaymentOutcomes::name(b)))
                    << int(a) << int(b);
    }

    void finishesOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        PaymentReturnWatch watch{QUrl(site)};
        // The first finish() hands back the outcome it was given, which tells the caller to close
        // the page. Later calls return nothing, even with the same outcome.
        QCOMPARE(outcomeName(watch.finish(PaymentOutcome(first))), PaymentOutcomes::name(PaymentOutcome(first)));
        QVERIFY(watch.finished());
        QCOMPARE(outcomeName(watch.finish(PaymentOutcome(second))), QStringLiteral("none"));
        // Nor does a return the page sees while it goes.
        QCOMPARE(outcomeName(watch.navigated(QUrl(gateway), Step::Finished)), QStringLiteral("none"));
        // The watch has just been sent to a gateway, so this address would normally count as a
        // success. Only having finished keeps it silent.
        QCOMPARE(outcomeName(watch.navigated(QUrl(site + "/?status=ok"), Step::Finished)), QStringLiteral("none"));
    }

    void doneAfterPayingIsUnknown()
    {
        PaymentReturnWatch watch{QUrl(site)};
        // Finished alone is enough for the watch to note the gateway, without a request or start
        // before it. The last address is back on the site but has no marker, so no step closes the
        // page. The explicit QString gives the three list elements one type.
        for (const QString &address : {start, gateway, QString(site + "/wallet")})
            QVERIFY(!watch.navigated(QUrl(address), Step::Finished));
        QVERIFY(watch.gatewayVisited());
        // Done is the buyer's word, not a result from the service, so it stays unknown even after
        // a gateway visit.
        QCOMPARE(outcomeName(watch.finish(PaymentOutcome::Unknown)), QStringLiteral("PaymentOutcome.unknown"));
    }

    // The opener hands the page its address and title, and reads the name the page answered.
    void openerReadsTheAnswer_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: the page closed without one
        QTest::addColumn<QString>("outcome");

        QTest::newRow("success") << QVariant(QStringLiteral("success")) << "PaymentOutcome.success";
        QTest::newRow("failed") << QVariant(QStringLiteral("failed")) << "PaymentOutcome.failed";
        QTest::newRow("canceled") << QVariant(QStringLiteral("canceled")) << "PaymentOutcome.canceled";
        QTest::newRow("unknown") << QVariant(QStringLiteral("unknown")) << "PaymentOutcome.unknown";
        // A name the opener does not know must not be read as success or as no answer. It becomes
        // unknown, and so do capitals and a value that is not a name.
        QTest::newRow("another name") << QVariant(QStringLiteral("paid")) << "PaymentOutcome.unknown";
        QTest::newRow("the name in capitals") << QVariant(QStringLiteral("SUCCESS")) << "PaymentOutcome.unknown";
        QTest::newRow("no name") << QVariant(true) << "PaymentOutcome.unknown";
        // No answer at all is kept apart from an unknown one: the opener gets an empty optional,
        // shown as "none".
        QTest::newRow("closed without an answer") << QVariant() << "none";
    }

    void openerReadsTheAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, outcome);

        Navigator navigator(nullptr);
        // The QML address is registered so that the route can be pushed, but nothing loads it: the
        // test answers pushRequested itself with a plain QObject.
        navigator.registerPage(Routes::Payment, QUrl(QStringLiteral("qrc:/pages/Payment.qml")));
        QObject page;
        QVariantMap arguments;
        // Stands in for the part of the program that makes pages. It keeps the arguments for the
        // checks below and gives the page to the navigator under the push's token, which ties a
        // later answer to the waiting opener.
        connect(&navigator, &Navigator::pushRequested, this, [&](const QUrl &, const QVariantMap &properties, int token) {
            arguments = properties;
            navigator.pageMade(token, &page);
            // Queued, so the page answers from the event loop after the push has returned and the
            // opener is waiting, as a real page would. The captured references stay valid because
            // runSync() keeps this function's locals alive until the answer has come.
            QMetaObject::invokeMethod(
                &navigator,
                [&] {
                    // An invalid QVariant stands for a page that just closes, so it takes the
                    // close() path instead of being sent as an answer.
                    if (answer.isValid())
                        QVERIFY(navigator.answer(&page, answer));
                    else
                        QVERIFY(navigator.close(&page));
                },
                Qt::QueuedConnection);
        });
        const std::optional<PaymentOutcome> read = runSync(openPaymentPage(&navigator, start, QStringLiteral("Buy Zelo")));
        QCOMPARE(arguments.value(QStringLiteral("url")).toString(), start);
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("Buy Zelo"));
        QCOMPARE(outcomeName(read), outcome);
    }

    // After the gateway the page leaves "unknown" for whatever closes it: the opener hears it however
    // the page goes (its own back, a tab or a link that pops to the shell, sign-out, the page destroyed).
    void openerHearsTheAnswerLeftForClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leftAnswer");
        QTest::addColumn<QString>("outcome");
        // Four ways to close, each with and without an answer left beforehand, make eight rows.
        // The way of closing must not change what the opener hears: unknown if an answer was left,
        // none if not.
        for (const QString &how : {QStringLiteral("close"), QStringLiteral("back"), QStringLiteral("popToShell"), QStringLiteral("destroyed")}) {
            QTest::addRow("%s after the gateway", qPrintable(how)) << how << true << "PaymentOutcome.unknown";
            QTest::addRow("%s before it", qPrintable(how)) << how << false << "none";
        }
    }

    void openerHearsTheAnswerLeftForClosing()
    {
        QFETCH(QString, how);
        QFETCH(bool, leftAnswer);
        QFETCH(QString, outcome);

        Navigator navigator(nullptr);
        navigator.registerPage(Routes::Payment, QUrl(QStringLiteral("qrc:/pages/Payment.qml")));
        // On the heap, so that the "destroyed" rows can delete the page while the opener is still
        // waiting for it.
        auto page = std::make_unique<QObject>();
        // Counts late answers the navigator accepted, which must stay 0. The "destroyed" rows do
        // not try one, having no page left to answer with.
        int answersGiven = 0;
        connect(&navigator, &Navigator::pushRequested, this, [&](const QUrl &, const QVariantMap &, int token) {
            navigator.pageMade(token, page.get());
            // back() and popToShell() are not told which page to close; they work on the
            // navigator's own picture of the stack. It therefore has to know that one page lies
            // above the shell and which one is on top.
            navigator.setDepth(1);
            navigator.setTopPage(page.get());
            QMetaObject::invokeMethod(
                &navigator,
                [&] {
                    // Has to come before the closing below: the navigator keeps this answer and
                    // delivers it when the page goes. Left out, the same closing gives the opener
                    // none.
                    if (leftAnswer)
                        QVERIFY(navigator.answerOnClose(page.get(), QStringLiteral("unknown")));
                    if (how == QLatin1String("close"))
                        QVERIFY(navigator.close(page.get()));
                    else if (how == QLatin1String("back"))
                        QVERIFY(navigator.back());
                    else if (how == QLatin1String("popToShell"))
                        navigator.popToShell();
                    else
                        page.reset();
                    // Closing already: a later answer is stale, and nothing is heard twice.
                    if (page)
                        answersGiven += navigator.answer(page.get(), QStringLiteral("success")) ? 1 : 0;
                },
                Qt::QueuedConnection);
        });
        // Returns once the queued block has closed the page, so both checks after it see the final
        // state.
        const std::optional<PaymentOutcome> read = runSync(openPaymentPage(&navigator, start, QStringLiteral("Buy Zelo")));
        QCOMPARE(outcomeName(read), outcome);
        QCOMPARE(answersGiven, 0);
    }

    // Without a navigator there is nowhere to push the page, so the opener must finish with no
    // outcome rather than wait for an answer that cannot come.
    void openerWithoutNavigatorHearsNone()
    {
        QCOMPARE(outcomeName(runSync(openPaymentPage(nullptr, start, QStringLiteral("Buy Zelo")))), QStringLiteral("none"));
    }
};

// The tests draw nothing, so an application without a GUI is enough, but the queued calls in the
// opener tests do need its event loop.
QTEST_GUILESS_MAIN(TestPaymentReturn)
#include "tst_paymentreturn.moc"
