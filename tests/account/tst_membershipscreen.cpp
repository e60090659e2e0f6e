#include "account/membership/membershipservice.h"
#include "account/ui/membership/zelomembershipscreenmodel.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

namespace {

const QString membershipPath = QStringLiteral("/api/site-membership.php");
const QString payUrl = QStringLiteral("http://127.0.0.2/gateway?order=9");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// Two plans by slug, the higher level first in the object's order.
const QByteArray plansReply = R"({"success":true,"plans":{"a":{"slug":"ultra","name":"Ultra","level":2,"zelo_bonus":1500,"gateway_toman":272900,"price_toman":249000,"vat_toman":271410},
                                                           "b":{"slug":"plus","name":"Plus","name_fa":"پلاس","level":1,"price_toman":99000}}})";

QStringList perkLines(const QList<ZeloMembershipScreenModel::Perk> &perks)
{
    QStringList lines;
    for (const auto &perk : perks)
        lines << (perk.included ? QStringLiteral("+ ") : QStringLiteral("- ")) + perk.text;
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<PaymentOutcome>)

class TestMembershipScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    std::optional<ZvUser> m_viewer;
    std::optional<ZvUser> m_signsIn; // who signs in on the sign-in page
    int m_signInPages = 0;
    QStringList m_notices;
    QList<QStringList> m_paymentPages; // {url, title}
    std::optional<PaymentOutcome> m_outcome;
    std::optional<QByteArray> m_statusAfterPay; // what the service says once the payment page closed
    QHash<QString, ScriptedReply> m_replies; // by action

    void serve(const QString &action, ScriptedReply reply) { m_replies.insert(action, std::move(reply)); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(membershipPath, action); }

    std::unique_ptr<ZeloMembershipScreenModel> loadedPage()
    {
        auto model = std::make_unique<ZeloMembershipScreenModel>(ZeloMembershipScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .notice = [this](const QString &text) { m_notices << text; },
            .signInPage = [this]() -> QCoro::Task<> {
                ++m_signInPages;
                m_viewer = m_signsIn;
                co_return;
            },
            .paymentPage = [this](QString url, QString title) -> QCoro::Task<std::optional<PaymentOutcome>> {
                m_paymentPages << QStringList{url, title};
                if (m_statusAfterPay)
                    serve(QStringLiteral("status"), *m_statusAfterPay == "500" ? jsonText(R"({"success":false})", 500) : jsonText(*m_statusAfterPay));
                co_return m_outcome;
            }});
        model->componentComplete();
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }

    static QStringList cardSlugs(const ZeloMembershipScreenModel &model)
    {
        QStringList slugs;
        for (const QVariant &card : model.cards())
            slugs << card.toMap().value(QStringLiteral("slug")).toString();
        return slugs;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_viewer = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        m_signsIn.reset();
        m_signInPages = 0;
        m_notices.clear();
        m_paymentPages.clear();
        m_outcome.reset();
        m_statusAfterPay.reset();
        m_replies.clear();
        // Plus held, 12 days left.
        serve(QStringLiteral("status"), ScriptedReply::recorded(QStringLiteral("site-membership"), QStringLiteral("status")));
        serve(QStringLiteral("plans"), jsonText(plansReply));
        serve(QStringLiteral("buy"), ScriptedReply::recorded(QStringLiteral("site-membership"), QStringLiteral("buy"), {{"payment_url", payUrl}}));
        m_fx->site().on("*", membershipPath, [this](const RecordedRequest &r) {
            return m_replies.value(r.queryValue(QStringLiteral("action")), ScriptedReply::json({{"success", false}}, 404));
        });
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // Signed out: only the plans are asked for, shown by level with the highest preselected, and
    // Buy asks for the sign-in first; closing it without signing in buys nothing.
    void signedOutBrowsesAndBuyAsksForTheSignIn()
    {
        m_viewer.reset();
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(calls(QStringLiteral("status")).isEmpty());
        QCOMPARE(calls(QStringLiteral("plans")).size(), 1);
        QCOMPARE(cardSlugs(*model), (QStringList{"plus", "ultra"}));
        QCOMPARE(model->selectedSlug(), QStringLiteral("ultra"));
        QVERIFY(model->canBuy());
        QVERIFY(model->activeText().isEmpty());

        runSync(model->buy());
        QCOMPARE(m_signInPages, 1);
        QVERIFY(calls(QStringLiteral("buy")).isEmpty());
        QVERIFY(m_paymentPages.isEmpty());
        QVERIFY(!model->buying());

        // Signing in on the way buys the plan selected.
        m_signsIn = ZvUser(9, QStringLiteral("nika"), QStringLiteral("Nika"));
        model->select(QStringLiteral("plus"));
        runSync(model->buy());
        QCOMPARE(m_signInPages, 2);
        const QList<RecordedRequest> buys = calls(QStringLiteral("buy"));
        QCOMPARE(buys.size(), 1);
        QCOMPARE(buys[0].json().value("plan").toString(), QStringLiteral("plus"));
        QCOMPARE(m_paymentPages, (QList<QStringList>{{payUrl, S::zeloMembership()}}));
    }

    // A signed-in viewer's status without plans still shows the plans (asked for on their own) under
    // the active plan's pill; the selection survives reloads and only a plan on the page is taken.
    void statusWithoutPlansShowsThePlans()
    {
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);
        QCOMPARE(calls(QStringLiteral("plans")).size(), 1);
        QCOMPARE(model->activeText(), S::membershipActive(QStringLiteral("plus"), 12));
        QCOMPARE(cardSlugs(*model), (QStringList{"plus", "ultra"}));
        // The plan held is the one ticked at first.
        QCOMPARE(model->selectedSlug(), QStringLiteral("plus"));
        model->select(QStringLiteral("ultra"));
        model->select(QStringLiteral("plus"));
        model->select(QStringLiteral("gold"));
        QCOMPARE(model->selectedSlug(), QStringLiteral("plus"));
        runSync(model->load());
        QCOMPARE(model->selectedSlug(), QStringLiteral("plus"));

        // A status with plans of its own is the whole answer: the plans request is not made.
        serve(QStringLiteral("status"), jsonText(R"({"success":true,"active_plan":"ultra","days_remaining":3,"plans":[{"slug":"ultra","level":2}]})"));
        runSync(model->load());
        QCOMPARE(calls(QStringLiteral("plans")).size(), 2);
        QCOMPARE(cardSlugs(*model), QStringList{"ultra"});
        // The plan selected is off the page: nothing to buy until another is picked.
        QVERIFY(!model->canBuy());
        runSync(model->buy());
        QVERIFY(calls(QStringLiteral("buy")).isEmpty());
    }

    // The plans failing to load: the error view; nothing selected, nothing to buy.
    void plansFailing()
    {
        serve(QStringLiteral("plans"), ScriptedReply::text("down", 502));
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->hasError());
        QVERIFY(model->cards().isEmpty());
        QVERIFY(!model->canBuy());
        serve(QStringLiteral("plans"), jsonText(plansReply));
        runSync(model->load());
        QVERIFY(!model->hasError());
        // Plus is held: it is ticked, not Ultra.
        QCOMPARE(model->selectedSlug(), QStringLiteral("plus"));
    }

    // Ultra's perks (whatever the letter case of its slug) or the others'; a plan without a bonus
    // lists the default one (1000 on Ultra, 500 on the others).
    void perks_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QStringList>("perks");
        const QString bonus1500 = S::memFeatZeloBonus(1500);
        const QString bonus300 = S::memFeatZeloBonus(300);
        const QStringList ultra{"+ " + S::memFeatAllPlus(), "+ " + S::memFeatAnimAvatar(), "+ " + S::memFeatSiteBadge(), "+ " + S::memFeatChatBg()};
        const QStringList ultraTail{"+ " + S::memFeatFreeSub(), "+ " + S::memFeatAvatarRing()};
        const QStringList other{"+ " + S::memFeatAdsFree(), "+ " + S::memFeatNameColor(), "+ " + S::memFeatChatTheme()};
        const QStringList otherTail{"- " + S::memFeatAnimAvatar(), "- " + S::memFeatFreeSub(), "- " + S::memFeatAvatarRing()};
        QTest::newRow("ultra with a bonus") << QByteArray(R"({"slug":"ultra","zelo_bonus":1500})") << ultra + QStringList{"+ " + bonus1500} + ultraTail;
        const QStringList ultraDefault{"+ " + S::memFeatZeloBonus(1000)};
        const QStringList otherDefault{"+ " + S::memFeatZeloBonus(500)};
        QTest::newRow("ultra without one: the default") << QByteArray(R"({"slug":"ultra","zelo_bonus":0})") << ultra + ultraDefault + ultraTail;
        QTest::newRow("Ultra in capitals, below one") << QByteArray(R"({"slug":"Ultra","zelo_bonus":0.5})") << ultra + ultraDefault + ultraTail;
        QTest::newRow("plus with a bonus") << QByteArray(R"({"slug":"plus","zelo_bonus":300})") << other + QStringList{"+ " + bonus300} + otherTail;
        QTest::newRow("plus without one: the default") << QByteArray(R"({"slug":"plus"})") << other + otherDefault + otherTail;
        QTest::newRow("another plan at 0") << QByteArray(R"({"slug":"max","zelo_bonus":0})") << other + otherDefault + otherTail;
    }

    void perks()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QStringList, perks);
        QCOMPARE(perkLines(ZeloMembershipScreenModel::perksOf(SitePlanInfo::fromJson(QJsonDocument::fromJson(plan).object()))), perks);
    }

    // A card's price: the gateway's amount, else the list price; a VAT line only with a VAT amount.
    void cardsShowWhatThePlanSays()
    {
        auto model = loadedPage();
        QVERIFY(model);
        const QVariantList cards = model->cards();
        QCOMPARE(cards.size(), 2);
        const QVariantMap plus = cards[0].toMap();
        const QVariantMap ultra = cards[1].toMap();
        QCOMPARE(plus.value("priceText").toString(), S::tomanAmount(99000));
        QCOMPARE(plus.value("vatText").toString(), QString());
        QCOMPARE(plus.value("ultra").toBool(), false);
        QCOMPARE(ultra.value("priceText").toString(), S::tomanAmount(272900));
        QCOMPARE(ultra.value("vatText").toString(), S::includesVat(S::tomanAmount(271410)));
        // Plus is held: its card is the one ticked, not Ultra's.
        QCOMPARE(ultra.value("selected").toBool(), false);
        QCOMPARE(plus.value("selected").toBool(), true);
        QCOMPARE(plus.value("name").toString(), QStringLiteral("Plus"));
    }

    // What a purchase's reply and the payment page lead to. "Membership activated" only on the
    // service's `owner_free`; a success naming no payment page is an error. After the payment page,
    // however it closed, the status is read again against the one before (Plus, 12 days left): the
    // plan bought now held, or its end moved later, is this payment; nothing moved offers the plan
    // again; anything else (or a status that cannot be read) holds it.
    void purchase_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<std::optional<PaymentOutcome>>("outcome");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QByteArray>("after"); // the status once the payment page closed; empty: as before
        QTest::addColumn<bool>("paymentPage");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("statusReads");
        QTest::addColumn<bool>("offeredAgain");
        using O = std::optional<PaymentOutcome>;
        const ScriptedReply pay = ScriptedReply::json({{"success", true}, {"payment_url", payUrl}});
        const QByteArray ultra = R"({"success":true,"active_plan":"ultra","days_remaining":30})";
        const QByteArray plusLonger = R"({"success":true,"active_plan":"plus","days_remaining":42})";
        const QByteArray noPlan = R"({"success":true,"active_plan":"none"})";
        const QByteArray down = "500";
        const QString ultraSlug = QStringLiteral("ultra");
        QTest::newRow("owner free") << jsonText(R"({"success":true,"owner_free":true})") << O() << ultraSlug << QByteArray() << false
                                    << S::membershipActivated() << 3 << true;
        QTest::newRow("owner free with an address") << ScriptedReply::json({{"success", true}, {"owner_free", true}, {"payment_url", payUrl}})
                                                    << O() << ultraSlug << QByteArray() << false << S::membershipActivated() << 3 << true;
        QTest::newRow("success without an address") << jsonText(R"({"success":true})") << O() << ultraSlug << QByteArray() << false
                                                    << S::invalidPaymentUrl() << 2 << true;
        QTest::newRow("success with a blank address") << jsonText(R"({"success":true,"payment_url":"  "})") << O() << ultraSlug << QByteArray()
                                                      << false << S::invalidPaymentUrl() << 2 << true;
        QTest::newRow("owner_free as a text") << jsonText(R"({"success":true,"owner_free":"true"})") << O() << ultraSlug << QByteArray() << false
                                              << S::invalidPaymentUrl() << 2 << true;
        QTest::newRow("paid") << pay << O(PaymentOutcome::Success) << ultraSlug << ultra << true << S::paymentSuccessMsg() << 4 << false;
        // The page came back as paid, but the service still reports the old plan: not told as bought.
        QTest::newRow("paid by the page, not by the status") << pay << O(PaymentOutcome::Success) << ultraSlug << QByteArray() << true
                                                             << S::paymentUnknownMsg() << 4 << true;
        QTest::newRow("unknown, nothing moved") << pay << O(PaymentOutcome::Unknown) << ultraSlug << QByteArray() << true << S::paymentUnknownMsg()
                                                << 4 << true;
        // A second membership is not offered once the status shows the first.
        QTest::newRow("unknown, then held") << pay << O(PaymentOutcome::Unknown) << ultraSlug << ultra << true << S::paymentSuccessMsg() << 4
                                            << false;
        QTest::newRow("unknown, the plan gone") << pay << O(PaymentOutcome::Unknown) << ultraSlug << noPlan << true << S::paymentUnknownMsg()
                                                << 4 << false;
        QTest::newRow("unknown, the status unread") << pay << O(PaymentOutcome::Unknown) << ultraSlug << down << true << S::paymentUnknownMsg()
                                                    << 3 << false;
        // Renewing the plan held: the plan's name proves nothing, its end moved later does.
        QTest::newRow("renewed: the end moved") << pay << O(PaymentOutcome::Success) << QStringLiteral("plus") << plusLonger << true
                                                << S::paymentSuccessMsg() << 4 << false;
        QTest::newRow("renewed: the end stayed") << pay << O(PaymentOutcome::Success) << QStringLiteral("plus") << QByteArray() << true
                                                 << S::paymentUnknownMsg() << 4 << true;
        QTest::newRow("failed") << pay << O(PaymentOutcome::Failed) << ultraSlug << QByteArray() << true << S::paymentFailedMsg() << 4 << true;
        QTest::newRow("canceled") << pay << O(PaymentOutcome::Canceled) << ultraSlug << QByteArray() << true << S::paymentCanceledMsg() << 4
                                  << true;
        QTest::newRow("closed by back") << pay << O() << ultraSlug << QByteArray() << true << S::paymentCanceledMsg() << 4 << true;
        QTest::newRow("refused") << jsonText(R"({"success":false,"error":"Plan unavailable"})", 409) << O() << ultraSlug << QByteArray() << false
                                 << "Plan unavailable" << 2 << true;
        QTest::newRow("refused without a reason") << jsonText(R"({"success":false})") << O() << ultraSlug << QByteArray() << false
                                                  << "Membership purchase failed" << 2 << true;
        QTest::newRow("server down") << ScriptedReply::text("oops", 502) << O() << ultraSlug << QByteArray() << false << S::serverUnavailable()
                                     << 2 << true;
    }

    void purchase()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(std::optional<PaymentOutcome>, outcome);
        QFETCH(QString, plan);
        QFETCH(QByteArray, after);
        QFETCH(bool, paymentPage);
        QFETCH(QString, notice);
        QFETCH(int, statusReads);
        QFETCH(bool, offeredAgain);
        serve(QStringLiteral("buy"), reply);
        m_outcome = outcome;
        if (!after.isEmpty())
            m_statusAfterPay = after;
        auto model = loadedPage();
        QVERIFY(model);
        // Plus is held: it is the plan ticked at first, never Ultra beside it.
        QCOMPARE(model->selectedSlug(), QStringLiteral("plus"));
        model->select(plan);
        const QVariantList cards = model->cards();
        runSync(model->buy());
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
        QCOMPARE(calls(QStringLiteral("buy"))[0].json().value("plan").toString(), plan);
        QCOMPARE(m_paymentPages.size(), paymentPage ? 1 : 0);
        QCOMPARE(m_notices, QStringList{notice});
        QCOMPARE(calls(QStringLiteral("status")).size(), statusReads);
        QVERIFY(!model->buying());
        QVERIFY(!model->loading());
        QCOMPARE(model->canBuy(), offeredAgain);
        QCOMPARE(model->hasError(), after == "500");
        if (after.isEmpty() && statusReads > 0)
            QCOMPARE(model->cards().size(), cards.size());
    }

    // A payment held behind a status that could not be read: Retry reads it and decides.
    void aHeldPaymentIsDecidedByRetry()
    {
        m_outcome = PaymentOutcome::Unknown;
        m_statusAfterPay = "500";
        auto model = loadedPage();
        QVERIFY(model);
        model->select(QStringLiteral("ultra"));
        runSync(model->buy());
        QVERIFY(model->hasError());
        QVERIFY(model->purchaseHeld());
        serve(QStringLiteral("status"), jsonText(R"({"success":true,"active_plan":"ultra","days_remaining":30})"));
        runSync(model->load());
        QVERIFY(!model->hasError());
        QVERIFY(!model->purchaseHeld());
        QCOMPARE(m_notices.last(), S::paymentSuccessMsg());
        QVERIFY(!model->canBuy());
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
    }

    // One purchase at a time; the page going meanwhile drops the rest quietly.
    void onePurchaseAtATime()
    {
        auto model = loadedPage();
        QVERIFY(model);
        serve(QStringLiteral("buy"), ScriptedReply::held(ScriptedReply::json({{"success", true}, {"payment_url", payUrl}})));
        QSignalSpy held(&m_fx->site(), &FakeService::replyHeld);
        model->select(QStringLiteral("ultra"));
        model->buy();
        QVERIFY(model->buying());
        QVERIFY(!model->canBuy());
        QVERIFY(held.wait());
        model->buy();
        model->select(QStringLiteral("plus"));
        QCOMPARE(model->selectedSlug(), QStringLiteral("ultra"));
        model.reset();
        QVERIFY(m_fx->site().release());
        // A request after it: by its answer the held one has come back too.
        runSync(MembershipService(m_fx->client(), *m_auth).fetchPlans(false));
        QCOMPARE(calls(QStringLiteral("buy")).size(), 1);
        QVERIFY(m_paymentPages.isEmpty());
        QVERIFY(m_notices.isEmpty());
    }
};

QTEST_MAIN(TestMembershipScreen)
#include "tst_membershipscreen.moc"
