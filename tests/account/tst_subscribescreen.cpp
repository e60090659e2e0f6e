#include "account/ui/subscriptions/subscribescreenmodel.h"
#include "core/settings/localestate.h"
#include "design/s.h"
#include "session/authservice.h"
#include "support/provided.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString subsPath = QStringLiteral("/api/subscriptions.php");
const QString payUrl = QStringLiteral("http://127.0.0.2/gateway?order=9");

// Tier 1 with three durations (one with VAT and a discount, one without a label), tier 2 with two,
// tier 3 with none.
const QByteArray offer = R"({"success":true,"sub_enabled":true,"streamer_name":"Chef N","tiers":{)"
    R"("2":{"name":"Pro","emoji_count":6,"prices":{"1":{"label":"1 month","price":120000},"3":{"label":"3 months","price":340000}}},)"
    R"("1":{"name":"Fan","emoji_count":3,"prices":{"1":{"label":"1 month","price":50000},)"
    R"("3":{"label":"3 months","price":140000,"vat_toman":14000,"gateway_toman":154000,"discount_pct":5},)"
    R"("6":{"price":270000,"discount_pct":10}}},)"
    R"("3":{"emoji_count":9}},)"
    "\"tier_badges\":{\"3\":\"b3.png\"},\"badge_url_base\":\"http://img.example/badges\"}";

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

} // namespace

Q_DECLARE_METATYPE(std::optional<PaymentOutcome>)

class TestSubscribeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    std::optional<ZvUser> m_viewer;
    std::optional<ZvUser> m_signsIn;
    int m_signInPages = 0;
    QStringList m_notices;
    QList<QStringList> m_paymentPages;
    std::optional<PaymentOutcome> m_outcome;
    QHash<QString, ScriptedReply> m_replies; // by action
    // The status replies in turn; the last one answers every later read.
    QList<ScriptedReply> m_statuses;

    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(subsPath, action); }

    std::unique_ptr<SubscribeScreenModel> page()
    {
        auto model = std::make_unique<SubscribeScreenModel>(SubscribeScreenModel::Dependencies{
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
                co_return m_outcome;
            }});
        model->setStreamerId(103);
        model->setStreamerName(QStringLiteral("chef_nazanin"));
        return model;
    }

    std::unique_ptr<SubscribeScreenModel> loadedPage()
    {
        auto model = page();
        model->componentComplete();
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }

    bool bought(SubscribeScreenModel &model)
    {
        model.buy();
        return QTest::qWaitFor([&] { return !model.buying(); });
    }

    // "tier/months" of every payment request sent.
    QStringList sent() const
    {
        QStringList out;
        for (const RecordedRequest &r : calls(QStringLiteral("request")))
            out << QStringLiteral("%1/%2").arg(r.json().value("tier").toInt()).arg(r.json().value("months").toInt());
        return out;
    }

    static QStringList labels(const QVariantList &rows, const char *key)
    {
        QStringList out;
        for (const QVariant &row : rows)
            out << (row.toMap().value(QStringLiteral("selected")).toBool() ? QStringLiteral("*") : QString())
                       + row.toMap().value(QLatin1String(key)).toString();
        return out;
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
        m_replies.clear();
        m_replies.insert(QStringLiteral("tiers"), jsonText(offer));
        m_replies.insert(QStringLiteral("request"), jsonText("{\"success\":true,\"payment_url\":\"" + payUrl.toUtf8() + "\"}"));
        m_statuses = {jsonText(R"({"success":true,"subscribed":false})")};
        m_fx->site().on("*", subsPath, [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("status"))
                return m_statuses.size() > 1 ? m_statuses.takeFirst() : m_statuses.first();
            return m_replies.value(action, jsonText(R"({"success":false})", 404));
        });
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // The first load marks the lowest tier and its shortest duration; the catalogue's name wins over
    // the opener's; a status that fails to read still shows the catalogue, only without the pill.
    void loadsTheCatalogueEvenWhenTheStatusFails()
    {
        m_statuses = {jsonText(R"({"success":false})", 500)};
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(!model->hasError());
        QVERIFY(!model->notEnabled());
        QCOMPARE(model->displayName(), QStringLiteral("Chef N"));
        QCOMPARE(labels(model->tierTabs(), "name"), (QStringList{"*Fan", "Pro", "Tier 3"}));
        QCOMPARE(labels(model->durationChips(), "label"), (QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"}));
        {
            // The chips' "%" is the same in Persian.
            Provided<LocaleState> locale{nullptr};
            S::instance();
            locale->setPersianNow(true);
            QVERIFY(S::persianNow());
            QCOMPARE(labels(model->durationChips(), "label"), (QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"}));
            locale->setPersianNow(false);
        }
        QCOMPARE(model->subscribedText(), QString());
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);

        m_statuses = {jsonText(R"({"success":true,"subscribed":true,"tier":2})")};
        runSync(model->load());
        QCOMPARE(model->subscribedText(), S::currentlySubbed(2));
    }

    void signedOutAsksNoStatusAndBuysAfterSigningIn()
    {
        m_viewer.reset();
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(calls(QStringLiteral("status")).isEmpty());
        QCOMPARE(model->subscribedText(), QString());

        // Leaving the sign-in page without signing in buys nothing.
        QVERIFY(bought(*model));
        QCOMPARE(m_signInPages, 1);
        QVERIFY(sent().isEmpty());

        m_signsIn = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        QVERIFY(bought(*model));
        QCOMPARE(m_signInPages, 2);
        QCOMPARE(sent(), QStringList{"1/1"});
    }

    // What is bought is what the tab and the chip show; a tier without prices shows no due amount and
    // cannot be bought.
    void whatIsSent_data()
    {
        QTest::addColumn<QList<int>>("taps"); // a tier tab as -tier, a duration chip as months
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as loaded") << QList<int>{} << QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"}
                                   << S::tomanAmount(50000) << QString() << QString() << "1/1";
        QTest::newRow("three months: the gateway's amount, VAT and badge")
            << QList<int>{3} << QStringList{"1 month", "*3 months (\u22125%)", "6m (\u221210%)"} << S::tomanAmount(154000)
            << S::includesVat(S::tomanAmount(14000)) << "http://img.example/badges/b3.png" << "1/3";
        QTest::newRow("another tier with the same months keeps them")
            << QList<int>{3, -2} << QStringList{"1 month", "*3 months"} << S::tomanAmount(340000) << QString()
            << "http://img.example/badges/b3.png" << "2/3";
        QTest::newRow("another tier without them takes its shortest")
            << QList<int>{6, -2} << QStringList{"*1 month", "3 months"} << S::tomanAmount(120000) << QString() << QString() << "2/1";
        QTest::newRow("a tier without prices: no due, nothing bought")
            << QList<int>{3, -3} << QStringList{} << QString() << QString() << QString() << "";
        QTest::newRow("back from a tier without prices")
            << QList<int>{6, -3, -2} << QStringList{"*1 month", "3 months"} << S::tomanAmount(120000) << QString() << QString() << "2/1";
        QTest::newRow("unknown tier and months change nothing")
            << QList<int>{-9, 12} << QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"} << S::tomanAmount(50000)
            << QString() << QString() << "1/1";
    }
    void whatIsSent()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QStringList, chips);
        QFETCH(QString, due);
        QFETCH(QString, vat);
        QFETCH(QString, badge);
        QFETCH(QString, sent);
        auto model = loadedPage();
        QVERIFY(model);
        for (const int tap : taps) {
            if (tap < 0)
                model->selectTier(-tap);
            else
                model->selectMonths(tap);
        }
        QCOMPARE(labels(model->durationChips(), "label"), chips);
        QCOMPARE(model->dueText(), due);
        QCOMPARE(model->vatText(), vat);
        QCOMPARE(model->badgeUrl(), badge);
        QCOMPARE(model->canBuy(), !sent.isEmpty());
        QVERIFY(bought(*model));
        QCOMPARE(this->sent().join(','), sent);
    }

    // Only the service's own word activates: `owner_free`, or a payment whose status read afterwards
    // says the subscription is on. Everything else leaves the page open, the choice kept.
    void purchaseOutcome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<PaymentOutcome>>("outcome");
        QTest::addColumn<QByteArray>("statusAfter");
        QTest::addColumn<bool>("activated");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("notice");
        const QByteArray pay = "{\"success\":true,\"payment_url\":\"" + payUrl.toUtf8() + "\"}";
        const QByteArray on = R"({"success":true,"subscribed":true,"tier":1})";
        const QByteArray off = R"({"success":true,"subscribed":false})";
        QTest::newRow("owner free") << QByteArray(R"({"success":true,"owner_free":true})") << 200 << std::optional<PaymentOutcome>()
                                    << off << true << 0 << S::subscriptionActivated();
        QTest::newRow("success without an address") << QByteArray(R"({"success":true})") << 200 << std::optional<PaymentOutcome>() << on
                                                    << false << 0 << S::invalidPaymentUrl();
        QTest::newRow("address of blanks") << QByteArray(R"({"success":true,"payment_url":"  "})") << 200
                                           << std::optional<PaymentOutcome>() << on << false << 0 << S::invalidPaymentUrl();
        QTest::newRow("paid and confirmed") << pay << 200 << std::optional<PaymentOutcome>(PaymentOutcome::Success) << on << true << 1
                                            << PaymentOutcomes::noticeText(PaymentOutcome::Success);
        QTest::newRow("paid by the page, not by the status")
            << pay << 200 << std::optional<PaymentOutcome>(PaymentOutcome::Success) << off << false << 1 << S::paymentUnknownMsg();
        QTest::newRow("canceled") << pay << 200 << std::optional<PaymentOutcome>(PaymentOutcome::Canceled) << on << false << 1
                                  << PaymentOutcomes::noticeText(PaymentOutcome::Canceled);
        QTest::newRow("page closed") << pay << 200 << std::optional<PaymentOutcome>() << on << false << 1
                                     << PaymentOutcomes::noticeText(std::nullopt);
        QTest::newRow("refused") << QByteArray(R"({"success":false,"error":"Tier unavailable"})") << 200
                                 << std::optional<PaymentOutcome>() << on << false << 0 << QStringLiteral("Tier unavailable");
        QTest::newRow("refused with success as text") << QByteArray(R"({"success":"true","owner_free":true})") << 200
                                                      << std::optional<PaymentOutcome>() << on << false << 0 << QStringLiteral("Payment request failed");
    }
    void purchaseOutcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(std::optional<PaymentOutcome>, outcome);
        QFETCH(QByteArray, statusAfter);
        QFETCH(bool, activated);
        QFETCH(int, pages);
        QFETCH(QString, notice);
        auto model = loadedPage();
        QVERIFY(model);
        model->selectMonths(3);
        m_replies.insert(QStringLiteral("request"), jsonText(reply, status));
        m_statuses = {jsonText(statusAfter)};
        m_outcome = outcome;
        QSignalSpy done(model.get(), &SubscribeScreenModel::activated);
        QVERIFY(bought(*model));
        QCOMPARE(done.size(), activated ? 1 : 0);
        QCOMPARE(m_paymentPages.size(), pages);
        if (pages)
            QCOMPARE(m_paymentPages.first(), (QStringList{payUrl, S::paySubscription()}));
        QCOMPARE(m_notices, QStringList{notice});
        // The choice stays, and another try can start.
        QCOMPARE(model->selectedPrice()->months, 3);
        QVERIFY(model->canBuy());
    }

    // A purchase that fails on the way (the service down) says so and buys nothing.
    void failedRequestSaysSo()
    {
        auto model = loadedPage();
        QVERIFY(model);
        m_replies.insert(QStringLiteral("request"), jsonText(R"({"success":false})", 503));
        QSignalSpy done(model.get(), &SubscribeScreenModel::activated);
        QVERIFY(bought(*model));
        QCOMPARE(done.size(), 0);
        QVERIFY(m_paymentPages.isEmpty());
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(!m_notices.first().isEmpty());
        QVERIFY(model->canBuy());
    }

    void notEnabledAndTierMarks()
    {
        m_replies.insert(QStringLiteral("tiers"), jsonText(R"({"sub_enabled":true,"tiers":{}})"));
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->notEnabled());
        QCOMPARE(model->displayName(), QStringLiteral("chef_nazanin"));
        QVERIFY(!model->canBuy());

        QCOMPARE(SubscribeScreenModel::markOf(4), SubscribeScreenModel::markOf(7));
        QCOMPARE(SubscribeScreenModel::markOf(4), SubscribeScreenModel::markOf(1));
        QVERIFY(SubscribeScreenModel::markOf(2) != SubscribeScreenModel::markOf(3));
    }
};

QTEST_MAIN(TestSubscribeScreen)
#include "tst_subscribescreen.moc"
