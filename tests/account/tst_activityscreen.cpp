/*
 * Tests the wallet's activity page model against a fake site: signing in, loading, failing,
 * retrying, refreshing and the text of its rows. init() gives each test a signed-in viewer and
 * good replies for the three reads, which the site looks up by action in m_replies at request
 * time. A test swaps replies or the viewer, builds the model through page() or loadedPage(), and
 * checks its state and the requests the site recorded. Models must not outlive the fixture, since
 * their dependencies reach into it.
 */
#include "account/ui/wallet/activityscreenmodel.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QVariantList>

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");
const QString subsPath = QStringLiteral("/api/subscriptions.php");

QString path(const QString &action)
{
    return action == QLatin1String("my_subs") ? subsPath : zeloPath;
}

} // namespace

// QTest stores a data column by its meta type, so a reply needs one to stand in a row.
Q_DECLARE_METATYPE(ScriptedReply)

class TestActivityScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    std::optional<ZvUser> m_viewer;
    int m_signInPages = 0;
    std::optional<ZvUser> m_signsIn; // who signs in on the sign-in page
    QHash<QString, ScriptedReply> m_replies; // by action

    // Replaces the reply in place, so it holds from the next request on, even for a model already
    // built.
    void serve(const QString &action, ScriptedReply reply) { m_replies.insert(action, std::move(reply)); }
    void serve(const QString &action, const QJsonObject &body, int code = 200) { serve(action, ScriptedReply::json(body, code)); }
    // Counts the two wallet paths alone, so a request for a token elsewhere does not disturb a
    // check for 0.
    qsizetype sent() const { return m_fx->site().requestsTo(zeloPath).size() + m_fx->site().requestsTo(subsPath).size(); }

    std::unique_ptr<ActivityScreenModel> page()
    {
        // The dependencies are functions that read the test's fields when called, so a viewer
        // changed later shows in a model made earlier.
        return std::make_unique<ActivityScreenModel>(ActivityScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .signInPage = [this]() -> QCoro::Task<> {
                ++m_signInPages;
                // With m_signsIn empty the viewer stays signed out, which is a sign-in page closed
                // without signing in.
                m_viewer = m_signsIn;
                co_return;
            }});
    }

    std::unique_ptr<ActivityScreenModel> loadedPage()
    {
        auto model = page();
        // Stands in for the QML engine, which calls this once the item's properties are set; here
        // it starts the first load.
        model->componentComplete();
        // A load that failed has ended too, so the model comes back with its error; null means
        // that loading was still on when the wait ran out.
        if (!QTest::qWaitFor([&] { return !model->loading(); }))
            return nullptr;
        return model;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_viewer = ZvUser(7, QStringLiteral("mina"), QStringLiteral("Mina"));
        // QTest calls init() before each test function and each data row on the same object, so
        // state left by the last one is cleared here.
        m_signsIn.reset();
        m_signInPages = 0;
        m_replies.clear();
        serve(QStringLiteral("balance"), QJsonObject{{"success", true}, {"balance", 1200}, {"lifetime_spent", 3400}});
        serve(QStringLiteral("transactions"), QJsonObject{{"success", true}, {"transactions", QJsonArray()}});
        serve(QStringLiteral("my_subs"), QJsonObject{{"success", true}, {"subscriptions", QJsonArray()}});
        for (const QString &p : {zeloPath, subsPath}) {
            m_fx->site().on("*", p, [this, p](const RecordedRequest &r) {
                const QString action = r.queryValue(QStringLiteral("action"));
                // An action sent to the wrong path gets a 404, so a misdirected read fails the
                // page instead of passing unnoticed.
                if (path(action) != p)
                    return ScriptedReply::json({{"success", false}}, 404);
                return m_replies.value(action, ScriptedReply::json({{"success", false}}, 404));
            });
        }
    }

    void cleanup()
    {
        // m_auth was built on the fixture's client, so it goes before the fixture.
        m_auth.reset();
        m_fx.reset();
    }

    // Signed out: only the sign-in button, and nothing read; after signing in the wallet loads,
    // and closing the sign-in page without signing in reads nothing.
    void signedOutReadsNothing()
    {
        m_viewer.reset();
        auto model = page();
        model->componentComplete();
        QVERIFY(!model->loading());
        QVERIFY(model->needsSignIn());
        QVERIFY(!model->hasError());
        QVERIFY(!model->hasPayload());
        QCOMPARE(sent(), 0);

        runSync(model->signIn());
        QCOMPARE(m_signInPages, 1);
        QVERIFY(model->needsSignIn());
        QCOMPARE(sent(), 0);

        m_signsIn = ZvUser(9, QStringLiteral("nika"), QStringLiteral("Nika"));
        model->signIn();
        QTRY_VERIFY(model->hasPayload());
        QVERIFY(!model->needsSignIn());
        // One request each: signing in starts a single load.
        QCOMPARE(m_fx->callsTo(zeloPath, QStringLiteral("balance")).size(), 1);
        QCOMPARE(m_fx->callsTo(zeloPath, QStringLiteral("transactions")).size(), 1);
        QCOMPARE(m_fx->callsTo(subsPath, QStringLiteral("my_subs")).size(), 1);
        QCOMPARE(model->balanceText(), S::zeloBolt(1200));
        QCOMPARE(model->lifetimeText(), QStringLiteral("3400"));
    }

    // Any one of the three reads failing fails the whole page with its retry; never a 0 balance
    // or empty lists shown as real. The retry that works shows them.
    void oneFailedReadFailsThePage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("balance signed out") << "balance" << ScriptedReply::json({{"success", false}, {"error", "Not signed in"}}, 401);
        // Sent with status 200 and a 0 balance: `success` decides, so the 0 must not reach the
        // page.
        QTest::newRow("balance refused") << "balance" << ScriptedReply::json({{"success", false}, {"balance", 0}});
        QTest::newRow("balance server down") << "balance" << ScriptedReply::text("oops", 502);
        QTest::newRow("transactions server down") << "transactions" << ScriptedReply::text("oops", 500);
        QTest::newRow("subscriptions server down") << "my_subs" << ScriptedReply::text("oops", 503);
    }

    void oneFailedReadFailsThePage()
    {
        QFETCH(QString, action);
        QFETCH(ScriptedReply, reply);
        // Taken before serve() overwrites it, so the retry can get the answer init() set.
        const ScriptedReply good = m_replies.value(action);
        serve(action, reply);
        auto model = loadedPage();
        QVERIFY(model);
        QVERIFY(model->hasError());
        QVERIFY(!model->hasPayload());
        // Even a 401 on the balance gives the error view, as the viewer is still set.
        QVERIFY(!model->needsSignIn());
        QVERIFY(model->property("subscriptions").toList().isEmpty());
        QVERIFY(model->property("transactions").toList().isEmpty());

        serve(action, good);
        runSync(model->load());
        QVERIFY(!model->hasError());
        QVERIFY(model->hasPayload());
        QCOMPARE(model->balanceText(), S::zeloBolt(1200));
    }

    // The refresh control (and the page shown again) reads the wallet again under the lists shown:
    // a new balance shows without the skeleton; a failure then is the error view.
    void refreshReadsAgainUnderTheLists()
    {
        auto model = loadedPage();
        QVERIFY(model);
        QCOMPARE(model->balanceText(), S::zeloBolt(1200));
        serve(QStringLiteral("balance"), QJsonObject{{"success", true}, {"balance", 1700}, {"lifetime_spent", 3400}});
        // refreshing() is true at once while loading() stays false, which keeps the payload of
        // 1200 on show until 1700 arrives.
        model->startRefresh();
        QVERIFY(model->refreshing());
        QVERIFY(!model->loading());
        QVERIFY(model->hasPayload());
        QTRY_VERIFY(!model->refreshing());
        QCOMPARE(model->balanceText(), S::zeloBolt(1700));
        QCOMPARE(m_fx->callsTo(zeloPath, QStringLiteral("balance")).size(), 2);

        serve(QStringLiteral("balance"), ScriptedReply::text("oops", 502));
        runSync(model->load(true));
        // The failed reload takes the payload down too, so the old 1700 is not shown beside the
        // error.
        QVERIFY(model->hasError());
        QVERIFY(!model->hasPayload());
    }

    void transactionRows()
    {
        serve(QStringLiteral("transactions"),
              QJsonObject{{"success", true},
                          {"transactions",
                           QJsonArray{QJsonObject{{"type", "purchase"}, {"amount", 50}, {"created_at", "2025-03-07 09:05"}},
                                      QJsonObject{{"type", "cheer"}, {"amount", -250}, {"related_display_name", "Sara"}, {"related_username", "sara"}, {"message", "gg"}, {"created_at", "2025-03-08"}},
                                      QJsonObject{{"amount", 0}, {"related_username", "nika"}},
                                      QJsonObject{{"type", ""}, {"amount", 1}}}}});
        auto model = loadedPage();
        QVERIFY(model);
        const QVariantList rows = model->property("transactions").toList();
        QCOMPARE(rows.size(), 4);
        const auto row = [&](int i, const char *key) { return rows[i].toMap().value(QLatin1String(key)).toString(); };
        const QString gain = QString::fromLatin1(ActivityScreenModel::gainColor);
        const QString loss = QString::fromLatin1(ActivityScreenModel::lossColor);

        QCOMPARE(row(0, "title"), QStringLiteral("purchase"));
        // A gain gets a plus sign, a loss keeps its minus, and 0 below has no sign but the gain
        // colour.
        QCOMPARE(row(0, "amountText"), QStringLiteral("+50"));
        QCOMPARE(row(0, "amountColor"), gain);
        // U+2066 to U+2069 isolates the date as left-to-right, so its digits keep their order
        // inside right-to-left text.
        QCOMPARE(row(0, "subtitle"), QStringLiteral("\u20662025-03-07 09:05\u2069"));

        QCOMPARE(row(1, "amountText"), QStringLiteral("-250"));
        QCOMPARE(row(1, "amountColor"), loss);
        // Names and messages sit in U+2068 isolates, whose direction follows their own first
        // strong letter. The display name wins over `sara`, and a middle dot joins the parts
        // present.
        QCOMPARE(row(1, "subtitle"), QStringLiteral("\u2068Sara\u2069 \u00B7 \u2068gg\u2069 \u00B7 \u20662025-03-08\u2069"));

        // A missing type and, in the last row, an empty one both fall back to `zelo`.
        QCOMPARE(row(2, "title"), QStringLiteral("zelo"));
        QCOMPARE(row(2, "amountText"), QStringLiteral("0"));
        QCOMPARE(row(2, "amountColor"), gain);
        // Without a display name the user name is shown, marked with @.
        QCOMPARE(row(2, "subtitle"), QStringLiteral("\u2068@nika\u2069"));

        QCOMPARE(row(3, "title"), QStringLiteral("zelo"));
        QCOMPARE(row(3, "amountText"), QStringLiteral("+1"));
        QCOMPARE(row(3, "subtitle"), QString());
    }

    void subscriptionRows()
    {
        serve(QStringLiteral("my_subs"),
              QJsonObject{{"success", true},
                          {"subscriptions",
                           QJsonArray{QJsonObject{{"streamer_name", "Sara"}, {"streamer_username", "sara"}, {"streamer_avatar", "default.png"}},
                                      QJsonObject{{"streamer_username", "nika"}, {"tier", 2}, {"months", 3}, {"expires_at", "2025-09-01"}, {"streamer_avatar", "https://cdn.example/n.png"}},
                                      QJsonObject{{"streamer_name", "Nobody"}, {"tier", 3}, {"months", 12}}}}});
        auto model = loadedPage();
        QVERIFY(model);
        const QVariantList rows = model->property("subscriptions").toList();
        QCOMPARE(rows.size(), 3);
        const auto row = [&](int i, const char *key) { return rows[i].toMap().value(QLatin1String(key)).toString(); };

        QCOMPARE(row(0, "title"), QStringLiteral("Sara"));
        // No tier and no months read as 1 and 1, and without an expiry the third part is left out.
        QCOMPARE(row(0, "subtitle"), QStringLiteral("T1 \u00B7 1m"));
        QCOMPARE(row(0, "username"), QStringLiteral("sara"));
        QCOMPARE(row(0, "avatarUrl"), QString());

        // No name: the user name stands in.
        QCOMPARE(row(1, "title"), QStringLiteral("nika"));
        QCOMPARE(row(1, "subtitle"), QStringLiteral("T2 \u00B7 3m \u00B7 \u20662025-09-01\u2069"));
        QCOMPARE(row(1, "avatarUrl"), QStringLiteral("https://cdn.example/n.png"));

        // No user name: the row leads nowhere.
        QCOMPARE(row(2, "title"), QStringLiteral("Nobody"));
        QCOMPARE(row(2, "subtitle"), QStringLiteral("T3 \u00B7 12m"));
        QCOMPARE(row(2, "username"), QString());
    }
};

QTEST_MAIN(TestActivityScreen)
#include "tst_activityscreen.moc"
