/*
 * Drives the subscribe screen's model through loading, choosing and buying, with scripted HTTP
 * replies in place of the real service. The sign-in and payment pages are callbacks that record
 * the call and hand back what the test put in the fixture's members. A test usually changes those
 * members, loads a model, taps, buys, and then compares the requests sent, the notices and the
 * state shown. The replies are looked up when a request arrives, so a script has to be in place
 * before the load or purchase that reads it. init() builds everything anew for each test function
 * and each data row, so counts start from zero.
 */
#include "account/ui/subscriptions/subscribescreenmodel.h"
#include "core/settings/localestate.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/provided.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVariantList>

namespace {

const QString subsPath = QStringLiteral("/api/subscriptions.php");
// The address the scripted service hands out for paying; the paymentPage callback in page() only
// records it.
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

// A JSON reply; tests pass a status such as 500 or 503 to make a read or a request fail.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

} // namespace

// Lets the outcome column of purchaseOutcome_data() travel through QVariant; the macro has to
// stand at global scope.
Q_DECLARE_METATYPE(std::optional<PaymentOutcome>)

class TestSubscribeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the client inside m_fx, so it is declared after it and released before it.
    std::unique_ptr<AuthService> m_auth;
    // Who is signed in, empty when nobody is. The model asks through a callback, so a change here
    // reaches a model that already exists.
    std::optional<ZvUser> m_viewer;
    // Who the sign-in page leaves signed in; empty means the page was left without signing in.
    std::optional<ZvUser> m_signsIn;
    int m_signInPages = 0;
    QStringList m_notices;
    // One entry of address and title for each payment page opened.
    QList<QStringList> m_paymentPages;
    // What the payment page reports; empty stands for a page closed without a result.
    std::optional<PaymentOutcome> m_outcome;
    QHash<QString, ScriptedReply> m_replies; // by action
    // The status replies in turn; the last one answers every later read.
    QList<ScriptedReply> m_statuses;
    // The same for the list of the viewer's subscriptions.
    QList<ScriptedReply> m_mySubs;

    // Requests for this action since init(), including those made by the first load, so a test
    // that counts them has to count that load too.
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(subsPath, action); }

    // Makes a model that has not loaded yet. The callbacks hold this and read the members at each
    // call, so a test may change the viewer or the outcome after the model is made.
    std::unique_ptr<SubscribeScreenModel> page()
    {
        auto model = std::make_unique<SubscribeScreenModel>(SubscribeScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .notice = [this](const QString &text) { m_notices << text; },
            .signInPage = [this]() -> QCoro::Task<> {
                ++m_signInPages;
                // The viewer is replaced before the coroutine ends, so the model finds the new one
                // when it resumes. With m_signsIn empty it stays signed out.
                m_viewer = m_signsIn;
                co_return;
            },
            .paymentPage = [this](QString url, QString title) -> QCoro::Task<std::optional<PaymentOutcome>> {
                m_paymentPages << QStringList{url, title};
                co_return m_outcome;
            }});
        // Channel id and name are set before componentComplete(), which starts the first load. The
        // name is the opener's, shown when the catalogue gives none.
        model->setStreamerId(103);
        model->setStreamerName(QStringLiteral("chef_nazanin"));
        return model;
    }

    // Loads the page and waits until loading() is false. A load that failed still returns the
    // model, with its error set; nullptr means only that the wait ran out, so callers verify the
    // pointer first.
    std::unique_ptr<SubscribeScreenModel> loadedPage()
    {
        auto model = page();
        model->componentComplete();
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }

    // True means that buying() ended in time, not that something was bought; a refused or
    // abandoned purchase returns true as well.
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

    // Reads one text from each row and puts "*" before the selected ones, so a single comparison
    // checks the order, the texts and the selection: {"*Fan", "Pro"} is two tabs with the first
    // chosen.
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
        // Id 7 is not the channel's id 103, so by default the viewer is not the owner.
        m_viewer = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        m_signsIn.reset();
        m_signInPages = 0;
        m_notices.clear();
        m_paymentPages.clear();
        m_outcome.reset();
        m_replies.clear();
        m_replies.insert(QStringLiteral("tiers"), jsonText(offer));
        m_replies.insert(QStringLiteral("request"), ScriptedReply::recorded(QStringLiteral("subscriptions"), QStringLiteral("request"), {{"payment_url", payUrl}}));
        m_statuses = {ScriptedReply::recorded(QStringLiteral("subscriptions"), QStringLiteral("status-none"))};
        m_mySubs = {jsonText(R"({"success":true,"subscriptions":[]})")};
        // One handler answers every action of the subscriptions path. It reads the members when
        // the request arrives, so tests can replace replies between two steps.
        m_fx->site().on("*", subsPath, [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            // Replies are taken from the front until one is left, and that one stays for later
            // reads. With {A, B} the reads get A, B, B. The lists must never be empty, since
            // first() needs an element.
            if (action == QLatin1String("status"))
                return m_statuses.size() > 1 ? m_statuses.takeFirst() : m_statuses.first();
            if (action == QLatin1String("my_subs"))
                return m_mySubs.size() > 1 ? m_mySubs.takeFirst() : m_mySubs.first();
            // An action without a scripted reply gets a 404, so an unexpected request fails
            // instead of passing for a success.
            return m_replies.value(action, jsonText(R"({"success":false})", 404));
        });
    }

    void cleanup()
    {
        // The auth service goes first because it was built on the fixture's client.
        m_auth.reset();
        m_fx.reset();
    }

    // The first load marks the lowest tier and its shortest duration; the catalogue's name wins over
    // the opener's. A status that fails to read is no "not subscribed": the error view, from which
    // nothing can be bought, until Retry reads it.
    void aStatusThatFailsShowsTheErrorView()
    {
        // The first load gets the 500 and the Retry below gets the subscription to tier 2.
        m_statuses = {jsonText(R"({"success":false})", 500), jsonText(R"({"success":true,"subscribed":true,"tier":2})")};
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->hasError());
        QVERIFY(!model->canBuy());
        // One read only: the failure is not retried until load() is called again.
        QCOMPARE(calls(QStringLiteral("status")).size(), 1);

        runSync(model->load());
        QVERIFY(!model->hasError());
        QVERIFY(!model->notEnabled());
        QCOMPARE(model->displayName(), QStringLiteral("Chef N"));
        // The offer lists tier 2 first, yet the tabs run by tier number, and tier 3, which has no
        // name, becomes "Tier 3". The viewer holds tier 2, but the mark is on the lowest tier: it
        // shows the choice, not the subscription.
        QCOMPARE(labels(model->tierTabs(), "name"), (QStringList{"*Fan", "Pro", "Tier 3"}));
        // The discount is added to the label with a minus sign (U+2212). The six months come
        // without a label, so one is made from the number.
        QCOMPARE(labels(model->durationChips(), "label"), (QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"}));
        QCOMPARE(model->subscribedText(), S::currentlySubbed(2));
        QVERIFY(model->canBuy());
    }

    // In Persian the service's Latin duration labels read as the months in Persian; a Persian label
    // stays as the service wrote it.
    void durationsInPersian()
    {
        QByteArray persianOffer = offer;
        // The price is part of the pattern so that only tier 1's month changes; tier 2 has the
        // same label with 120000. The pattern must match the bytes of the offer, otherwise
        // replace() changes nothing.
        persianOffer.replace("\"label\":\"1 month\",\"price\":50000", "\"label\":\"یک ماه\",\"price\":50000");
        m_replies.insert(QStringLiteral("tiers"), jsonText(persianOffer));
        auto model = loadedPage();
        QVERIFY(model);
        Provided<LocaleState> locale{nullptr};
        S::instance();
        // The model was loaded before this switch, so the Persian texts below have to come from
        // data it already holds, without another load.
        locale->setPersianNow(true);
        QVERIFY(S::persianNow());
        // As drawn, right to left: the months, then "−5%" read left to right, in its brackets.
        const QString chip = model->durationChips().at(1).toMap().value(QStringLiteral("label")).toString();
        // Comparing strings cannot show the order on screen, so the chip is laid out as it would
        // be drawn. The line has to be created between beginLayout() and endLayout().
        QTextLayout layout(chip, QFont());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // Horizontal position of the first occurrence of a character; a smaller value lies further
        // to the left.
        const auto x = [&](QChar c) { return line.cursorToX(int(chip.indexOf(c))); };
        // Minus, 5 and percent must run from left to right, and the check after it wants the month
        // number to the right of them all.
        QVERIFY2(x(u'\u2212') < x(u'5') && x(u'5') < x(u'%'), qPrintable(chip));
        QVERIFY2(x(u'%') < x(u'3'), qPrintable(chip));
        // The same "%" as in English, the discount in its written order on the Persian line.
        QCOMPARE(labels(model->durationChips(), "label"),
                 (QStringList{QStringLiteral("*یک ماه"), QStringLiteral("3 ماه (\u200E\u22125%)"), QStringLiteral("6 ماه (\u200E\u221210%)")}));
        QCOMPARE(model->badgeLabel(), QStringLiteral("یک ماه"));
        // Back on the same model the Latin labels return as the service wrote them, while the
        // Persian label stays Persian in English too.
        locale->setPersianNow(false);
        QCOMPARE(labels(model->durationChips(), "label"), (QStringList{QStringLiteral("*یک ماه"), "3 months (\u22125%)", "6m (\u221210%)"}));
    }

    // The owner subscribed to their own channel for free owes nothing and is offered nothing.
    void theOwnerSubscribedBuysNothing()
    {
        // The same id that page() gives the channel, which makes this viewer the owner.
        m_viewer = ZvUser(103, QStringLiteral("chef_nazanin"), QStringLiteral("Chef N"));
        m_statuses = {jsonText(R"({"success":true,"subscribed":true,"tier":1})")};
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->ownerSubscribed());
        QVERIFY(!model->canBuy());
        // The owner without a subscription can buy, so it is being owner and subscribed together
        // that closes the purchase.
        m_statuses = {jsonText(R"({"success":true,"subscribed":false})")};
        runSync(model->load());
        QVERIFY(!model->ownerSubscribed());
        QVERIFY(model->canBuy());
    }

    // Without a viewer there is nobody to ask a status for. buy() opens the sign-in page first and
    // sends the request only if a viewer is there afterwards.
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

        // A single buy() now covers both steps: after the sign-in the purchase goes on without a
        // second tap, for the loaded choice of tier 1 and one month.
        m_signsIn = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        QVERIFY(bought(*model));
        QCOMPARE(m_signInPages, 2);
        QCOMPARE(sent(), QStringList{"1/1"});
    }

    // What is bought is what the tab and the chip show; a tier without prices shows no due amount and
    // cannot be bought.
    void whatIsSent_data()
    {
        // Taps are applied in order, starting from the loaded choice of tier 1 and one month: {3,
        // -2} picks three months and then tier 2.
        QTest::addColumn<QList<int>>("taps"); // a tier tab as -tier, a duration chip as months
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as loaded") << QList<int>{} << QStringList{"*1 month", "3 months (\u22125%)", "6m (\u221210%)"}
                                   << S::tomanAmount(50000) << QString() << QString() << "1/1";
        // The amount due is gateway_toman, here 140000 plus 14000 VAT, and not the plain price.
        // The badge address is the base, a slash and the file name.
        QTest::newRow("three months: the gateway's amount, VAT and badge")
            << QList<int>{3} << QStringList{"1 month", "*3 months (\u22125%)", "6m (\u221210%)"} << S::tomanAmount(154000)
            << S::includesVat(S::tomanAmount(14000)) << "http://img.example/badges/b3.png"
            << "1/3";
        // Tier 2 gives no gateway amount, so its price is due and no VAT text appears. The badge
        // is still b3.png, so the "3" in tier_badges stands for the months and not for the tier.
        QTest::newRow("another tier with the same months keeps them")
            << QList<int>{3, -2} << QStringList{"1 month", "*3 months"} << S::tomanAmount(340000) << QString()
            << "http://img.example/badges/b3.png"
            << "2/3";
        // Tier 2 has no six months, so the choice falls back to its one month at 120000.
        QTest::newRow("another tier without them takes its shortest")
            << QList<int>{6, -2} << QStringList{"*1 month", "3 months"} << S::tomanAmount(120000) << QString() << QString() << "2/1";
        // With no chips there is no price to send; the empty last column means that no request may
        // leave.
        QTest::newRow("a tier without prices: no due, nothing bought")
            << QList<int>{3, -3} << QStringList{} << QString() << QString() << QString() << "";
        // Six months were chosen before the empty tier, and tier 2 does not have them, so its
        // shortest is taken.
        QTest::newRow("back from a tier without prices")
            << QList<int>{6, -3, -2} << QStringList{"*1 month", "3 months"} << S::tomanAmount(120000) << QString() << QString() << "2/1";
        // The offer has neither tier 9 nor twelve months; both taps are ignored and the loaded
        // choice stays.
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
        // An empty expected request also means that the purchase must not be offered.
        QCOMPARE(model->canBuy(), !sent.isEmpty());
        // buy() is called even when canBuy() is false, so the model itself has to hold the request
        // back, not just the button.
        QVERIFY(bought(*model));
        // The fetched column hides the method of the same name, hence this->. The join also
        // catches a second request: "1/1,1/1" would not match.
        QCOMPARE(this->sent().join(','), sent);
    }

    // Only the service's own word activates: `owner_free`, or a payment the page called a success
    // whose status read afterwards shows this payment. However the page closed, the status is read
    // again, and the same purchase is offered again only when that read says it did not go through.
    void purchaseOutcome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<PaymentOutcome>>("outcome");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("subsBefore"); // the list of the viewer's subscriptions, read
        QTest::addColumn<QByteArray>("subsAfter"); // only while subscribed; empty: it fails
        QTest::addColumn<bool>("activated");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("offeredAgain");
        using O = std::optional<PaymentOutcome>;
        const QByteArray pay = "{\"success\":true,\"payment_url\":\"" + payUrl.toUtf8() + "\"}";
        const QByteArray on = R"({"success":true,"subscribed":true,"tier":1})";
        const QByteArray onTier2 = R"({"success":true,"subscribed":true,"tier":2})";
        const QByteArray off = R"({"success":true,"subscribed":false})";
        // A marker and not a body: statusReply in purchaseOutcome() turns it into a failed read.
        const QByteArray failing = "500";
        // This list and the next differ only in the end date, moved by three months, the length
        // purchaseOutcome() buys. That date is the only sign of a renewal, since the status reads
        // the same before and after.
        const QByteArray endsJan = R"({"success":true,"subscriptions":[{"streamer_name":"Chef N","tier":1,"expires_at":"2027-01-18 20:00:00"}]})";
        const QByteArray endsApr = R"({"success":true,"subscriptions":[{"streamer_name":"Chef N","tier":1,"expires_at":"2027-04-18 20:00:00"}]})";
        const QString success = PaymentOutcomes::noticeText(PaymentOutcome::Success);
        const QString unknown = S::paymentUnknownMsg();
        // The service grants it without a payment, so no page opens and activated() follows from
        // the reply alone.
        QTest::newRow("owner free") << QByteArray(R"({"success":true,"owner_free":true})") << O() << off << off << QByteArray() << QByteArray()
                                    << true << 0 << S::subscriptionActivated() << true;
        // The "after" status says subscribed, but without a page it is never read. Were it read,
        // the purchase would no longer be offered.
        QTest::newRow("success without an address") << QByteArray(R"({"success":true})") << O() << off << on << QByteArray() << QByteArray()
                                                    << false << 0 << S::invalidPaymentUrl() << true;
        QTest::newRow("address of blanks") << QByteArray(R"({"success":true,"payment_url":"  "})") << O() << off << on << QByteArray()
                                           << QByteArray() << false << 0 << S::invalidPaymentUrl() << true;
        // Going from not subscribed to the tier bought, after the page reported success, is what
        // sets off activated().
        QTest::newRow("paid and shown") << pay << O(PaymentOutcome::Success) << off << on << QByteArray() << endsJan << true << 1 << success << false;
        // The page's success alone is not enough: the status shows no subscription, so the notice
        // says unknown and nothing is activated.
        QTest::newRow("paid by the page, not by the status") << pay << O(PaymentOutcome::Success) << off << off << QByteArray() << QByteArray()
                                                             << false << 1 << unknown << true;
        // The page said nothing sure: the status shows it went through, so it is not offered again.
        QTest::newRow("unknown, then subscribed") << pay << O(PaymentOutcome::Unknown) << off << on << QByteArray() << endsJan << false << 1
                                                  << success << false;
        QTest::newRow("unknown, nothing moved") << pay << O(PaymentOutcome::Unknown) << off << off << QByteArray() << QByteArray() << false << 1
                                                << unknown << true;
        // Tier 1 was bought and tier 2 is held. That does not confirm this payment, but it does
        // not rule it out either, so the purchase is not offered again.
        QTest::newRow("unknown, another tier now") << pay << O(PaymentOutcome::Unknown) << off << onTier2 << QByteArray() << QByteArray()
                                                   << false << 1 << unknown << false;
        // With no status to go by, the payment may have gone through; offering it again could
        // charge the viewer twice.
        QTest::newRow("unknown, the status unread") << pay << O(PaymentOutcome::Unknown) << off << failing << QByteArray() << QByteArray()
                                                    << false << 1 << unknown << false;
        // A renewal of the tier held: only the end moved later is this payment.
        QTest::newRow("renewed: the end moved") << pay << O(PaymentOutcome::Success) << on << on << endsJan << endsApr << true << 1 << success << false;
        // The list was read and the end is the same, so this payment did not arrive and may be
        // tried again.
        QTest::newRow("renewed: the end stayed") << pay << O(PaymentOutcome::Success) << on << on << endsJan << endsJan << false << 1 << unknown
                                                 << true;
        // Here the end could not be read, which is not the same as unchanged, so the purchase
        // stays closed.
        QTest::newRow("renewed: the end unread") << pay << O(PaymentOutcome::Unknown) << on << on << endsJan << QByteArray() << false << 1
                                                 << unknown << false;
        QTest::newRow("canceled") << pay << O(PaymentOutcome::Canceled) << off << off << QByteArray() << QByteArray() << false << 1
                                  << PaymentOutcomes::noticeText(PaymentOutcome::Canceled) << true;
        QTest::newRow("failed") << pay << O(PaymentOutcome::Failed) << off << off << QByteArray() << QByteArray() << false << 1
                                << PaymentOutcomes::noticeText(PaymentOutcome::Failed) << true;
        // The status outweighs the page in the notice, but activated() also needs the page's
        // success, so the signal stays out.
        QTest::newRow("canceled, yet the status moved") << pay << O(PaymentOutcome::Canceled) << off << on << QByteArray() << endsJan << false
                                                        << 1 << success << false;
        QTest::newRow("page closed") << pay << O() << off << off << QByteArray() << QByteArray() << false << 1
                                     << PaymentOutcomes::noticeText(std::nullopt) << true;
        // The service's own error text is shown as it came, and no page opens.
        QTest::newRow("refused") << QByteArray(R"({"success":false,"error":"Tier unavailable"})") << O() << off << on << QByteArray()
                                 << QByteArray() << false << 0 << QStringLiteral("Tier unavailable") << true;
        // The text "true" is not the boolean true, so the reply counts as refused, owner_free is
        // ignored, and a fixed text stands in for the missing error.
        QTest::newRow("refused with success as text") << QByteArray(R"({"success":"true","owner_free":true})") << O() << off << on << QByteArray()
                                                      << QByteArray() << false << 0 << QStringLiteral("Payment request failed") << true;
    }
    void purchaseOutcome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<PaymentOutcome>, outcome);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, subsBefore);
        QFETCH(QByteArray, subsAfter);
        QFETCH(bool, activated);
        QFETCH(int, pages);
        QFETCH(QString, notice);
        QFETCH(bool, offeredAgain);
        const auto statusReply = [](const QByteArray &body) {
            return body == "500" ? jsonText(R"({"success":false})", 500) : jsonText(body);
        };
        // An empty cell means a failed read of the list, which differs from a list that was read
        // and holds nothing.
        const auto subsReply = [](const QByteArray &body) { return body.isEmpty() ? jsonText(R"({"success":false})", 500) : jsonText(body); };
        // Only the first load uses this script; both lists are written again before the purchase.
        m_statuses = {statusReply(before)};
        m_mySubs = {subsReply(subsBefore)};
        auto model = loadedPage();
        QVERIFY(model);
        model->selectMonths(3);
        m_replies.insert(QStringLiteral("request"), jsonText(reply));
        // The read before the purchase, then every one after it.
        m_statuses = {statusReply(before), statusReply(after)};
        // buy() reads the status once before the request and once after the page, so the first
        // entry answers the earlier read and the second the later one. With the first load that
        // makes three status reads, or two when no page opens.
        m_mySubs = {subsReply(subsBefore), subsReply(subsAfter)};
        m_outcome = outcome;
        // The spy has to exist before buy(), or a signal sent during the purchase would be missed.
        QSignalSpy done(model.get(), &SubscribeScreenModel::activated);
        QVERIFY(bought(*model));
        QCOMPARE(done.size(), activated ? 1 : 0);
        QCOMPARE(m_paymentPages.size(), pages);
        if (pages)
            QCOMPARE(m_paymentPages.first(), (QStringList{payUrl, S::paySubscription()}));
        // Exactly one notice for each purchase, whatever way it ended.
        QCOMPARE(m_notices, QStringList{notice});
        // The choice stays; another purchase only when nothing may have been paid.
        QCOMPARE(model->selectedPrice()->months, 3);
        // False here means that the payment may have gone through, so the model keeps the purchase
        // closed.
        QCOMPARE(model->canBuy(), offeredAgain);
        // Only a purchase that opened a page reads the status afterwards, so only then can a
        // failing read bring up the error view.
        QCOMPARE(model->hasError(), after == "500" && pages > 0);
        // Whatever the page said, the status was read after it.
        QCOMPARE(calls(QStringLiteral("status")).size(), pages ? 3 : 2);
    }

    // A payment whose status could not be read afterwards stays held through the error view; its
    // Retry reads again and decides: nothing moved offers the purchase again, a subscription does not.
    void aHeldPaymentIsDecidedByRetry_data()
    {
        // The status that Retry gets. The purchase before it runs the same way in both rows.
        QTest::addColumn<QByteArray>("later");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("nothing moved") << QByteArray(R"({"success":true,"subscribed":false})") << S::paymentUnknownMsg() << true;
        QTest::newRow("subscribed") << QByteArray(R"({"success":true,"subscribed":true,"tier":1})") << S::paymentSuccessMsg() << false;
    }
    void aHeldPaymentIsDecidedByRetry()
    {
        QFETCH(QByteArray, later);
        QFETCH(QString, notice);
        QFETCH(bool, offeredAgain);
        auto model = loadedPage();
        QVERIFY(model);
        // The read before the purchase succeeds and the one after the page fails, which leaves the
        // payment undecided.
        m_statuses = {jsonText(R"({"success":true,"subscribed":false})"), jsonText(R"({"success":false})", 500)};
        m_outcome = PaymentOutcome::Unknown;
        QVERIFY(bought(*model));
        QVERIFY(model->hasError());
        // The error view alone would not show that a payment is pending; purchaseHeld() keeps that
        // apart from an ordinary failed load.
        QVERIFY(model->purchaseHeld());
        QVERIFY(!model->canBuy());
        m_statuses = {jsonText(later)};
        runSync(model->load());
        QVERIFY(!model->hasError());
        // The purchase itself already left a notice, so only the last one belongs to Retry.
        QCOMPARE(m_notices.last(), notice);
        QCOMPARE(model->canBuy(), offeredAgain);
        // Retry settles the held payment by reading the status and never sends a second payment
        // request.
        QCOMPARE(sent().size(), 1);
    }

    // A purchase that fails on the way (the service down) says so and buys nothing.
    void failedRequestSaysSo()
    {
        auto model = loadedPage();
        QVERIFY(model);
        // Replaced after the load, so the page is in order and only the purchase meets the 503.
        m_replies.insert(QStringLiteral("request"), jsonText(R"({"success":false})", 503));
        QSignalSpy done(model.get(), &SubscribeScreenModel::activated);
        QVERIFY(bought(*model));
        QCOMPARE(done.size(), 0);
        QVERIFY(m_paymentPages.isEmpty());
        QCOMPARE(m_notices.size(), 1);
        // The wording is left open; what matters is that the viewer is told something.
        QVERIFY(!m_notices.first().isEmpty());
        // No payment page opened, so nothing can have been paid and the purchase stays available.
        QVERIFY(model->canBuy());
    }

    void notEnabledAndTierMarks()
    {
        // sub_enabled is true, but without tiers there is nothing to sell and the channel counts
        // as not enabled. The reply has no streamer_name either, so the opener's name is shown.
        m_replies.insert(QStringLiteral("tiers"), jsonText(R"({"sub_enabled":true,"tiers":{}})"));
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->notEnabled());
        QCOMPARE(model->displayName(), QStringLiteral("chef_nazanin"));
        QVERIFY(!model->canBuy());

        // Tiers 4 and 7 have no mark of their own and share the one of tier 1; tiers 2 and 3 must
        // differ from each other.
        QCOMPARE(SubscribeScreenModel::markOf(4), SubscribeScreenModel::markOf(7));
        QCOMPARE(SubscribeScreenModel::markOf(4), SubscribeScreenModel::markOf(1));
        QVERIFY(SubscribeScreenModel::markOf(2) != SubscribeScreenModel::markOf(3));
    }
};

// The GUI application is needed here because durationsInPersian() lays out text with a QFont.
QTEST_MAIN(TestSubscribeScreen)
#include "tst_subscribescreen.moc"
