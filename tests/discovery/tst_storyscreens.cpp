/*
 * Tests the state objects behind the story strip, the comments and the compose page, with no
 * network, camera or picker behind them. backend() wraps the test's own members in the calls the
 * states make, so changing a member such as m_me or m_feed changes what the next call sees. Work
 * runs in coroutines, so most steps act, let the event loop run, and only then check. Time comes
 * from two sources: m_wallNow ages the seen entries and m_clock fires the delayed reload.
 * StoryEvents carries news from the pages to the strip.
 */
#include "core/storage/preferences.h"
#include "discovery/stories/storiesstripstate.h"
#include "discovery/stories/storycommentsstate.h"
#include "discovery/stories/storycomposestate.h"
#include "discovery/stories/storyevents.h"
#include "core/net/apiexception.h"
#include "core/settings/preferencekeys.h"
#include "core/storage/uploadfile.h"
#include "discovery/stories/storyimage.h"
#include "support/testenv.h"
#include "support/fakeclock.h"
#include "support/provided.h"

#include "core/net/apiclient.h"
#include "session/authservice.h"
#include "session/authstate.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

using namespace std::chrono_literals;

namespace {

// Answers a call when the test says so.
class Held : public QObject
{
    Q_OBJECT
public:
    // Calls now suspended in wait().
    int waiting = 0;
    QCoro::Task<> wait()
    {
        ++waiting;
        // Suspends until the next go. The signal is not remembered, so a release made before this
        // point wakes nobody.
        co_await qCoro(this, &Held::go);
        --waiting;
    }
    void release()
    {
        // Processing events afterwards lets the code that awaited this call run on before release
        // returns.
        Q_EMIT go();
        QCoreApplication::processEvents();
    }
Q_SIGNALS:
    void go();
};

// Does what its fields say and records what was asked of it, so a test can check the order of
// opens and the number of permission requests.
class FakeCamera : public StoryCamera
{
    Q_OBJECT
public:
    QList<CameraDescription> list;
    bool permission = true;
    int permissionAsks = 0;
    QList<int> opened;
    // The trailing underscore keeps the field apart from the open() method.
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
        // Recorded before the failure is thrown, so a failed attempt is listed too.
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
    // A file as the camera leaves it, when the test makes one.
    QString nextShot;
    // The default is only a path. Tests that check deletion set nextShot to a file they have made.
    QCoro::Task<QString> capture() override { co_return nextShot.isEmpty() ? QStringLiteral("/tmp/shot.jpg") : nextShot; }
    void setVideoOutput(QObject *) override { }
};

class FakePicker : public ImagePicker
{
    Q_OBJECT
public:
    // Empty stands for a picker closed without a choice.
    std::optional<QString> next;
    QCoro::Task<std::optional<QString>> pickImage() override { co_return next; }
};

StoryUserFeed user(qint64 id, bool unseen)
{
    StoryUserFeed u;
    u.userId = id;
    u.username = QStringLiteral("u%1").arg(id);
    // User 2 has no display name, which lets the strip tests check the fall back to the user name
    // u2.
    u.displayName = id == 2 ? QString() : QStringLiteral("User %1").arg(id);
    u.hasUnseen = unseen;
    u.stories = {StoryItem{}};
    return u;
}

// A file that cannot be opened reads as empty, so a check that some text is absent also passes for
// a missing file. Callers need a check that the content is there as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A photo as a phone leaves it: a comment, and EXIF naming where it was taken.
bool writePhotoWithMetadata(const QString &path)
{
    // Returns false if encoding or writing fails, so the caller can stop before testing with an
    // incomplete photo.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    picture.setText(QStringLiteral("Description"), QStringLiteral("at home"));
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter writer(&jpeg, "jpeg");
    if (!writer.write(picture))
        return false;
    // An APP1 segment after the start of image: "Exif", a TIFF header with an empty directory, and
    // the place.
    QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20) + "GPS 35.6892N 51.3890E";
    // A JPEG segment's length counts its own two bytes but not the marker. The payload is 20 + 21
    // = 41 bytes, so the length is 43.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    // High byte first, as JPEG requires: 43 is written as 00 2B.
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    QByteArray bytes = jpeg.data();
    // Offset 2 is just behind the two-byte start-of-image marker, which must stay first.
    bytes.insert(2, segment);
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    // Wall time in milliseconds for the seen cache. Advancing m_clock does not move it, so a test
    // can age entries without firing timers.
    qint64 m_wallNow = 10'000'000;
    // Empty means signed out.
    std::optional<StoryBackend::Me> m_me;
    StoriesPayload m_feed;
    int m_feedCalls = 0;
    QStringList m_uploads;
    // Decides how an upload ends: at once, when released, or by throwing. A coroutine lambda keeps
    // its captures in this function object and not in its frame, so it must not be replaced while
    // a call is suspended.
    std::function<QCoro::Task<>()> m_uploadAnswer;
    // Not reset by init; a test that posts a comment assigns it first, since calling an empty
    // function throws.
    std::function<QCoro::Task<std::optional<StoryComment>>()> m_postAnswer;
    QList<StoryComment> m_comments;
    int m_commentLoads = 0;

    // The calls capture this and read the members when they run, so a state built earlier still
    // sees later changes.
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
            // Recorded before the wait, so a test can see an upload that is still under way.
            m_uploads << path;
            co_await m_uploadAnswer();
        };
        b.fetchComments = [this](qint64) -> QCoro::Task<QList<StoryComment>> {
            ++m_commentLoads;
            QList<StoryComment> copy = m_comments;
            co_return copy;
        };
        // Not a coroutine itself: it only hands on the task of the answer set at that moment.
        b.postComment = [this](QString, qint64) { return m_postAnswer(); };
        return b;
    }

    // Returns a strip whose first load has been given its turn, so m_feed and m_me must be set
    // beforehand. The preferences are passed by reference and have to outlive the strip.
    std::unique_ptr<StoriesStripState> strip(Preferences &prefs)
    {
        auto s = std::make_unique<StoriesStripState>(
            backend(), prefs, [this] { return m_wallNow; }, m_clock.factory());
        s->boot();
        QCoreApplication::processEvents();
        return s;
    }

private Q_SLOTS:
    // The two clocks are not set back, so tests measure time from where they stand and not from a
    // fixed start.
    void init()
    {
        m_me.reset();
        m_feed = {};
        m_feedCalls = 0;
        m_uploads.clear();
        // Uploads succeed at once unless a test says otherwise.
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
        // The own bubble comes once if either flag is set, then one for each user: 1 + 2 = 3.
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
        // Only the first user has unseen stories, so one highlighted bubble is expected, that of
        // user 1.
        for (int i = 1; i <= users; ++i)
            m_feed.feed << user(i, i == 1);
        Preferences prefs(m_dir.filePath(QStringLiteral("strip.json")));
        auto s = strip(prefs);
        QVERIFY(!s->loading());
        QCOMPARE(s->shown(), shown);
        const QVariantList all = s->bubbles();
        QCOMPARE(all.size(), bubbles);
        // Counted from the end, because an own bubble in front would shift positions counted from
        // the start.
        if (users == 2) {
            const QVariantMap second = all.last().toMap();
            QCOMPARE(second.value("label").toString(), QStringLiteral("u2")); // no display name: the user name
            QCOMPARE(second.value("avatarName").toString(), QString());
            QCOMPARE(all[all.size() - 2].toMap().value("highlighted").toBool(), true);
        }
        // Nobody is signed in here, so the own bubble has no user's name to show and uses "You".
        if (canPost || showAdd)
            QCOMPARE(all.first().toMap().value("avatarName").toString(), QStringLiteral("You"));
    }

    // Signing in or out anywhere loads the row again as the new session's: "Your story" comes with
    // a sign-in and goes with a sign-out. A change that keeps the same user asks nothing.
    void stripFollowsTheSession()
    {
        ApiClient client;
        // The strip is given no AuthState by strip(); it follows the one provided here, which is
        // in place before the strip is made.
        Provided<AuthState> auth{std::make_unique<AuthService>(client)};
        QVERIFY(auth.provided());
        m_feed.feed << user(1, true);
        Preferences prefs(m_dir.filePath(QStringLiteral("strip.json")));
        auto s = strip(prefs);
        QCOMPARE(s->bubbles().size(), 1);
        // Asks for the bubbles again on each call, because a reload changes the list.
        const auto ownBubble = [&] { return s->bubbles().first().toMap().value("isOwn").toBool(); };
        QVERIFY(!ownBubble());

        m_me = StoryBackend::Me{5, QStringLiteral("Sara"), QString()};
        m_feed.canPost = true;
        // The new user and feed are set before the signal, since the reload it starts reads both.
        Q_EMIT auth->changed();
        QTRY_COMPARE(s->bubbles().size(), 2);
        QVERIFY(ownBubble());
        QCOMPARE(s->bubbles().first().toMap().value("avatarName").toString(), QStringLiteral("Sara"));
        const int calls = m_feedCalls;
        Q_EMIT auth->changed();
        // Gives an unwanted reload the chance to run before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_feedCalls, calls);

        m_me.reset();
        m_feed.canPost = false;
        Q_EMIT auth->changed();
        QTRY_COMPARE(s->bubbles().size(), 1);
        QVERIFY(!ownBubble());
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
        // Position 0 is the own bubble. Signed out, it asks for a sign-in instead of opening the
        // compose page.
        s->tap(0);
        QCOMPARE(signIn.count(), 1);
        QCOMPARE(compose.count(), 0);
        // No session signal is sent: the tap itself asks who is signed in.
        m_me = StoryBackend::Me{7, QStringLiteral("Me"), QString()};
        s->tap(0);
        QCOMPARE(compose.count(), 1);
        // The own bubble takes position 0, so bubble 1 opens the viewer at feed index 0. The
        // signal carries the whole feed along with that index.
        s->tap(1);
        QCOMPARE(viewer.count(), 1);
        QCOMPARE(viewer.first().at(1).toInt(), 0);
        QCOMPARE(viewer.first().at(0).value<QList<StoryUserFeed>>().size(), 2);

        // The viewer showed 42 and the signed-in user's own 7: only 42 is recorded, grey at once.
        s->load(true);
        QCoreApplication::processEvents();
        QCOMPARE(s->payload()->feed.size(), 2);
        // Baseline for the fetch counts that follow.
        const int calls = m_feedCalls;
        QVERIFY(s->payload().has_value());
        QCOMPARE(s->payload()->feed.size(), 2);
        Q_EMIT m_events->viewerClosed({42, 7});
        QVERIFY(s->payload().has_value());
        QCOMPARE(s->payload()->feed[0].hasUnseen, false);
        QCOMPARE(s->payload()->feed[1].hasUnseen, true);
        // Both ids were reported, but the user's own 7 is left out of the stored list.
        QCOMPARE(prefs.getStringList(PreferenceKeys::storySeenUsers.key())->size(), 1);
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
        // Three fetches since the baseline: the delayed reload, the explicit load and the one for
        // the posted story.
        QCOMPARE(m_feedCalls, calls + 3);
    }

    // ---- The comments ----

    void comments()
    {
        m_comments = {StoryComment{QStringLiteral("salam"), QStringLiteral("a"), QString(), std::nullopt}};
        StoryCommentsState c(backend());
        // Setting the id starts the load of the list.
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
        // An id is enough to count as signed in; both names may be empty.
        m_me = StoryBackend::Me{3, {}, {}};
        c.send(QStringLiteral("   "));
        QCOMPARE(posts, 0);
        c.send(QStringLiteral(" hi "));
        QCoreApplication::processEvents();
        QCOMPARE(posts, 1);
        QCOMPARE(sent.count(), 1);
        // The backend's list still holds one comment, so a size of 2 shows that the returned
        // record was added without loading again.
        QCOMPARE(c.comments().size(), 2);

        // No record back: the whole list loads again.
        m_postAnswer = []() -> QCoro::Task<std::optional<StoryComment>> { co_return std::nullopt; };
        const int loads = m_commentLoads;
        c.send(QStringLiteral("again"));
        QCoreApplication::processEvents();
        QCOMPARE(m_commentLoads, loads + 1);
        // The flag must clear on this path too, or no further comment could be sent.
        QVERIFY(!c.sending());

        m_postAnswer = []() -> QCoro::Task<std::optional<StoryComment>> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The exception then surfaces when the task is awaited, as a real failure would, and
            // not in the call itself.
            throw ApiException(QStringLiteral("Too fast"));
            co_return std::nullopt;
        };
        c.send(QStringLiteral("third"));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Too fast"));
        // The two earlier sends counted, this one did not, so a page that clears its text on sent
        // would keep it after a failure.
        QCOMPARE(sent.count(), 2);
    }

    // ---- Compose ----

    std::unique_ptr<StoryComposeState> compose(FakeCamera *&camera, FakePicker *&picker)
    {
        // The caller keeps these pointers to steer the fakes inside the state. QtTest does not run
        // this slot as a test because it takes parameters.
        camera = new FakeCamera;
        picker = new FakePicker;
        auto c = std::make_unique<StoryComposeState>(
            backend(), camera, picker, [](const QString &p) -> std::optional<QString> {
                // Stands in for the picture preparation without touching a file: text files are
                // refused, and /pics/a.png becomes /pics/a.png.jpg, which shows which path was
                // uploaded.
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
        // The camera list is empty, and permission is granted, so the error can only be about the
        // missing camera.
        c->start();
        QCoreApplication::processEvents();
        QCOMPARE(c->errorKind(), StoryComposeState::ErrorKind::NoCamera);
        QCOMPARE(c->error(), QStringLiteral("No camera available on this device."));
        QVERIFY(!c->cameraReady());
        c->capture(); // no camera: the shutter does nothing
        QVERIFY(!c->reviewing());

        // Closing the picker without a choice leaves the page as it was.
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
        // Keeps the first upload open so that the second press arrives while it is running.
        m_uploadAnswer = [&]() { return held.wait(); };
        QSignalSpy closes(c.get(), &StoryComposeState::closeRequested);
        QSignalSpy posted(m_events.get(), &StoryEvents::storyPosted);
        c->publish();
        c->publish();
        // One entry already, with no events processed: the first press started the upload at once
        // and the second was ignored.
        QCOMPARE(m_uploads, QStringList{"/pics/a.png.jpg"});
        QVERIFY(c->uploading());
        held.release();
        QCOMPARE(closes.count(), 1);
        // True tells the page's owner that a story was posted. The event next to it is what makes
        // the strip reload.
        QCOMPARE(closes.first().first().toBool(), true);
        QCOMPARE(posted.count(), 1);
    }

    // What goes up is a file of the app's alone: in its private cache (never the shared temporary
    // folder), readable by the user alone, with none of the picture's metadata (its comment, the
    // camera's EXIF with the place it was taken), and removed once the upload ends, well or badly.
    // A capture of the camera's goes when it is retaken or the page goes; the user's own picture stays.
    void uploadFiles_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("upload succeeds") << false;
        QTest::newRow("upload fails") << true;
    }

    void uploadFiles()
    {
        QFETCH(bool, fails);
        TestEnv env;
        const QString own = m_dir.filePath(QStringLiteral("own.jpg"));
        QVERIFY(writePhotoWithMetadata(own));
        const QByteArray original = readAll(own);
        // Proves the metadata is in the source picture; otherwise finding none in the upload would
        // mean nothing.
        QVERIFY(original.contains("Exif") && original.contains("35.6892") && original.contains("at home"));

        FakeCamera *camera;
        FakePicker *picker;
        // Built here and not through compose(), because the real preparation is what is tested.
        auto c = std::make_unique<StoryComposeState>(backend(), camera = new FakeCamera, picker = new FakePicker,
                                                     &StoryImage::prepare);
        QString sent;
        QFile::Permissions mode;
        QByteArray bytes;
        // The file exists only while the upload runs, so its path, permissions and bytes have to
        // be taken from inside the answer.
        m_uploadAnswer = [&]() -> QCoro::Task<> {
            sent = m_uploads.last();
            mode = QFile::permissions(sent);
            bytes = readAll(sent);
            if (fails)
                throw ApiException(QStringLiteral("Daily limit reached"));
            co_return;
        };
        picker->next = own;
        c->fromGallery();
        QCoreApplication::processEvents();
        c->publish();
        QCoreApplication::processEvents();

        QCOMPARE(m_uploads.size(), 1);
        QCOMPARE(QFileInfo(sent).absolutePath(), UploadFile::folder());
        QVERIFY(!sent.startsWith(env.temp()));
        // Qt reports both the owner and the user bits when the file belongs to the current user,
        // so both sets are expected, and no bits for group or others.
        QCOMPARE(QFile::permissions(UploadFile::folder()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Must hold for the next three checks to mean anything, since an unreadable file would
        // give empty bytes that contain no metadata either.
        QVERIFY(!QImage::fromData(bytes).isNull());
        QVERIFY(!bytes.contains("Exif"));
        QVERIFY(!bytes.contains("35.6892"));
        QVERIFY(!bytes.contains("at home"));
        QVERIFY2(!QFile::exists(sent), "the file that went up is still there");
        QVERIFY(QFile::exists(own));

        // The camera's captures: each replaced one goes, and the last goes with the page.
        if (!fails)
            c = std::make_unique<StoryComposeState>(backend(), camera = new FakeCamera, picker = new FakePicker,
                                                    &StoryImage::prepare);
        // Both rows go on from here: after a success with a new state, after a failure with the
        // one still holding its photo. The pointer refers to the fake of whichever is in use.
        camera->list = {{"b1", "Back", true}};
        // The camera was never started, so retake has to start it.
        c->retake();
        QCoreApplication::processEvents();
        QVERIFY(c->cameraReady());
        // A copy stands in for the capture, so its deletion can be checked while the original
        // stays.
        const QString first = UploadFile::newPath(QStringLiteral("shot"), QStringLiteral(".jpg"));
        QVERIFY(QFile::copy(own, first));
        camera->nextShot = first;
        c->capture();
        QCoreApplication::processEvents();
        // The draft is the captured file itself, which is why retaking has to delete it.
        QCOMPARE(c->draftPath(), first);
        c->retake();
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(first));
        const QString second = UploadFile::newPath(QStringLiteral("shot"), QStringLiteral(".jpg"));
        QVERIFY(QFile::copy(own, second));
        camera->nextShot = second;
        c->capture();
        QCoreApplication::processEvents();
        QCOMPARE(c->draftPath(), second);
        // Destroys the state without retake or close, so its own cleanup must remove the file.
        c.reset();
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(own));
    }

    void composeRefusalsAndRetake()
    {
        FakeCamera *camera;
        FakePicker *picker;
        auto c = compose(camera, picker);
        // With permission refused the camera list does not matter: the error names the permission.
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
        // The refusal is told to the user once, and the page stays in review so another picture
        // can be chosen.
        QCOMPARE(snacks.count(), 1);
        QVERIFY(c->reviewing());
        QVERIFY(!c->uploading());

        // A failed upload keeps the photo for another try, with the message.
        picker->next = QStringLiteral("/pics/b.png");
        // Choosing again while reviewing replaces the refused file.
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
        // Once by start and once by retake.
        QCOMPARE(camera->permissionAsks, 2);
        QCOMPARE(camera->opened, QList<int>{1}); // the first camera that faces back
        QVERIFY(c->cameraReady());
        // Flip goes through the list and wraps around.
        c->flipCamera();
        QCoreApplication::processEvents();
        c->flipCamera();
        QCoreApplication::processEvents();
        // From 1 the flips go to 2 and then, past the end of three cameras, back to 0.
        QCOMPARE(camera->opened, (QList<int>{1, 2, 0}));
        c->capture();
        QCoreApplication::processEvents();
        QVERIFY(c->reviewing());
        c->flipCamera(); // not while reviewing
        // Still the three opens from before, so the flip was ignored.
        QCOMPARE(camera->opened.size(), 3);

        QSignalSpy closes(c.get(), &StoryComposeState::closeRequested);
        c->retake();
        c->close();
        // False because closing by hand posts nothing; compare the true after a finished upload.
        QCOMPARE(closes.first().first().toBool(), false);
    }
};

// Runs on the core application, which also provides the event loop the coroutines need. The moc
// include has to come last, as the fakes and the test class with Q_OBJECT are defined above.
QTEST_GUILESS_MAIN(TestStoryScreens)
#include "tst_storyscreens.moc"
