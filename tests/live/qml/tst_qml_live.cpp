// Qt Quick Test runner for the live screen: the real page and its view-model over a fake site, with
// scripted players and a clock the tests move by hand; screenshots go to tests/screenshots/.
#include "live/ui/livescreenmodel.h"
#include "support/fakeliveplayer.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"
#include "support/fakeclock.h"

#include <QtQuickTest>

// What the QML tests reach of the fixture.
class LiveFixture : public QObject
{
    Q_OBJECT
public:
    // The clock is borrowed, not owned, and has to outlive the fixture.
    explicit LiveFixture(FakeClock *clock)
        : m_clock(clock)
    {
    }

    // A preview as a deep link opens the screen with: the name and little else.
    Q_INVOKABLE QVariant placeholder(const QString &username) const;
    Q_INVOKABLE void advance(int milliseconds) { m_clock->advance(std::chrono::milliseconds(milliseconds)); }
    Q_INVOKABLE int playersMade() const { return int(players.size()); }

    // Players are deleted elsewhere, and a QPointer then turns null instead of dangling. Entries
    // are not removed here, so playersMade() counts destroyed players too.
    QList<QPointer<FakePlayer>> players;

private:
    FakeClock *m_clock;
};

QVariant LiveFixture::placeholder(const QString &username) const
{
    // Leaves the user id and stream id unset, so the page has to get them from the service.
    StreamPreview::Fields fields;
    fields.username = username;
    fields.title = fields.category = QStringLiteral("Live");
    fields.isLive = fields.isZelvane = true;
    return QVariant::fromValue(StreamPreview(fields));
}

// "sara" has two qualities, "solo" one, "gone" is offline.
void serveStreams(FakeService &site)
{
    // An unknown action and the name "gone" both get a 404. Any other name, "solo" included, is
    // live with one master address; only "sara" gets the list of qualities on top.
    site.on("GET", "/api/mobile.php", [](const RecordedRequest &r) {
        const QString name = r.queryValue("username");
        if (r.queryValue("action") != "stream" || name == "gone")
            return ScriptedReply::json({{"success", false}}, 404);
        QJsonObject body{{"success", true}, {"is_live", true}, {"hls_url", "https://cdn.zv.example/hls/master.m3u8"}, {"stream", QJsonObject{{"title", "Late night chat and lo-fi"}, {"category_name", "Just Chatting"}, {"viewer_count", 12}}}, {"user", QJsonObject{{"id", 7}, {"display_name", "Sara Soltani"}, {"is_partner", true}}}};
        if (name == "sara")
            body.insert("qualities", QJsonObject{{"720p", "https://cdn.zv.example/hls/720.m3u8"}, {"480p", "https://cdn.zv.example/hls/480.m3u8"}});
        return ScriptedReply::json(body);
    });
    site.on("GET", "/gone/live", ScriptedReply::text("<html></html>", 200, "text/html"));
    site.on("GET", "/api/streams.php", ScriptedReply::json({{"stream", QJsonValue::Null}}));
}

// Qt Quick Test calls these slots by name: applicationAvailable() once the application exists,
// qmlEngineAvailable() for an engine before its tests load, and cleanupTestCase() at the end. The
// site, fixture and dependencies are therefore ready before a page is created.
class LiveTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        serveStreams(*m_site);
        // The fake site must already exist here, because the world is started on its address.
        m_world.start(m_site->baseUrl());
        m_fixture = std::make_unique<LiveFixture>(&m_clock);
        LiveScreenModel::setDependenciesForQml({
            .players = [this](const QUrl &url) -> LivePlayer * {
                // The player is ready from the start, and it is noted in the fixture before it is
                // handed over so that a test can count it.
                auto *player = new FakePlayer(url, FakePlayer::Start::Ready);
                m_fixture->players << player;
                return player;
            },
            .timers = m_clock.factory(),
            .now = [this] { return m_clock.now(); },
            .dataSaverActive = [] { return false; },
            .miniPlayer = {},
            .startAhead = {},
            .chats = {},
            .viewer = {},
            .channel = {},
        });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        // Makes the fixture reachable by name from QML. The context property does not take
        // ownership; m_fixture keeps it.
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }
    void cleanupTestCase()
    {
        // The callbacks set earlier capture this object, so they are replaced with empty ones
        // before it goes away.
        LiveScreenModel::setDependenciesForQml({});
        m_world.stop();
    }

private:
    std::unique_ptr<FakeService> m_site;
    // Declared before m_fixture, which holds a pointer to it: members are destroyed in reverse
    // order, so the clock outlasts the fixture.
    FakeClock m_clock;
    QuickTestWorld m_world;
    std::unique_ptr<LiveFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(live, LiveTestSetup)

#include "tst_qml_live.moc"
