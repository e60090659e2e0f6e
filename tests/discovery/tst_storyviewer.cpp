/*
 * Drives StoryViewerState through photos, videos, taps, user changes, likes and comments, using a
 * fake clock and videos that the test controls. Each test builds a state through viewer(), whose
 * dependencies record views, likes and created videos in members of the test object. Time moves
 * only when a test advances m_clock, and a fake video opens, fails or moves only when the test
 * tells it to, so limits can be checked to the millisecond. A photo's time starts at photoShown(),
 * so tests call that before advancing the clock when they expect a photo to run out.
 */
#include "discovery/stories/storyviewerstate.h"
#include "support/fakeclock.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A video whose opening, position and duration the test sets.
class FakeStoryVideo : public StoryVideo
{
    Q_OBJECT
public:
    explicit FakeStoryVideo(const QUrl &address)
        : address(address)
    {
    }
    QUrl address;
    bool opens = true;
    bool initialized = false;
    bool playing = false;
    bool disposed = false;
    qint64 position = 0;
    qint64 duration = 0;

    QCoro::Task<bool> initialize() override
    {
        co_await qCoro(this, &FakeStoryVideo::answer);
        // Read after the wait, so a video disposed while it was still opening reports false even
        // if open() was told it succeeds.
        initialized = opens && !disposed;
        co_return initialized;
    }
    bool isInitialized() const override { return initialized; }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    void setLooping(bool) override { }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void setVideoOutput(QObject *) override { }
    void dispose() override { disposed = true; }

    void open(qint64 length, bool ok = true)
    {
        // Length and outcome are set before the signal goes out, because initialize() reads opens
        // once it resumes and the state may ask for the duration from then on.
        duration = length;
        opens = ok;
        Q_EMIT answer();
        // The awaiting coroutines go on from the event loop.
        QCoreApplication::processEvents();
    }
    // Moves the playback position and announces it with the inherited changed() signal. The state
    // reacts to that signal alone: the fake clock does not move here.
    void at(qint64 ms)
    {
        position = ms;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void answer();
};

// Holds a reply until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

StoryItem story(qint64 id, bool video = false)
{
    StoryItem item;
    item.id = id;
    item.mediaType = video ? QStringLiteral("video") : QStringLiteral("image");
    item.mediaUrl = QStringLiteral("https://cdn.example/%1").arg(id);
    return item;
}

StoryUserFeed user(qint64 id, QList<StoryItem> items)
{
    StoryUserFeed feed;
    feed.userId = id;
    feed.username = QStringLiteral("user%1").arg(id);
    feed.stories = std::move(items);
    return feed;
}

} // namespace

class TestStoryViewer : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock;
    // Fakes in the order they were created. QPointer turns null when its object is deleted, so an
    // old entry may no longer point to a video.
    QList<QPointer<FakeStoryVideo>> m_videos;
    QList<qint64> m_viewed;
    QList<qint64> m_likes;
    bool m_signedIn = true;
    // Answers a like request. init() leaves it alone and calling an empty std::function throws, so
    // a test that likes while signed in sets its own first.
    std::function<QCoro::Task<StoryLikeResult>(qint64)> m_like;

    // Builds a state wired to this object's members. The callbacks read those members when they
    // are called, so a test can change m_signedIn afterwards and the state sees it. With started
    // false the test calls start() itself, which lets it act on the state beforehand.
    std::unique_ptr<StoryViewerState> viewer(QList<StoryUserFeed> users, int userIndex = 0, int index = 0, bool started = true)
    {
        StoryViewerState::Deps deps;
        deps.timers = m_clock.factory();
        deps.clock = [this] { return qint64(m_clock.now().count()); };
        deps.videos = [this](const QUrl &address) -> StoryVideo * {
            auto *video = new FakeStoryVideo(address);
            m_videos << video;
            return video;
        };
        deps.markViewed = [this](qint64 id) { m_viewed << id; };
        // The id is noted before any answer exists, so m_likes counts requests sent, not likes
        // that succeeded.
        deps.like = [this](qint64 id) { m_likes << id; return m_like(id); };
        deps.signedIn = [this] { return m_signedIn; };
        auto state = std::make_unique<StoryViewerState>(std::move(users), userIndex, index, std::move(deps));
        if (started)
            state->start();
        return state;
    }

    // The video created last, which after a move to another video story is the new one. At least
    // one must have been created.
    FakeStoryVideo &video() { return *m_videos.last(); }

private Q_SLOTS:
    void init()
    {
        m_clock = FakeClock();
        m_videos.clear();
        m_viewed.clear();
        m_likes.clear();
        m_signedIn = true;
    }

    void photoRunsFromFirstDrawAndClosesAfterTheLast()
    {
        auto v = viewer({user(1, {story(10)})});
        QSignalSpy closes(v.get(), &StoryViewerState::closeRequested);
        QVERIFY(v->mediaReady());
        m_clock.advance(10s); // not drawn yet: no time runs
        QVERIFY(!v->hasProgress());
        v->photoShown();
        // A photo lasts 6 s: 3 s gives a bar of 0.5, another 2999 ms makes 5999 ms and keeps the
        // viewer open, and the next millisecond closes it.
        m_clock.advance(3s);
        QCOMPARE(v->progress(), 0.5);
        v->photoShown(); // a second draw changes nothing
        m_clock.advance(2999ms);
        QCOMPARE(closes.count(), 0);
        m_clock.advance(1ms);
        QCOMPARE(closes.count(), 1);
        QVERIFY(v->closed());
        // Later triggers do nothing.
        v->next();
        v->tapAt(900, 1000);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(m_viewed, QList<qint64>{10});
    }

    void pauseAndResume()
    {
        auto v = viewer({user(1, {story(10), story(11)})});
        v->photoShown();
        // 4 s of the 6 s are used up before the pause. The minute that follows counts for nothing,
        // so after resume() exactly 2000 ms are left: 1999 ms stays and 1 ms more moves on.
        m_clock.advance(4s);
        v->pause();
        m_clock.advance(60s);
        QCOMPARE(v->index(), 0);
        QCOMPARE(v->progress(), 4.0 / 6.0);
        v->resume();
        m_clock.advance(1999ms);
        QCOMPARE(v->index(), 0);
        m_clock.advance(1ms);
        QCOMPARE(v->index(), 1);
        QVERIFY(!v->paused());
        // Story 11 is already counted as viewed although its photo was not drawn: arriving at a
        // story marks it, not seeing its picture.
        QCOMPARE(m_viewed, (QList<qint64>{10, 11}));
    }

    // A photo that finishes loading while the viewer is held must not run out unseen and stick.
    void photoDrawnWhilePausedWaitsForResume()
    {
        auto v = viewer({user(1, {story(10), story(11)})});
        v->pause();
        v->photoShown();
        // Drawn but held: there is a bar, it stands at 0 and does not run. The full 6 s begin at
        // resume().
        QVERIFY(v->hasProgress());
        QVERIFY(!v->progressRunning());
        m_clock.advance(30s);
        QCOMPARE(v->index(), 0);
        QCOMPARE(v->progress(), 0.0);
        v->resume();
        m_clock.advance(6s);
        QCOMPARE(v->index(), 1);
    }

    void tapsAndBack()
    {
        auto v = viewer({user(1, {story(10), story(11), story(12)})});
        v->tapAt(299, 1000); // the left side goes back: on the first story, it starts again
        QCOMPARE(v->index(), 0);
        // Starting the first story again marks it as viewed a second time, hence the repeated 10.
        QCOMPARE(m_viewed, (QList<qint64>{10, 10}));
        // The border lies at 30% of the width: with 1000 wide, 299 goes back and 300 already goes
        // forward.
        v->tapAt(300, 1000);
        QCOMPARE(v->index(), 1);
        v->tapAt(900, 1000); // the right side goes forward, in Persian too
        QCOMPARE(v->index(), 2);
        v->tapAt(100, 1000);
        QCOMPARE(v->index(), 1);
    }

    void movesBetweenUsers()
    {
        auto v = viewer({user(1, {story(10), story(11)}), user(2, {story(20)}), user(3, {story(30)})});
        QSignalSpy closes(v.get(), &StoryViewerState::closeRequested);
        v->next();
        // The first step goes from story 10 to 11, the second passes the end of user 1 and lands
        // on the first story of user 2.
        v->next();
        QCOMPARE(v->userIndex(), 1);
        QCOMPARE(v->index(), 0);
        v->previous(); // back from a user's first story: the user before
        QCOMPARE(v->userIndex(), 0);
        v->nextUser();
        v->nextUser();
        QCOMPARE(v->userIndex(), 2);
        v->previousUser();
        QCOMPARE(v->userIndex(), 1);
        // Story 20 is the only one of its user, so when its 6 s run out the viewer goes on to the
        // next user instead of closing.
        v->photoShown();
        m_clock.advance(6s);
        QCOMPARE(v->userIndex(), 2);
        v->nextUser();
        QCOMPARE(closes.count(), 1);
        // Users 1, 2 and 3 were each shown more than once, or reached again after going back; the
        // list still names each once, in the order first shown.
        QCOMPARE(v->shownUserIds(), (QList<qint64>{1, 2, 3}));
    }

    void videoTimers_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("endAt"); // position that ends it, -1: only the watchdog
        QTest::addColumn<qint64>("watchdogMs");
        QTest::addColumn<double>("barAtEnd");
        // The video counts as finished 80 ms before its length: 5000 - 80 = 4920, where the bar
        // stands at 4920 / 5000 = 0.984.
        QTest::newRow("short video ends at its end") << qint64(5000) << qint64(4920) << qint64(5400) << 0.984;
        // The bar measures against the real length, 15000 / 40000 = 0.375, while the watchdog is
        // capped at 15 s plus 400 ms.
        QTest::newRow("long video left by the watchdog") << qint64(40000) << qint64(-1) << qint64(15400) << 0.375;
        // Without a length there is nothing to divide by, so the bar stays at 0 and the watchdog
        // falls back to the same cap.
        QTest::newRow("no duration") << qint64(0) << qint64(-1) << qint64(15400) << 0.0;
    }

    void videoTimers()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, endAt);
        QFETCH(qint64, watchdogMs);
        QFETCH(double, barAtEnd);
        auto v = viewer({user(1, {story(10, true), story(11)})});
        QVERIFY(!v->mediaReady());
        video().open(duration);
        QVERIFY(v->mediaReady());
        QVERIFY(video().playing);
        if (endAt >= 0) {
            video().at(endAt - 1);
            QCOMPARE(v->index(), 0);
            video().at(endAt);
            QCOMPARE(v->index(), 1);
            QVERIFY(video().disposed);
            return;
        }
        // Reaching 15 s of playback does not end the story by itself, nor does it restart the
        // watchdog, which has been running since the video opened.
        video().at(15000);
        QCOMPARE(v->progress(), barAtEnd);
        m_clock.advance(std::chrono::milliseconds(watchdogMs - 1));
        QCOMPARE(v->index(), 0);
        m_clock.advance(1ms);
        QCOMPARE(v->index(), 1);
    }

    void videoPauseAndFailures()
    {
        auto v = viewer({user(1, {story(10, true), story(11, true), story(12)})});
        video().open(10000);
        video().at(3000);
        v->pause();
        QVERIFY(!video().playing);
        m_clock.advance(60s);
        QCOMPARE(v->index(), 0);
        // The video's own length of 10 s plays no part in the new limit: 15000 - 3000 = 12000 ms,
        // without the extra 400 ms of a first start.
        v->resume();
        QVERIFY(video().playing);
        m_clock.advance(11999ms); // the watchdog after resuming: 15 s minus the position
        QCOMPARE(v->index(), 0);
        m_clock.advance(1ms);
        QCOMPARE(v->index(), 1);
        // A video that cannot open is skipped.
        video().open(0, false);
        QCOMPARE(v->index(), 2);
    }

    void lateVideoOfALeftStoryIsDropped()
    {
        auto v = viewer({user(1, {story(10, true), story(11)})});
        QPointer<FakeStoryVideo> first = &video();
        v->next();
        QCOMPARE(v->index(), 1);
        QVERIFY(first->disposed);
        // The answer arrives after the story was left. Story 11 is a photo, so a video showing up
        // in the state now could only come from the story before.
        first->open(5000);
        QCOMPARE(v->index(), 1);
        QVERIFY(!v->isVideo());
        QVERIFY(!v->video());
    }

    void likes()
    {
        StoryLikeResult answer{true, 9};
        bool hold = true;
        Gate releaser;
        m_like = [&](qint64) -> QCoro::Task<StoryLikeResult> {
            if (hold)
                co_await qCoro(&releaser, &Gate::opened);
            co_return answer;
        };
        auto v = viewer({user(1, {story(10), story(11)})});
        // Signed out, toggleLike() ends before the request, so m_likes stays empty and no answer
        // is awaited.
        m_signedIn = false;
        v->toggleLike();
        QVERIFY(m_likes.isEmpty());
        m_signedIn = true;
        v->toggleLike();
        QVERIFY(v->liking());
        v->toggleLike(); // one at a time
        QCOMPARE(m_likes, QList<qint64>{10});
        v->next(); // moving on while it runs
        releaser.open();
        QCoreApplication::processEvents();
        QVERIFY(!v->liking());
        // The answer belongs to story 10, where the request began, while liked() speaks of story
        // 11, now on screen. The result must land in the list entry of story 10 and leave the
        // shown one untouched.
        QVERIFY(!v->liked());
        QVERIFY(v->users()[0].stories[0].liked);
        QCOMPARE(v->users()[0].stories[0].likeCount, 9);
    }

    void commentsPauseTheStory()
    {
        auto v = viewer({user(1, {story(10), story(11)})});
        QSignalSpy asked(v.get(), &StoryViewerState::commentsRequested);
        v->photoShown();
        v->openComments();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toLongLong(), 10);
        QVERIFY(v->paused());
        m_clock.advance(20s);
        QCOMPARE(v->index(), 0);
        // A space typed into a comment comes back as a released key: the story stays held.
        v->resume();
        QVERIFY(v->paused());
        m_clock.advance(20s);
        QCOMPARE(v->index(), 0);
        QCOMPARE(v->userIndex(), 0);
        v->commentsClosed();
        QVERIFY(!v->paused());

        // Opened before the first story started: the start keeps it held.
        auto early = viewer({user(1, {story(20)})}, 0, 0, false);
        early->openComments();
        early->start();
        QVERIFY(early->paused());
        early->commentsClosed();
        QVERIFY(!early->paused());
        // Its photo was held before any time ran, so the first viewer still needs its whole 6 s.
        // The other viewer shares the clock, but its photo was not drawn.
        m_clock.advance(6s);
        QCOMPARE(v->index(), 1);
    }
};

// Runs the tests under a QCoreApplication, which processEvents() needs, without a GUI. The moc
// file is included below because the Q_OBJECT classes are declared in this source file.
QTEST_GUILESS_MAIN(TestStoryViewer)
#include "tst_storyviewer.moc"
