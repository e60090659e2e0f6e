#include "core/storage/preferences.h"
#include "discovery/stories/storiesstripstate.h"
#include "discovery/stories/storycommentsstate.h"
#include "discovery/stories/storycomposestate.h"
#include "discovery/stories/storyevents.h"
#include "core/net/apiexception.h"
#include "support/fakeclock.h"
#include "support/provided.h"

#include <QCoroSignal>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Answers a call when the test says so.
class Held : public QObject
{
    Q_OBJECT
public:
    int waiting = 0;
    QCoro::Task<> wait()
    {
        ++waiting;
        co_await qCoro(this, &Held::go);
        --waiting;
    }
    void release()
    {
        Q_EMIT go();
        QCoreApplication::processEvents();
    }
Q_SIGNALS:
    void go();
};

class FakeCamera : public StoryCamera
{
    Q_OBJECT
public:
    QList<CameraDescription> list;
    bool permission = true;
    int permissionAsks = 0;
    QList<int> opened;
    bool open_ = false;
    bool failOpen = false;
    int releases = 0;

    QCoro::Task<bool> requestPermission() override
    {
        ++permissionAsks;
        co_return permission;
    }
    QList<CameraDescription> cameras() const override { return list; }
    QCoro::Task<> open(int index) override
    {
        opened << index;
        if (failOpen)
            throw std::runtime_error("camera busy");
        open_ = true;
        co_return;
    }
    bool isOpen() const override { return open_; }
    void release() override
    {
        open_ = false;
        ++releases;
    }
    QCoro::Task<QString> capture() override { co_return QStringLiteral("/tmp/shot.jpg"); }
    void setVideoOutput(QObject *) override {}
};

class FakePicker : public ImagePicker
{
    Q_OBJECT
public:
    std::optional<QString> next;
    QCoro::Task<std::optional<QString>> pickImage() override { co_return next; }
};

StoryUserFeed user(qint64 id, bool unseen)
{
    StoryUserFeed u;
    u.userId = id;
    u.username = QStringLiteral("u%1").arg(id);
    u.displayName = id == 2 ? QString() : QStringLiteral("User %1").arg(id);
    u.hasUnseen = unseen;
    u.stories = {StoryItem{}};
    return u;
}

} // namespace

class TestStoryScreens : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FakeClock m_clock;
    // What the pages tell the strip, as the app's.
    Provided<StoryEvents> m_events{nullptr};
    qint64 m_wallNow = 10'000'000;
    std::optional<StoryBackend::Me> m_me;
    StoriesPayload m_feed;
    int m_feedCalls = 0;
    QStringList m_uploads;
    std::function<QCoro::Task<>()> m_uploadAnswer;
    std::function<QCoro::Task<std::optional<StoryComment>>()> m_postAnswer;
    QList<StoryComment> m_comments;
    int m_commentLoads = 0;

    StoryBackend backend()
    {
        StoryBackend b;
        b.fetchFeed = [this]() -> QCoro::Task<StoriesPayload> {
            ++m_feedCalls;
            StoriesPayload copy = m_feed; // co_return would move from the member
            co_return copy;
        };
        b.me = [this] { return m_me; };
        b.upload = [this](QString path, QPointer<RequestCanceller>) -> QCoro::Task<> {
            m_uploads << path;
            co_await m_uploadAnswer();
        };
        b.fetchComments = [this](qint64) -> QCoro::Task<QList<StoryComment>> {
            ++m_commentLoads;
            QList<StoryComment> copy = m_comments;
            co_return copy;
        };
        b.postComment = [this](QString, qint64) { return m_postAnswer(); };
        return b;
    }

    std::unique_ptr<StoriesStripState> strip(Preferences &prefs)
    {
        auto s = std::make_unique<StoriesStripState>(backend(), prefs, [this] { return m_wallNow; }, m_clock.factory());
        s->boot();
        QCoreApplication::processEvents();
        return s;
    }

private Q_SLOTS:
    void init()
    {
        m_me.reset();
        m_feed = {};
        m_feedCalls = 0;
        m_uploads.clear();
        m_uploadAnswer = []() -> QCoro::Task<> { co_return; };
        m_comments.clear();
        m_commentLoads = 0;
    }

    // ---- The strip ----

    void stripBubbles_data()
    {
        QTest::addColumn<bool>("canPost");
        QTest::addColumn<bool>("showAdd");
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("bubbles");
        QTest::newRow("nothing: no row") << false << false << 0 << false << 0;
        QTest::newRow("show_add alone: only the own bubble") << false << true << 0 << true << 1;
        QTest::newRow("users without posting") << false << false << 2 << true << 2;
        QTest::newRow("both") << true << false << 2 << true << 3;
    }

    void stripBubbles()
    {
        QFETCH(bool, canPost);
        QFETCH(bool, showAdd);
        QFETCH(int, users);
        QFETCH(bool, shown);
        QFETCH(int, bubbles);
        m_feed.canPost = canPost;
        m_feed.showAdd = showAdd;
        for (int i = 1; i <= users; ++i)
            m_feed.feed << user(i, i == 1);
        Preferences prefs(m_dir.filePath(QStringLiteral("strip.json")));
        auto s = strip(prefs);
        QVERIFY(!s->loading());
        QCOMPARE(s->shown(), shown);
        const QVariantList all = s->bubbles();
        QCOMPARE(all.size(), bubbles);
        if (users == 2) {
            const QVariantMap second = all.last().toMap();
            QCOMPARE(second.value("label").toString(), QStringLiteral("u2")); // no display name: the user name
            QCOMPARE(second.value("avatarName").toString(), QString());
            QCOMPARE(all[all.size() - 2].toMap().value("highlighted").toBool(), true);
        }
        if (canPost || showAdd)
            QCOMPARE(all.first().toMap().value("avatarName").toString(), QStringLiteral("You"));
    }

    void stripOwnBubbleAndViewerClose()
    {
        m_feed.showAdd = true;
        m_feed.feed = {user(42, true), user(7, true)};
        Preferences prefs(m_dir.filePath(QStringLiteral("close.json")));
        auto s = strip(prefs);
        QSignalSpy signIn(s.get(), &StoriesStripState::signInNeeded);
        QSignalSpy compose(s.get(), &StoriesStripState::openCompose);
        QSignalSpy viewer(s.get(), &StoriesStripState::openViewer);
        s->tap(0);
        QCOMPARE(signIn.count(), 1);
        QCOMPARE(compose.count(), 0);
        m_me = StoryBackend::Me{7, QStringLiteral("Me"), QString()};
        s->tap(0);
        QCOMPARE(compose.count(), 1);
        s->tap(1);
        QCOMPARE(viewer.count(), 1);
        QCOMPARE(viewer.first().at(1).toInt(), 0);
        QCOMPARE(viewer.first().at(0).value<QList<StoryUserFeed>>().size(), 2);

        // The viewer showed 42 and the signed-in user's own 7: only 42 is recorded, grey at once.
        s->load(true);
        QCoreApplication::processEvents();
        QCOMPARE(s->payload()->feed.size(), 2);
        const int calls = m_feedCalls;
        QVERIFY(s->payload().has_value());
        QCOMPARE(s->payload()->feed.size(), 2);
        Q_EMIT m_events->viewerClosed({42, 7});
        QVERIFY(s->payload().has_value());
        QCOMPARE(s->payload()->feed[0].hasUnseen, false);
        QCOMPARE(s->payload()->feed[1].hasUnseen, true);
        QCOMPARE(prefs.getStringList(StorySeenCache::key)->size(), 1);
        // A quiet reload 900 ms later; the service still says unseen, the cache wins.
        m_clock.advance(899ms);
        QCOMPARE(m_feedCalls, calls);
        m_clock.advance(1ms);
        QCoreApplication::processEvents();
        QCOMPARE(m_feedCalls, calls + 1);
        QVERIFY(s->payload().has_value());
        QCOMPARE(s->payload()->feed.size(), 2);
        QCOMPARE(s->payload()->feed[0].hasUnseen, false);
        // After three minutes the service's flag shows again.
        m_wallNow += 180001;
        s->load();
        QCoreApplication::processEvents();
        QCOMPARE(s->payload()->feed[0].hasUnseen, true);

        // A posted story reloads the row.
        Q_EMIT m_events->storyPosted();
        QCoreApplication::processEvents();
        QCOMPARE(m_feedCalls, calls + 3);
    }

    // ---- The comments ----

    void comments()
    {
        m_comments = {StoryComment{QStringLiteral("salam"), QStringLiteral("a"), QString(), std::nullopt}};
        StoryCommentsState c(backend());
        c.setStoryId(5);
        QCoreApplication::processEvents();
        QCOMPARE(c.comments().size(), 1);
        QSignalSpy sent(&c, &StoryCommentsState::sent);
        QSignalSpy failed(&c, &StoryCommentsState::failed);
        int posts = 0;
        m_postAnswer = [&]() -> QCoro::Task<std::optional<StoryComment>> {
            ++posts;
            co_return StoryComment{QStringLiteral("new"), QStringLiteral("me"), QString(), std::nullopt};
        };
        c.send(QStringLiteral("hi")); // signed out: nothing
        QCOMPARE(posts, 0);
        m_me = StoryBackend::Me{3, {}, {}};
        c.send(QStringLiteral("   "));
        QCOMPARE(posts, 0);
        c.send(QStringLiteral(" hi "));
        QCoreApplication::processEvents();
        QCOMPARE(posts, 1);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(c.comments().size(), 2);

        // No record back: the whole list loads again.
        m_postAnswer = []() -> QCoro::Task<std::optional<StoryComment>> { co_return std::nullopt; };
        const int loads = m_commentLoads;
        c.send(QStringLiteral("again"));
        QCoreApplication::processEvents();
        QCOMPARE(m_commentLoads, loads + 1);
        QVERIFY(!c.sending());

        m_postAnswer = []() -> QCoro::Task<std::optional<StoryComment>> {
            throw ApiException(QStringLiteral("Too fast"));
            co_return std::nullopt;
        };
        c.send(QStringLiteral("third"));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Too fast"));
        QCOMPARE(sent.count(), 2);
    }

    // ---- Compose ----

    std::unique_ptr<StoryComposeState> compose(FakeCamera *&camera, FakePicker *&picker)
    {
        camera = new FakeCamera;
        picker = new FakePicker;
        auto c = std::make_unique<StoryComposeState>(
            backend(), camera, picker, [](const QString &p) -> std::optional<QString> {
                if (p.endsWith(QLatin1String(".txt")))
                    return std::nullopt;
                return p + QStringLiteral(".jpg");
            });
        return c;
    }

    void composeWithoutCamera()
    {
        FakeCamera *camera;
        FakePicker *picker;
        auto c = compose(camera, picker);
        c->start();
        QCoreApplication::processEvents();
        QCOMPARE(c->errorKind(), StoryComposeState::ErrorKind::NoCamera);
        QCOMPARE(c->error(), QStringLiteral("No camera available on this device."));
        QVERIFY(!c->cameraReady());
        c->capture(); // no camera: the shutter does nothing
        QVERIFY(!c->reviewing());

        picker->next.reset();
        c->fromGallery();
        QCoreApplication::processEvents();
        QVERIFY(!c->reviewing());
        picker->next = QStringLiteral("/pics/a.png");
        c->fromGallery();
        QCoreApplication::processEvents();
        QVERIFY(c->reviewing());

        // Two quick presses: one upload, of the re-encoded file.
        Held held;
        m_uploadAnswer = [&]() { return held.wait(); };
        QSignalSpy closes(c.get(), &StoryComposeState::closeRequested);
        QSignalSpy posted(m_events.get(), &StoryEvents::storyPosted);
        c->publish();
        c->publish();
        QCOMPARE(m_uploads, QStringList{"/pics/a.png.jpg"});
        QVERIFY(c->uploading());
        held.release();
        QCOMPARE(closes.count(), 1);
        QCOMPARE(closes.first().first().toBool(), true);
        QCOMPARE(posted.count(), 1);
    }

    void composeRefusalsAndRetake()
    {
        FakeCamera *camera;
        FakePicker *picker;
        auto c = compose(camera, picker);
        camera->permission = false;
        c->start();
        QCoreApplication::processEvents();
        QCOMPARE(c->errorKind(), StoryComposeState::ErrorKind::PermissionDenied);
        QSignalSpy snacks(c.get(), &StoryComposeState::snack);
        picker->next = QStringLiteral("/pics/notes.txt");
        c->fromGallery();
        QCoreApplication::processEvents();
        c->publish();
        QCoreApplication::processEvents();
        QVERIFY(m_uploads.isEmpty()); // not a picture: nothing goes out
        QCOMPARE(snacks.count(), 1);
        QVERIFY(c->reviewing());
        QVERIFY(!c->uploading());

        // A failed upload keeps the photo for another try, with the message.
        picker->next = QStringLiteral("/pics/b.png");
        c->fromGallery();
        QCoreApplication::processEvents();
        m_uploadAnswer = []() -> QCoro::Task<> {
            throw ApiException(QStringLiteral("Daily limit reached"));
            co_return;
        };
        c->publish();
        QCoreApplication::processEvents();
        QCOMPARE(snacks.last().first().toString(), QStringLiteral("Daily limit reached"));
        QVERIFY(c->reviewing());

        // Retake after the camera never started asks again, permission included.
        camera->permission = true;
        camera->list = {{"f1", "Front", false}, {"b1", "Back", true}, {"f2", "Other", false}};
        c->retake();
        QCoreApplication::processEvents();
        QCOMPARE(camera->permissionAsks, 2);
        QCOMPARE(camera->opened, QList<int>{1}); // the first camera that faces back
        QVERIFY(c->cameraReady());
        // Flip goes through the list and wraps around.
        c->flipCamera();
        QCoreApplication::processEvents();
        c->flipCamera();
        QCoreApplication::processEvents();
        QCOMPARE(camera->opened, (QList<int>{1, 2, 0}));
        c->capture();
        QCoreApplication::processEvents();
        QVERIFY(c->reviewing());
        c->flipCamera(); // not while reviewing
        QCOMPARE(camera->opened.size(), 3);

        QSignalSpy closes(c.get(), &StoryComposeState::closeRequested);
        c->retake();
        c->close();
        QCOMPARE(closes.first().first().toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestStoryScreens)
#include "tst_storyscreens.moc"
