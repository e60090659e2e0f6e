// Qt Quick Test runner for the story screens: the viewer, its comments sheet and the compose screen,
// the real QML over the app's stories service talking to a fake site, with a clock the tests drive.
// Screenshots go to tests/screenshots/.
#include "core/net/apiclient.h"
#include "discovery/stories/storyuserfeed.h"
#include "discovery/ui/stories/storyviewermodel.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "session/authstate.h"
#include "support/fakeclock.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QUrlQuery>
#include <QtQuickTest>

namespace {

// Draws a portrait picture in memory, shaded from top to bottom, and returns it as PNG bytes, so
// the tests need no image files.
QByteArray picture(const QColor &top, const QColor &bottom)
{
    QImage image(360, 640, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 0, image.height());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.fillRect(image.rect(), shade);
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The like count follows from the id: stories 10, 11 and 12 get 1, 2 and 0, so a story without
// likes is among them.
QJsonObject story(qint64 id, const QString &address)
{
    return {{"id", id}, {"media_type", "image"}, {"media_url", address}, {"like_count", id % 3}, {"liked", false}};
}

} // namespace

// What the QML tests reach: the strip's users as the viewer gets them, the site's comments and the
// requests sent, sign-in, and the viewer's clock.
class StoryFixture : public QObject
{
    Q_OBJECT
public:
    // The stories handler reads the fixture's comment list at the time of a request, so a posted
    // comment or a reset() shows in the next answer without scripting the site again.
    explicit StoryFixture(FakeService &site)
        : m_site(site)
    {
        m_site.on("GET", "/img/a.png", ScriptedReply::text(picture("#7c3aed", "#0ea5e9"), 200, "image/png"));
        m_site.on("GET", "/img/b.png", ScriptedReply::text(picture("#f97316", "#be123c"), 200, "image/png"));
        m_site.on("*", "/api/stories.php", [this](const RecordedRequest &r) {
            const QString action = r.queryValue("action");
            if (action == QLatin1String("comments"))
                return ScriptedReply::json({{"success", true}, {"comments", m_comments}});
            if (action == QLatin1String("comment")) {
                // The message is a percent-encoded form field in the body; it is stored and echoed
                // as plain text.
                const QString text = QUrlQuery(QString::fromUtf8(r.body)).queryItemValue("message", QUrl::FullyDecoded);
                // With the two starting comments in the list the first new id is 92, then 93,
                // clear of ids 1 and 2.
                const QJsonObject added{{"id", 90 + m_comments.size()}, {"message", text}, {"username", "mina"}};
                m_comments.append(added);
                return ScriptedReply::json({{"success", true}, {"comment", added}});
            }
            // The answer is fixed at liked with 5 likes, whatever the story's own count was.
            if (action == QLatin1String("like"))
                return ScriptedReply::json({{"success", true}, {"liked", true}, {"like_count", 5}});
            // Other actions simply succeed; sent() can still count them.
            return ScriptedReply::json({{"success", true}});
        });
        m_site.on("*", "/api/mobile.php", [](const RecordedRequest &r) {
            const QString action = r.queryValue("action");
            // Any name and password are accepted, and the user is the same one that new comments
            // are signed with.
            if (action == QLatin1String("login"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "t"}, {"user", QJsonObject{{"id", 7}, {"username", "mina"}, {"display_name", "Mina"}}}});
            return ScriptedReply::json({{"success", true}, {"csrf_token", "t"}});
        });
        m_site.on("GET", "/browse", ScriptedReply::text("<script>window.app = { csrfToken: \"t\" };</script>", 200, "text/html"));
        reset();
    }

    // Two users: Sara with three photos, then Reza with two.
    Q_INVOKABLE QVariant feeds() const
    {
        const QString a = m_site.baseUrl() + "/img/a.png";
        const QString b = m_site.baseUrl() + "/img/b.png";
        const QJsonArray users{
            QJsonObject{{"user_id", 4}, {"username", "sara"}, {"display_name", QString::fromUtf8("سارا")}, {"has_unseen", true}, {"stories", QJsonArray{story(10, a), story(11, b), story(12, a)}}},
            QJsonObject{{"user_id", 5}, {"username", "reza"}, {"display_name", "Reza"}, {"has_unseen", true}, {"stories", QJsonArray{story(20, b), story(21, a)}}}};
        // The users pass through the app's own JSON parsing, so the viewer gets the typed list it
        // expects and not plain maps.
        QList<StoryUserFeed> feeds;
        for (const QJsonValue &user : users)
            feeds << StoryUserFeed::fromJson(user.toObject());
        return QVariant::fromValue(feeds);
    }
    // The viewer takes both its timers and its current time from this clock, so one call moves the
    // two together.
    Q_INVOKABLE void advance(int milliseconds) { m_clock.advance(std::chrono::milliseconds(milliseconds)); }
    // Starts the login and returns nothing; signedIn() tells how it went. Without a provided
    // AuthState it does nothing.
    Q_INVOKABLE void signIn()
    {
        if (AuthState *auth = Providers::get<AuthState>())
            auth->startLogin(QStringLiteral("mina"), QStringLiteral("secret-1"));
    }
    Q_INVOKABLE bool signedIn() const
    {
        const AuthState *auth = Providers::get<AuthState>();
        return auth && auth->signedIn();
    }
    // The requests of one stories action, and the message of the last comment sent.
    Q_INVOKABLE int sent(const QString &action) const
    {
        // A match adds 1 and a miss 0. reset() leaves the recorded requests alone, so counts carry
        // on across it.
        int n = 0;
        for (const RecordedRequest &r : m_site.requestsTo(QStringLiteral("/api/stories.php")))
            n += r.queryValue("action") == action;
        return n;
    }
    Q_INVOKABLE QString lastComment() const
    {
        // Reads the end of the list, so before a comment is sent this is the second starting
        // comment, not an empty string.
        return m_comments.isEmpty() ? QString() : m_comments.last().toObject().value("message").toString();
    }
    // Restores the comments only; the clock, the sign-in and the recorded requests stay as they
    // are.
    Q_INVOKABLE void reset()
    {
        m_comments = QJsonArray{
            QJsonObject{{"id", 1}, {"message", "What a view!"}, {"username", "reza"}, {"display_name", "Reza"}},
            QJsonObject{{"id", 2}, {"message", QString::fromUtf8("چه منظره‌ای! کجاست؟")}, {"username", "sara"}, {"display_name", QString::fromUtf8("سارا")}}};
    }
    // A photo on disk, as the file picker would hand it over.
    Q_INVOKABLE QString pictureFile(const QString &dir) const
    {
        const QString path = dir + QStringLiteral("/beach.png");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(picture("#fde68a", "#0891b2"));
        return QUrl::fromLocalFile(path).toString();
    }
    FakeClock &clock() { return m_clock; }

private:
    FakeService &m_site;
    FakeClock m_clock;
    QJsonArray m_comments;
};

class StoryTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Runs before there is a QML engine. The order matters: the world and the fixture need the
    // site's address, the viewer's clock comes from the fixture, and the image folder lies in the
    // world's temporary directory.
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_world.start(m_site->baseUrl());
        m_fixture = std::make_unique<StoryFixture>(*m_site);
        StoryViewerModel::setClockForQml(m_fixture->clock().factory(),
                                         [this] { return qint64(m_fixture->clock().now().count()); });
        m_images = std::make_unique<NetworkImageLoader>(m_world.env().temp() + QStringLiteral("/images"));
    }
    // Quick Test calls this for the engine of each QML test file, so the shared objects are made
    // earlier and only handed over here.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        // The engine takes ownership of the provider, so each one gets its own; the loader behind
        // them stays with this class.
        engine->addImageProvider(QStringLiteral("net"), new NetworkImageProvider(m_images.get()));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
        engine->rootContext()->setContextProperty(QStringLiteral("tempDir"), m_world.env().temp());
    }
    // The clock functions reach into the fixture, so they are taken back while it still exists.
    void cleanupTestCase()
    {
        StoryViewerModel::setClockForQml({}, {});
        m_world.stop();
    }

private:
    // Members are destroyed in reverse order, so the site outlives the fixture that holds a
    // reference to it.
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    std::unique_ptr<StoryFixture> m_fixture;
    std::unique_ptr<NetworkImageLoader> m_images;
};

// Makes the main function and calls the setup slots above by their names.
QUICK_TEST_MAIN_WITH_SETUP(stories, StoryTestSetup)

#include "tst_qml_stories.moc"
