// Qt Quick Test runner for the wallet's pages (the Zelo shop, the activity page) as the app view
// shows them, over a fake site with a few packages and a short wallet history.
#include "core/registry/providers.h"
#include "session/authstate.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QJsonArray>
#include <QtQuickTest>

// What the QML tests reach of the fixture.
class AccountFixture : public QObject
{
    Q_OBJECT
public:
    // Signs in the user with this id, as a sign-in elsewhere would.
    Q_INVOKABLE void signIn(qint64 id)
    {
        if (AuthState *auth = Providers::get<AuthState>()) {
            // Nothing to wait for: it ends before it returns.
            QCoro::Task<> applied = auth->applyUser(ZvUser(id, QStringLiteral("user%1").arg(id), QStringLiteral("User %1").arg(id)));
            Q_UNUSED(applied)
        }
    }
    // How many times `action` of the Zelo API was asked.
    Q_INVOKABLE int zeloCalls(const QString &action) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_site->requestsTo(QStringLiteral("/api/zelo.php")))
            n += r.queryValue(QStringLiteral("action")) == action;
        return n;
    }

    FakeService *m_site = nullptr;
};

void serveWallet(FakeService &site)
{
    site.on("*", QStringLiteral("/api/mobile.php"), [](const RecordedRequest &r) {
        if (r.queryValue(QStringLiteral("action")) == QLatin1String("bootstrap"))
            return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
        return ScriptedReply::json({{"success", false}}, 404);
    });
    site.on("*", QStringLiteral("/api/zelo.php"), [](const RecordedRequest &r) {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action == QLatin1String("packages"))
            return ScriptedReply::json(
                {{"success", true},
                 {"packages", QJsonArray{QJsonObject{{"amount", 100}, {"price_toman", 10000}}, QJsonObject{{"amount", 500}, {"price_toman", 45000}, {"vat_toman", 49050}, {"discount_pct", 10}}, QJsonObject{{"amount", 1000}, {"price_toman", 80000}, {"gateway_toman", 82000}}}}});
        if (action == QLatin1String("balance"))
            return ScriptedReply::json({{"success", true}, {"balance", 1200}, {"lifetime_spent", 3400}});
        if (action == QLatin1String("transactions"))
            return ScriptedReply::json(
                {{"success", true},
                 {"transactions", QJsonArray{QJsonObject{{"type", "purchase"}, {"amount", 500}, {"created_at", "2025-03-07 09:05"}}, QJsonObject{{"type", "cheer"}, {"amount", -250}, {"related_display_name", "Sara"}}}}});
        return ScriptedReply::json({{"success", false}}, 404);
    });
    site.on("GET", QStringLiteral("/api/subscriptions.php"),
            ScriptedReply::json({{"success", true},
                                 {"subscriptions", QJsonArray{QJsonObject{{"streamer_name", "Sara"}, {"streamer_username", "sara"}}, QJsonObject{{"streamer_name", "Nobody"}}}}}));
}

class AccountTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_fixture.m_site = m_site.get();
        serveWallet(*m_site);
        m_world.start(m_site->baseUrl());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }
    void cleanupTestCase() { m_world.stop(); }

private:
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    AccountFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(account, AccountTestSetup)

#include "tst_qml_account.moc"
