// Qt Quick Test runner for the care pages (settings, support) and the profile editor as the app view
// shows them, over a fake site with a support desk whose new tickets the tests let through or refuse.
#include "core/registry/providers.h"
#include "session/authstate.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtQuickTest>

// What the QML tests reach of the fixture.
class CareFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool refuseTickets MEMBER refuseTickets)
public:
    bool refuseTickets = false;
    QString home;

    // Signs in the user with this id, as a sign-in elsewhere would.
    Q_INVOKABLE void signIn(qint64 id)
    {
        if (AuthState *auth = Providers::get<AuthState>()) {
            // Nothing to wait for: it ends before it returns.
            QCoro::Task<> applied = auth->applyUser(ZvUser(id, QStringLiteral("user%1").arg(id), QStringLiteral("User %1").arg(id)));
            Q_UNUSED(applied)
        }
    }
    Q_INVOKABLE int ticketsSent() const { return m_site ? int(m_site->requestsTo(QStringLiteral("/api/support.php")).size()) : 0; }
    // The pictures folder of the test's own home, there or not.
    Q_INVOKABLE QUrl picturesFolder(bool there) const
    {
        const QString pictures = home + QStringLiteral("/Pictures");
        if (there)
            QDir().mkpath(pictures);
        else
            QDir(pictures).removeRecursively();
        return QUrl::fromLocalFile(there ? pictures : home);
    }

    FakeService *m_site = nullptr;
};

void serveSupport(FakeService &site, CareFixture &fixture)
{
    site.on("*", QStringLiteral("/api/mobile.php"), [](const RecordedRequest &r) {
        if (r.queryValue(QStringLiteral("action")) == QLatin1String("bootstrap"))
            return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
        return ScriptedReply::json({{"success", false}}, 404);
    });
    site.on("GET", QStringLiteral("/api/support.php"),
            ScriptedReply::json({{"tickets", QJsonArray{QJsonObject{{"id", 5}, {"subject", "بنر پروفایل عوض نمی‌شود"}, {"category", "account"}, {"status", "open"}}}}}));
    site.on("POST", QStringLiteral("/api/support.php"), [&fixture](const RecordedRequest &) {
        return fixture.refuseTickets ? ScriptedReply::json({{"success", false}, {"error", "Subject required"}}, 422)
                                     : ScriptedReply::json({{"success", true}});
    });
}

class CareTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // A home of the test's own, so the file dialog's pictures folder is one the test makes.
        m_fixture.home = m_home.path();
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
        m_site = std::make_unique<FakeService>();
        m_fixture.m_site = m_site.get();
        serveSupport(*m_site, m_fixture);
        m_world.start(m_site->baseUrl());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }
    void cleanupTestCase() { m_world.stop(); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    CareFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(care, CareTestSetup)

#include "tst_qml_care.moc"
