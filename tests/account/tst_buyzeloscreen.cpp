#include "account/ui/wallet/buyzeloscreenmodel.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");
const QString payUrl = QStringLiteral("http://127.0.0.2/pay?order=77");

// Four elements, one of them no package: the packages kept stand at 0, 2 and 3 of the list sent.
QJsonObject shelf()
{
    return {{"success", true},
            {"packages", QJsonArray{QJsonObject{{"amount", 100}, {"price_toman", 10000}}, QStringLiteral("not a package"), QJsonObject{{"amount", 500}, {"price_toman", 45000}, {"vat_toman", 49050}, {"discount_pct", 10}}, QJsonObject{{"amount", 1000}, {"price_toman", 80000}, {"gateway_toman", 82000}}}}};
}

QJsonObject balanceOf(qint64 n)
{
    return {{"success", true}, {"balance", n}};
}

} // namespace

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<PaymentOutcome>)

class TestBuyZeloScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    std::optional<ZvUser> m_viewer;
    QStringList m_notices;
    int m_signInPages = 0;
    std::optional<ZvUser> m_signsIn; // who signs in on the sign-in page
    std::function<void()> m_whileSigningIn;
    // The payment pages opened: {url, title}; and how the next one closes.
    QList<QStringList> m_paymentPages;
    std::optional<PaymentOutcome> m_outcome;
    QHash<QString, ScriptedReply> m_replies; // by action
    // The balance's replies in turn; the last one answers every later read.
    QList<ScriptedReply> m_balances;

    void serve(const QString &action, ScriptedReply reply) { m_replies.insert(action, std::move(reply)); }
    void serve(const QString &action, const QJsonObject &body, int code = 200) { serve(action, ScriptedReply::json(body, code)); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(zeloPath, action); }

    std::unique_ptr<BuyZeloScreenModel> page()
    {
        return std::make_unique<BuyZeloScreenModel>(BuyZeloScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .notice = [this](const QString &text) { m_notices << text; },
            .signInPage = [this]() -> QCoro::Task<> {
                ++m_signInPages;
                m_viewer = m_signsIn;
                if (m_whileSigningIn)
                    m_whileSigningIn();
                co_return;
            },
            .paymentPage = [this](QString url, QString title) -> QCoro::Task<std::optional<PaymentOutcome>> {
                m_paymentPages << QStringList{url, title};
                co_return m_outcome;
            }});
    }

    std::unique_ptr<BuyZeloScreenModel> loadedPage()
    {
        auto model = page();
        model->componentComplete();
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }

    // Buys card `card` and waits until the purchase and the reload after it are over.
    bool bought(BuyZeloScreenModel &model, int card)
    {
        model.buy(card);
        return QTest::qWaitFor([&] { return !model.buying() && !model.loading(); });
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_viewer = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        m_signsIn.reset();
        m_whileSigningIn = nullptr;
        m_notices.clear();
        m_signInPages = 0;
        m_paymentPages.clear();
        m_outcome.reset();
        m_replies.clear();
        m_balances = {ScriptedReply::json(balanceOf(100))};
        serve(QStringLiteral("packages"), shelf());
        serve(QStringLiteral("buy"), QJsonObject{{"success", true}, {"payment_url", payUrl}});
        m_fx->site().on("*", zeloPath, [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("balance"))
                return m_balances.size() > 1 ? m_balances.takeFirst() : m_balances.first();
            return m_replies.value(action, ScriptedReply::json({{"success", false}}, 404));
        });
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // Signed out the shop shows its packages and no balance read; a tap asks for the sign-in, and
    // closing it without signing in leaves everything as it was.
    void signedOutBrowsesAndTheGateChangesNothing()
    {
        m_viewer.reset();
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(!model->signedIn());
        QCOMPARE(model->packages().size(), 3);
        QCOMPARE(model->balanceText(), S::zeloCount(0));
        QVERIFY(!model->balanceFailed());
        QVERIFY(calls(QStringLiteral("balance")).isEmpty());
        const QVariantList cards = model->cards();

        runSync(model->buy(1));
        QCOMPARE(m_signInPages, 1);
        QVERIFY(!model->buying());
        QVERIFY(calls(QStringLiteral("buy")).isEmpty());
        QVERIFY(calls(QStringLiteral("balance")).isEmpty());
        QCOMPARE(calls(QStringLiteral("packages")).size(), 1);
        QVERIFY(m_paymentPages.isEmpty());
        QVERIFY(m_notices.isEmpty());
        QCOMPARE(model->cards(), cards);
    }

    // Signing in on the way buys the package the card showed, even when the list changed meanwhile
    // (a reload for the new session): the service reads the index in its list as it is then, so the
    // purchase names where that package stands now; a package gone from the list is not bought.
    void signingInBuysThePackageTapped_data()
    {
        QTest::addColumn<QJsonArray>("reloaded");
        QTest::addColumn<int>("index"); // -1: nothing bought
        const QJsonObject tapped{{"amount", 500}, {"price_toman", 45000}, {"vat_toman", 49050}, {"discount_pct", 10}};
        const QJsonObject other{{"amount", 50}, {"price_toman", 5000}};
        QTest::newRow("the same list") << QJsonArray{QJsonObject{{"amount", 100}, {"price_toman", 10000}}, tapped} << 1;
        QTest::newRow("moved down") << QJsonArray{other, QJsonValue(), other, tapped} << 2;
        QTest::newRow("at its place, another price") << QJsonArray{other, QJsonObject{{"amount", 500}, {"price_toman", 40000}}} << -1;
        QTest::newRow("gone") << QJsonArray{other} << -1;
    }

    void signingInBuysThePackageTapped()
    {
        QFETCH(QJsonArray, reloaded);
        QFETCH(int, index);
        m_viewer.reset();
        auto model = loadedPage();
        QVERIFY(model);
        m_signsIn = ZvUser(9, QStringLiteral("nika"), QStringLiteral("Nika"));
        m_whileSigningIn = [&] {
            serve(QStringLiteral("packages"), QJsonObject{{"success", true}, {"packages", reloaded}});
            runSync(model->load());
        };
        QVERIFY(bought(*model, 1));
        QCOMPARE(m_signInPages, 1);
        const QList<RecordedRequest> buys = calls(QStringLiteral("buy"));
        QCOMPARE(buys.size(), index >= 0 ? 1 : 0);
        if (index < 0)
            return;
        QCOMPARE(buys[0].json().value("package").toInt(), index);
        QCOMPARE(m_paymentPages, (QList<QStringList>{{payUrl, S::buyZelo()}}));
    }

    void purchaseNamesThePackageItself_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("listIndex");
        // The service counts only the packages: the element that is none is not counted.
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("after the dropped element") << 1 << 1;
        QTest::newRow("last") << 2 << 2;
    }

    void purchaseNamesThePackageItself()
    {
        QFETCH(int, card);
        QFETCH(int, listIndex);
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(bought(*model, card));
        const QList<RecordedRequest> buys = calls(QStringLiteral("buy"));
        QCOMPARE(buys.size(), 1);
        QCOMPARE(buys[0].method, QByteArray("POST"));
        QCOMPARE(buys[0].json().value("package").toInt(), listIndex);
        // Nothing else names the package: the service would not read it.
        QCOMPARE(QStringList(buys[0].json().keys()),
                 (QStringList{"csrf_token", "package", "return_path", "zelvane_csrf"}));

        // A card that isn't there buys nothing.
        for (int missing : {-1, 3})
            runSync(model->buy(missing));
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
    }

    // One purchase at a time: every card is inert until the payment page has been and gone. The
    // cards themselves stay as they are meanwhile (a rebuilt grid puts every card under the pointer
    // for a frame), and a reload with the same list leaves them too.
    void buyingHoldsOtherTaps()
    {
        auto model = loadedPage();
        QVERIFY(model);
        serve(QStringLiteral("buy"), ScriptedReply::held(ScriptedReply::json({{"success", true}, {"payment_url", payUrl}})));
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        QSignalSpy cardsRebuilt(model.get(), &BuyZeloScreenModel::cardsChanged);
        model->buy(0);
        QVERIFY(model->buying());
        QVERIFY(held.wait());
        model->buy(1);
        model->buy(0);
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
        QVERIFY(m_fx->site().release());
        QTRY_VERIFY(!model->buying() && !model->loading());
        QCOMPARE(m_paymentPages.size(), 1);
        QCOMPARE(cardsRebuilt.size(), 0);
    }

    // The service refusing the purchase, or no address in its reply: the failure is said, no
    // payment page opens, the cards work again and nothing is reloaded.
    void failedPurchaseSaysWhy_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << ScriptedReply::json({{"success", false}, {"error", "The package list changed"}}, 409)
                                 << "The package list changed";
        QTest::newRow("no address") << ScriptedReply::json({{"success", true}}) << "";
        QTest::newRow("not JSON") << ScriptedReply::text("<html>", 200, "text/html") << "";
        QTest::newRow("server down") << ScriptedReply::text("oops", 502) << S::serverUnavailable();
    }

    void failedPurchaseSaysWhy()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        serve(QStringLiteral("buy"), reply);
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(bought(*model, 1));
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
        QVERIFY(m_paymentPages.isEmpty());
        QCOMPARE(m_notices.size(), 1);
        if (notice.isEmpty()) {
            QVERIFY(!m_notices[0].isEmpty());
            QVERIFY(!m_notices[0].contains(QStringLiteral("ApiException")));
        } else {
            QCOMPARE(m_notices[0], notice);
        }
        QVERIFY(!m_notices.contains(S::paymentSuccessMsg()));
        QVERIFY(!model->buying());
        QCOMPARE(calls(QStringLiteral("packages")).size(), 1);
    }

    // The page's word is not enough: however the page closed, the shop reloads and a purchase is told
    // as done only when the balance grew by the package (card 0: 100 Zelo) at least. Unchanged, it
    // was not bought and the packages are offered again; any other change, or a balance that cannot
    // be read (never shown as 0), holds every package until a read says which.
    void returnFromThePaymentPage_data()
    {
        QTest::addColumn<std::optional<PaymentOutcome>>("outcome");
        QTest::addColumn<QList<ScriptedReply>>("balances"); // on load, before the purchase, on the reload after it
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("offeredAgain");
        using O = std::optional<PaymentOutcome>;
        const auto ok = [](qint64 n) { return ScriptedReply::json(balanceOf(n)); };
        const ScriptedReply signedOut = ScriptedReply::json({{"success", false}, {"error", "Not signed in"}}, 401);
        const QString unread = QStringLiteral("\u2014");
        QTest::newRow("success, grown by the package") << O(PaymentOutcome::Success) << QList{ok(100), ok(100), ok(200)} << 1
                                                       << S::paymentSuccessMsg() << S::zeloCount(200) << true;
        QTest::newRow("success, grown by more (a bonus)") << O(PaymentOutcome::Success) << QList{ok(100), ok(100), ok(700)} << 1
                                                          << S::paymentSuccessMsg() << S::zeloCount(700) << true;
        // Some other credit meanwhile proves nothing about this payment.
        QTest::newRow("success, grown by less") << O(PaymentOutcome::Success) << QList{ok(100), ok(100), ok(150)} << 1 << S::paymentUnknownMsg()
                                                << S::zeloCount(150) << false;
        QTest::newRow("success, balance the same") << O(PaymentOutcome::Success) << QList{ok(100), ok(100), ok(100)} << 1
                                                   << S::paymentUnknownMsg() << S::zeloCount(100) << true;
        QTest::newRow("success, balance unreadable after") << O(PaymentOutcome::Success) << QList{ok(100), ok(100), signedOut} << 1
                                                           << S::paymentUnknownMsg() << unread << false;
        QTest::newRow("success without success") << O(PaymentOutcome::Success)
                                                 << QList{ok(100), ok(100), ScriptedReply::json({{"success", false}, {"balance", 900}})} << 1
                                                 << S::paymentUnknownMsg() << unread << false;
        // Without the balance before, nothing afterwards could tell: nothing is bought.
        QTest::newRow("balance unreadable before") << O(PaymentOutcome::Success) << QList{ok(100), signedOut, ok(100)} << 0
                                                   << QStringLiteral("Not signed in") << S::zeloCount(100) << true;
        QTest::newRow("unknown, credited") << O(PaymentOutcome::Unknown) << QList{ok(100), ok(100), ok(200)} << 1 << S::paymentSuccessMsg()
                                           << S::zeloCount(200) << true;
        QTest::newRow("unknown, nothing moved") << O(PaymentOutcome::Unknown) << QList{ok(100)} << 1 << S::paymentUnknownMsg()
                                                << S::zeloCount(100) << true;
        QTest::newRow("failed") << O(PaymentOutcome::Failed) << QList{ok(100)} << 1 << S::paymentFailedMsg() << S::zeloCount(100) << true;
        QTest::newRow("canceled") << O(PaymentOutcome::Canceled) << QList{ok(100)} << 1 << S::paymentCanceledMsg() << S::zeloCount(100) << true;
        QTest::newRow("canceled, yet credited") << O(PaymentOutcome::Canceled) << QList{ok(100), ok(100), ok(200)} << 1 << S::paymentSuccessMsg()
                                                << S::zeloCount(200) << true;
        QTest::newRow("closed by back") << O() << QList{ok(100)} << 1 << S::paymentCanceledMsg() << S::zeloCount(100) << true;
    }

    void returnFromThePaymentPage()
    {
        QFETCH(std::optional<PaymentOutcome>, outcome);
        QFETCH(QList<ScriptedReply>, balances);
        QFETCH(int, pages);
        QFETCH(QString, notice);
        QFETCH(QString, shown);
        QFETCH(bool, offeredAgain);
        m_balances = balances;
        m_outcome = outcome;
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->balanceText(), S::zeloCount(100));
        QVERIFY(bought(*model, 0));
        QCOMPARE(m_paymentPages.size(), pages);
        QCOMPARE(m_notices, QStringList{notice});
        QCOMPARE(calls(QStringLiteral("packages")).size(), pages ? 2 : 1);
        QCOMPARE(model->balanceText(), shown);
        QCOMPARE(model->balanceFailed(), shown == QStringLiteral("\u2014"));
        QCOMPARE(model->canBuy(), offeredAgain);
        // A package held is not bought again.
        if (!offeredAgain) {
            runSync(model->buy(1));
            QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
        }
    }

    // A payment held behind a balance that could not be read: the balance's Retry reads it and decides.
    void aHeldPaymentIsDecidedByTheNextRead()
    {
        m_balances = {ScriptedReply::json(balanceOf(100)), ScriptedReply::json(balanceOf(100)),
                      ScriptedReply::json({{"success", false}}, 500), ScriptedReply::json(balanceOf(200))};
        m_outcome = PaymentOutcome::Unknown;
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(bought(*model, 0));
        QVERIFY(model->purchaseHeld());
        QVERIFY(!model->canBuy());
        runSync(model->load());
        QVERIFY(!model->purchaseHeld());
        QCOMPARE(m_notices, (QStringList{S::paymentUnknownMsg(), S::paymentSuccessMsg()}));
        QVERIFY(model->canBuy());
    }

    // The package list failing: the error line, and the grid and balance as they were; the next
    // load clears it. A balance that can't be read shows as unknown, not as 0.
    void failedLoads()
    {
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->packages().size(), 3);
        QVERIFY(model->errorText().isEmpty());

        serve(QStringLiteral("packages"), QJsonObject{{"success", false}, {"error", "Shop closed"}}, 403);
        runSync(model->load());
        QVERIFY(!model->loading());
        QCOMPARE(model->errorText(), QStringLiteral("Shop closed"));
        QCOMPARE(model->packages().size(), 3);
        QCOMPARE(model->balanceText(), S::zeloCount(100));

        serve(QStringLiteral("packages"), shelf());
        m_balances = {ScriptedReply::json({{"success", false}, {"error", "Not signed in"}}, 401)};
        runSync(model->load());
        QVERIFY(model->errorText().isEmpty());
        QVERIFY(model->balanceFailed());
        QCOMPARE(model->balanceText(), QStringLiteral("\u2014"));
        QCOMPARE(model->balance(), qint64(0));

        m_balances = {ScriptedReply::json(balanceOf(250))};
        runSync(model->load());
        QVERIFY(!model->balanceFailed());
        QCOMPARE(model->balanceText(), S::zeloCount(250));
    }

    // What each card shows, from the package's prices.
    void cardTexts_data()
    {
        QTest::addColumn<QJsonObject>("package");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("discount");
        QTest::newRow("list price only") << QJsonObject{{"amount", 100}, {"price_toman", 10000}} << S::tomanAmount(10000) << ""
                                         << "";
        QTest::newRow("gateway amount on both lines") << QJsonObject{{"amount", 100}, {"price_toman", 10000}, {"gateway_toman", 10900}}
                                                      << S::tomanAmount(10900) << S::tomanAmount(10900) << "";
        QTest::newRow("with VAT") << QJsonObject{{"amount", 500}, {"price_toman", 45000}, {"vat_toman", 49050}, {"gateway_toman", 49500}}
                                  << S::tomanAmount(49500) << S::includesVat(S::tomanAmount(49050)) << "";
        QTest::newRow("discount") << QJsonObject{{"amount", 500}, {"price_toman", 45000}, {"discount_pct", 10}} << S::tomanAmount(45000) << ""
                                  << S::discountPct(10);
        QTest::newRow("no discount") << QJsonObject{{"amount", 500}, {"price_toman", 45000}, {"discount_pct", 0}} << S::tomanAmount(45000) << ""
                                     << "";
    }

    void cardTexts()
    {
        QFETCH(QJsonObject, package);
        QFETCH(QString, price);
        QFETCH(QString, detail);
        QFETCH(QString, discount);
        serve(QStringLiteral("packages"), QJsonObject{{"success", true}, {"packages", QJsonArray{package}}});
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->cards().size(), 1);
        const QVariantMap card = model->cards()[0].toMap();
        QCOMPARE(card.value("amountText").toString(), QString::number(package.value("amount").toInteger()));
        QCOMPARE(card.value("priceText").toString(), price);
        QCOMPARE(card.value("detailText").toString(), detail);
        QCOMPARE(card.value("discountText").toString(), discount);
    }
};

QTEST_MAIN(TestBuyZeloScreen)
#include "tst_buyzeloscreen.moc"
