// The payment page's view-model without a window: start-up (the address check, the session's cookies
// into the page's profile), what the web view may load, and that the page closes once, with the
// answer its buttons, its keys or the return address give.
#include "account/ui/wallet/paymentpagemodel.h"
#include "core/text/s.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

const QUrl site(QStringLiteral("https://zelvane.ir"));
const QString payAt = QStringLiteral("https://zelvane.ir/api/zelo.php?action=pay&order=12");
const QUrl gateway(QStringLiteral("https://pay.example.com/checkout?order=12"));

// The value is derived from the name, so a copy that mixed up two cookies would show. The path
// stays empty unless given, which lets the tests see what path the page fills in by itself.
QNetworkCookie cookie(const QByteArray &name, const QString &domain, const QString &path = {})
{
    QNetworkCookie made(name, "value-of-" + name);
    made.setDomain(domain);
    made.setPath(path);
    return made;
}

// One call of the model's setCookie dependency, kept with its arguments so a test can check where
// a cookie went as well as what it held.
struct SetCookie
{
    // Not owned; it is the pointer the model handed over, compared by address with the fixture's
    // m_profile.
    QObject *profile = nullptr;
    QNetworkCookie cookie;
    QUrl origin;
};

} // namespace

// The model's outside world is replaced by lambdas that read and write the members below. They
// capture `this`, so a model must not outlive the test object, and a test has to fill m_jar or set
// a failure flag before componentComplete(), because that is when start-up reads them.
class TestPaymentPage : public QObject
{
    Q_OBJECT

    QList<QNetworkCookie> m_jar;
    bool m_jarFails = false;
    bool m_storeFails = false;
    QList<SetCookie> m_set;
    QList<QUrl> m_opened;
    QObject m_profile;

    // Builds a model that has its address and profile but has not started. Start-up begins with
    // componentComplete(), left to the caller so that a test can look at the state before it or
    // attach a spy first.
    std::unique_ptr<PaymentPageModel> page(const QString &url = payAt)
    {
        auto model = std::make_unique<PaymentPageModel>(PaymentPageModel::Dependencies{
            .site = site,
            .siteCookies = [this]() -> QCoro::Task<QList<QNetworkCookie>> {
                // The lambda is a coroutine, so this exception is held in the task and comes out
                // where the task is awaited, not at the call. Nothing in the body really suspends,
                // which lets the tests check results straight after componentComplete() without
                // waiting.
                if (m_jarFails)
                    throw std::runtime_error("the jar is closed");
                co_return m_jar;
            },
            .setCookie =
                [this](QObject *profile, const QNetworkCookie &cookie, const QUrl &origin) {
                    // Thrown before the append, so a failing store leaves m_set empty;
                    // aFailedCookieCopyStillOpensThePage() counts on that.
                    if (m_storeFails)
                        throw std::runtime_error("no cookie store");
                    m_set.append({profile, cookie, origin});
                },
            .openExternal =
                [this](const QUrl &url) {
                    // Records the address instead of handing it to the desktop, so an empty
                    // m_opened proves that nothing was sent out.
                    m_opened.append(url);
                    return true;
                }});
        model->setUrl(url);
        model->setProfile(&m_profile);
        return model;
    }

    // A page whose start-up is done and whose browser has been to the gateway.
    std::unique_ptr<PaymentPageModel> pageAtGateway()
    {
        // Start-up first, then the payment address, then the gateway, each asked for, started and
        // finished as a web view would report it. A return address means something to the model
        // only after this visit; tests of returns and refusals therefore start here.
        auto model = page();
        model->componentComplete();
        for (const QUrl &address : {QUrl(payAt), gateway}) {
            model->allowNavigation(address, true);
            model->pageStarted(address);
            model->pageFinished(address);
        }
        return model;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so no jar,
    // failure flag or record leaks from one row to the next. m_profile is not reset: it serves
    // only as an identity to compare with.
    void init()
    {
        m_jar.clear();
        m_jarFails = false;
        m_storeFails = false;
        m_set.clear();
        m_opened.clear();
    }

    // The rows fail for different reasons: nothing left after trimming, a scheme that is not http
    // or https, or the right scheme without a host. The deep link also carries status=ok, which
    // must not be taken as a payment result.
    void anAddressThatIsNoWebAddressShowsTheError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  \t ";
        QTest::newRow("deep link") << "zelvane://payment?status=ok";
        QTest::newRow("ftp") << "ftp://zelvane.ir/pay";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("no host") << "https://";
    }

    void anAddressThatIsNoWebAddressShowsTheError()
    {
        QFETCH(QString, url);
        // With a cookie in the jar, the empty m_set further down shows that the copy was skipped
        // for a bad address, not that there was nothing to copy.
        m_jar = {cookie("PHPSESSID", "zelvane.ir")};
        auto model = page(url);
        // The model counts as loading from the moment it is made, before start-up has run; the
        // error is what ends it.
        QVERIFY(model->loading());
        model->componentComplete();
        QCOMPARE(model->error(), S::invalidPaymentUrl());
        QVERIFY(!model->loading());
        QVERIFY(!model->webShown());
        QVERIFY(model->startUrl().isEmpty());
        // Nothing of the session went anywhere.
        QVERIFY(m_set.isEmpty());
        // Retry checks again, with the same answer; Open website has nothing to open.
        QSignalSpy changes(model.get(), &PaymentPageModel::changed);
        // The address has not changed, so the outcome must not either. The spy is attached after
        // the first start-up, so it counts the changes of the retry alone.
        model->retry();
        QVERIFY(changes.count() >= 2); // loading, then the error again
        QCOMPARE(model->error(), S::invalidPaymentUrl());
        QVERIFY(!model->loading());
        QVERIFY(!model->webShown());
        model->openExternally();
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!model->finished());
    }

    void startUpCopiesTheSessionThenShowsTheWeb()
    {
        // This cookie has each attribute set away from its default, so one lost in the copy shows
        // up below. The second cookie has no domain and no expiry, to check that neither is
        // invented for it.
        QNetworkCookie session = cookie("PHPSESSID", ".zelvane.ir");
        session.setSecure(true);
        session.setHttpOnly(true);
        session.setExpirationDate(QDateTime(QDate(2031, 5, 4), QTime(3, 2, 1), Qt::UTC));
        session.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
        m_jar = {session, cookie("zv_lang", "", "/")};
        // The blanks around the address have to be trimmed before it is checked and loaded:
        // startUrl() is compared with the bare payAt.
        auto model = page("  " + payAt + " ");
        model->componentComplete();

        QCOMPARE(m_set.size(), 2);
        QCOMPARE(m_set.at(0).profile, &m_profile);
        // The origin is the site's root with its slash, although the site was configured without
        // one, and it does not carry the path or query of the payment address.
        QCOMPARE(m_set.at(0).origin, QUrl("https://zelvane.ir/"));
        const QNetworkCookie &copied = m_set.at(0).cookie;
        QCOMPARE(copied.name(), QByteArray("PHPSESSID"));
        QCOMPARE(copied.value(), QByteArray("value-of-PHPSESSID"));
        // The jar's ".zelvane.ir" loses its leading dot, and the empty path becomes "/". The
        // value, flags, expiry and same-site policy pass through unchanged.
        QCOMPARE(copied.domain(), QStringLiteral("zelvane.ir"));
        QCOMPARE(copied.path(), QStringLiteral("/"));
        QVERIFY(copied.isSecure());
        QVERIFY(copied.isHttpOnly());
        QCOMPARE(copied.expirationDate(), session.expirationDate());
        QCOMPARE(copied.sameSitePolicy(), QNetworkCookie::SameSite::Lax);
        QCOMPARE(m_set.at(1).cookie.name(), QByteArray("zv_lang"));
        QCOMPARE(m_set.at(1).cookie.domain(), QString());
        QVERIFY(m_set.at(1).cookie.isSessionCookie());

        // The web view may be shown only once the cookies are in the profile, or its first request
        // would go out without the session. Here both have happened by the time
        // componentComplete() returns.
        QVERIFY(model->webShown());
        QCOMPARE(model->startUrl(), QUrl(payAt));
        QCOMPARE(model->error(), QString());
        // Loading until the web view says its page has loaded.
        QVERIFY(model->loading());
        model->pageStarted(QUrl(payAt));
        model->pageFinished(QUrl(payAt));
        QVERIFY(!model->loading());
    }

    // A domain cookie (the jar's leading dot) keeps its domain; a host's own cookie gets none, so the
    // page's store keeps it for the site's host alone (no Domain attribute the site never set).
    void cookiesKeepTheirScope_data()
    {
        // The first two columns are the cookie as the jar holds it, the last two what the page's
        // copy must say. An empty pageDomain means a cookie for the host alone, and an empty path
        // in the jar becomes "/".
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pageDomain");
        QTest::addColumn<QString>("pagePath");

        QTest::newRow("the site's host alone") << "zelvane.ir"
                                               << "/"
                                               << ""
                                               << "/";
        QTest::newRow("a domain cookie") << ".zelvane.ir"
                                         << "/api"
                                         << "zelvane.ir"
                                         << "/api";
        QTest::newRow("a sub-domain's") << " .www.zelvane.ir "
                                        << "/a/b"
                                        << "www.zelvane.ir"
                                        << "/a/b";
        QTest::newRow("no domain") << ""
                                   << ""
                                   << ""
                                   << "/";
        QTest::newRow("blanks") << "   "
                                << ""
                                << ""
                                << "/";
        // Removing the dot leaves nothing, so this ends up like a cookie without a domain.
        QTest::newRow("a lone dot") << "."
                                    << "/"
                                    << ""
                                    << "/";
        QTest::newRow("one dot removed, not two") << "..zelvane.ir"
                                                  << "/"
                                                  << ".zelvane.ir"
                                                  << "/";
    }

    void cookiesKeepTheirScope()
    {
        QFETCH(QString, domain);
        QFETCH(QString, path);
        QFETCH(QString, pageDomain);
        QFETCH(QString, pagePath);
        const QList<QNetworkCookie> copies = PaymentPageModel::pageCookies({cookie("a", domain, path)}, site);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().domain(), pageDomain);
        QCOMPARE(copies.first().path(), pagePath);
    }

    // While the page holds the session, nothing on the site's host but the site itself loads, in any
    // frame: the cookies would go along to whatever listens on another port.
    void theSiteHostElsewhereIsRefusedWithTheSession_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loads");

        for (const bool session : {true, false}) {
            const char *held = session ? "with the session" : "without it";
            QTest::addRow("the site, %s", held) << session << "https://zelvane.ir/wallet" << true;
            QTest::addRow("its port written out, %s", held) << session << "https://zelvane.ir:443/wallet" << true;
            QTest::addRow("another port, %s", held) << session << "https://zelvane.ir:8443/steal" << !session;
            QTest::addRow("plain http, %s", held) << session << "http://zelvane.ir/steal" << !session;
            QTest::addRow("a sub-domain's other port, %s", held) << session << "https://pay.zelvane.ir:8443/" << !session;
            QTest::addRow("a sub-domain, %s", held) << session << "https://pay.zelvane.ir/" << true;
            QTest::addRow("the gateway, %s", held) << session << gateway.toString() << true;
            // The host ends with the same letters but not at a dot, so it is neither the site nor
            // a sub-domain, and its unusual port does not matter.
            QTest::addRow("a name ending like the site's, %s", held) << session << "https://evilzelvane.ir:8443/" << true;
        }
    }

    void theSiteHostElsewhereIsRefusedWithTheSession()
    {
        QFETCH(bool, session);
        QFETCH(QString, target);
        QFETCH(bool, loads);
        if (session)
            m_jar = {cookie("PHPSESSID", "zelvane.ir")};
        // The jar has to be filled by now, since pageAtGateway() runs start-up and the copy
        // happens there.
        auto model = pageAtGateway();
        QCOMPARE(model->allowNavigation(QUrl(target), true), loads);
        QCOMPARE(model->allowNavigation(QUrl(target), false), loads);
    }

    // The first gateway is told once, and only for the page itself (not a frame).
    void tellsTheFirstGatewayOnce()
    {
        auto model = page();
        model->componentComplete();
        // Attached after start-up and before the first navigation. The payment address is on the
        // site and the second call is a frame's, so the count must still be 0 before the gateway
        // is asked for by the page itself.
        QSignalSpy reached(model.get(), &PaymentPageModel::gatewayReached);
        model->allowNavigation(QUrl(payAt), true);
        model->allowNavigation(gateway, false);
        QCOMPARE(reached.count(), 0);
        model->allowNavigation(gateway, true);
        model->pageStarted(gateway);
        model->pageFinished(gateway);
        // A second foreign host, as when a gateway passes the buyer on to a bank. It must not
        // raise the signal again, nor may the started and finished reports of the first one.
        model->allowNavigation(QUrl("https://bank.example.com/3ds"), true);
        QCOMPARE(reached.count(), 1);
        QVERIFY(model->gatewayVisited());
    }

    void aFailedCookieCopyStillOpensThePage_data()
    {
        QTest::addColumn<bool>("jarFails");
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("the jar fails") << true << false;
        QTest::newRow("the store fails") << false << true;
    }

    // Losing the cookies costs the buyer the session in the page but must not block the payment,
    // so start-up swallows either failure and shows the web without an error. m_set is empty in
    // both rows: the jar gives no cookies, or the store throws on them.
    void aFailedCookieCopyStillOpensThePage()
    {
        QFETCH(bool, jarFails);
        QFETCH(bool, storeFails);
        m_jar = {cookie("PHPSESSID", "zelvane.ir"), cookie("zv_lang", "zelvane.ir")};
        m_jarFails = jarFails;
        m_storeFails = storeFails;
        auto model = page();
        model->componentComplete();
        QVERIFY(m_set.isEmpty());
        QVERIFY(model->webShown());
        QCOMPARE(model->error(), QString());
    }

    // Every navigation, of the page or a frame: only the web loads, and nothing refused goes to the
    // desktop or closes the page.
    void onlyTheWebLoads_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("loads");

        // A blank or data: address loads in a frame but not as the page itself, as the two
        // about:blank rows show. Other schemes are refused in both places.
        QTest::newRow("the gateway") << gateway.toString() << true << true;
        QTest::newRow("the gateway in a frame") << gateway.toString() << false << true;
        QTest::newRow("a deep link") << "zelvane://live/mina" << true << false;
        QTest::newRow("a deep link in a frame") << "zelvane://live/mina" << false << false;
        QTest::newRow("a bank's app") << "intent://pay#Intent;scheme=bank;end" << true << false;
        QTest::newRow("mailto") << "mailto:support@zelvane.ir" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("a blank page") << "about:blank" << true << false;
        QTest::newRow("a blank frame") << "about:blank" << false << true;
        QTest::newRow("a drawn frame") << "data:text/html,<b>card</b>" << false << true;
    }

    void onlyTheWebLoads()
    {
        QFETCH(QString, target);
        QFETCH(bool, mainFrame);
        QFETCH(bool, loads);
        auto model = pageAtGateway();
        QSignalSpy answers(model.get(), &PaymentPageModel::answered);
        QCOMPARE(model->allowNavigation(QUrl(target + "?status=ok"), mainFrame), loads);
        QCOMPARE(model->allowNavigation(QUrl(target), mainFrame), loads);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(answers.count(), 0);
        QVERIFY(!model->finished());
    }

    // The page closes once, whatever comes after: the first of a return address, Cancel, Done or
    // leaving says how.
    void closesOnce_data()
    {
        // `actions` run in order; `answers` lists what the answered signal said and `leaves`
        // counts the left signals. "ask", "load" and "frame" take a place on the site after a
        // blank. Each row needs an action that closes the page, because the test ends by requiring
        // finished().
        QTest::addColumn<bool>("atGateway");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("leaves");

        QTest::newRow("cancel") << false << QStringList{"cancel"} << QStringList{"canceled"} << 0;
        QTest::newRow("done") << false << QStringList{"done"} << QStringList{"unknown"} << 0;
        QTest::newRow("done after the gateway") << true << QStringList{"done"} << QStringList{"unknown"} << 0;
        QTest::newRow("cancel, then done") << true << QStringList{"cancel", "done", "cancel"} << QStringList{"canceled"} << 0;
        QTest::newRow("done, then cancel") << false << QStringList{"done", "cancel", "leave"} << QStringList{"unknown"} << 0;
        // Before a gateway nothing can have been paid, so leaving raises left without an answer.
        // After one the result is open, and the same action answers "unknown" in the next row.
        QTest::newRow("leave before the gateway") << false << QStringList{"leave", "done"} << QStringList{} << 1;
        QTest::newRow("leave after the gateway") << true << QStringList{"leave", "leave"} << QStringList{"unknown"} << 0;
        QTest::newRow("a return, asked for then loaded")
            << true << QStringList{"ask ?status=ok", "load ?status=ok", "cancel"} << QStringList{"success"} << 0;
        QTest::newRow("a return only asked for, then Done")
            << true << QStringList{"ask ?status=ok", "done", "load ?status=ok"} << QStringList{"unknown"} << 0;
        QTest::newRow("a return loaded") << true << QStringList{"load ?status=failed", "done"} << QStringList{"failed"} << 0;
        QTest::newRow("the verify address once loaded")
            << true << QStringList{"ask /payment/verify", "load /payment/verify", "ask ?status=ok"} << QStringList{"unknown"} << 0;
        QTest::newRow("a return before the gateway is none")
            << false << QStringList{"ask ?status=ok", "load ?status=ok", "cancel"} << QStringList{"canceled"} << 0;
        QTest::newRow("a return in a frame is none")
            << true << QStringList{"frame ?status=ok", "done"} << QStringList{"unknown"} << 0;
    }

    void closesOnce()
    {
        QFETCH(bool, atGateway);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, answers);
        QFETCH(int, leaves);

        auto model = atGateway ? pageAtGateway() : page();
        if (!atGateway)
            model->componentComplete();
        QSignalSpy answered(model.get(), &PaymentPageModel::answered);
        QSignalSpy left(model.get(), &PaymentPageModel::left);
        for (const QString &action : actions) {
            const QString where = action.section(QLatin1Char(' '), 1);
            const QUrl address = QUrl(site.toString() + (where.startsWith('/') ? where : "/" + where));
            if (action == QLatin1String("cancel"))
                model->cancel();
            else if (action == QLatin1String("done"))
                model->done();
            else if (action == QLatin1String("leave"))
                model->leave();
            else if (action.startsWith(QLatin1String("ask ")))
                QVERIFY(model->allowNavigation(address, true));
            else if (action.startsWith(QLatin1String("load ")))
                model->pageFinished(address);
            else if (action.startsWith(QLatin1String("frame ")))
                QVERIFY(model->allowNavigation(address, false));
        }
        // The page answers with the bare name, such as "canceled". Comparing whole lists catches a
        // second answer as well as a wrong one.
        QStringList heard;
        for (const QList<QVariant> &signal : answered)
            heard << signal.first().toString();
        QCOMPARE(heard, answers);
        QCOMPARE(left.count(), leaves);
        QVERIFY(model->finished());
    }

    void browserOpensThePaymentAddress()
    {
        auto model = pageAtGateway();
        model->openExternally();
        // The browser gets the address the payment began with, although the model is at the
        // gateway by now.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(payAt)});
        // The page stays.
        QVERIFY(!model->finished());
    }

    void showsWhereThePageIs()
    {
        auto model = pageAtGateway();
        model->pageAt(gateway);
        // For plain https the host is enough. Over http the scheme and port are shown too, as the
        // next address checks; the path is left out in both cases.
        QCOMPARE(model->place(), QStringLiteral("pay.example.com"));
        model->pageAt(QUrl(QStringLiteral("http://127.0.0.2:8470/gateway")));
        QCOMPARE(model->place(), QStringLiteral("http://127.0.0.2:8470"));
    }
};

QTEST_MAIN(TestPaymentPage)
#include "tst_paymentpage.moc"
