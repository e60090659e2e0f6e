/*
 * Drives the clips feed, a clip's page state, its comments sheet and its own screen against a
 * scripted site, fake players and a clock moved by hand. The models reach the outside through the
 * hooks deps() builds, which read and write members of the test class, so a test steers sign-in
 * and follow by setting a member. Requests finish through the event loop, so their results are
 * awaited with QTRY macros or runSync(), while player changes are checked straight after the call.
 * init() renews the site and the records before a test, and cleanup() drops the site and the
 * players left over.
 */
#include "account/followstate.h"
#include "core/net/apiclient.h"
#include "discovery/clips/clipsservice.h"
#include "discovery/ui/clips/clipcommentsmodel.h"
#include "discovery/ui/clips/clippagemodel.h"
#include "discovery/ui/clips/clipsreelsmodel.h"
#include "discovery/ui/clips/clipscreenmodel.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "support/fakeclock.h"
#include "support/fakeliveplayer.h"
#include "support/fakeservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

const QString clipsPath = QStringLiteral("/api/clips.php");

// Title, address and channel name are derived from the id, so "ch7" in a result points to clip 7.
// The comment count is fixed at 5, which the comments test uses to see it corrected downwards.
QJsonObject clipJson(qint64 id, qint64 likes = 0, bool liked = false)
{
    return {{"id", id},
            {"title", QStringLiteral("clip %1").arg(id)},
            {"playback_url", QStringLiteral("http://v.example/%1.m3u8").arg(id)},
            {"channel_username", QStringLiteral("ch%1").arg(id)},
            {"like_count", likes},
            {"liked", liked},
            {"comment_count", 5}};
}

// Both ends are included: 9 to 14 gives six clips. A range that ends before it starts gives an
// empty page.
QJsonArray clipRange(qint64 from, qint64 to)
{
    QJsonArray list;
    for (qint64 id = from; id <= to; ++id)
        list.append(clipJson(id));
    return list;
}

// Answers a held sign-in: the test decides when, and whether someone signed in.
class SignInDesk : public QObject
{
    Q_OBJECT
public:
    // Counted by the signIn hook before it waits, so a test can check it while the sign-in is
    // still open.
    int asked = 0;
    bool willSignIn = false;
    // Points at the test's own flag. init() sets it, and finish() writes through it without a
    // check, so it has to be set first.
    bool *signedIn = nullptr;
    // The flag changes before the signal goes out, so code that resumes on the answer already sees
    // the new sign-in state.
    void finish(bool ok)
    {
        *signedIn = ok;
        Q_EMIT finished(ok);
        // The waiter hears it now (QCoro resumes it from a call posted to this desk), so what the test
        // checks next follows the answer, and a desk deleted after the test leaves no sign-in waiting.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
Q_SIGNALS:
    void finished(bool ok);
};

} // namespace

class TestClipsReels : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Not renewed by init(): time runs on from one test to the next, so tests count in steps and
    // not from a fixed start.
    FakeClock m_clock;
    // Holds an entry for each player made during a test, including those since deleted, whose
    // pointers turn null. Its size therefore tells how many were opened in total.
    QList<QPointer<FakePlayer>> m_players;
    // Read when a player is made, so a test has to change it before it opens the tab.
    FakePlayer::Start m_start = FakePlayer::Start::Ready;
    bool m_signedIn = true;
    std::unique_ptr<SignInDesk> m_desk;
    // Empty stands for a channel whose follow state cannot be found.
    std::optional<ClipChannelFollow> m_follow;
    QList<std::pair<qint64, bool>> m_followCalls;
    QStringList m_remembered;

    FakeService &site() { return m_fx->site(); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(clipsPath, action); }

    // Builds the hooks for one model. They capture the test object and look at its members when
    // called, so a member changed after the model was made still takes effect.
    ClipsScreenDeps deps()
    {
        ClipsScreenDeps d;
        d.players = [this](const QUrl &url) -> LivePlayer * {
            auto *p = new FakePlayer(url, m_start);
            m_players << p;
            return p;
        };
        d.timers = m_clock.factory();
        // Only the pointer is captured. The client belongs to m_fx, and the models are locals of a
        // test, so they end before cleanup() drops it.
        ApiClient *client = &m_fx->client();
        d.clips = [client] { return std::make_shared<ClipsService>(*client, std::make_shared<AuthService>(*client)); };
        d.signedIn = [this] { return m_signedIn; };
        // Stays suspended until the desk's finish() is called, then returns the answer carried by
        // the signal.
        d.signIn = [this]() -> QCoro::Task<bool> {
            ++m_desk->asked;
            const bool ok = co_await qCoro(m_desk.get(), &SignInDesk::finished);
            co_return ok;
        };
        // The username is ignored: the state set by the test is handed back for any channel.
        d.fetchFollow = [this](QString) -> QCoro::Task<std::optional<ClipChannelFollow>> { co_return m_follow; };
        // Records the change and reports success, so the number of entries is the number of
        // changes sent.
        d.setFollow = [this](qint64 id, bool follow) -> QCoro::Task<bool> {
            m_followCalls << std::pair{id, follow};
            co_return true;
        };
        d.rememberProfile = [this](QString username, QString, std::optional<QString>) { m_remembered << username; };
        return d;
    }

    // Players that exist and have not been disposed.
    QList<FakePlayer *> livePlayers() const
    {
        // A disposed player may still exist until it is deleted, so a pointer that is not null is
        // not enough.
        QList<FakePlayer *> live;
        for (const QPointer<FakePlayer> &p : m_players) {
            if (p && !p->disposed)
                live << p.data();
        }
        return live;
    }
    int playing() const
    {
        int n = 0;
        for (FakePlayer *p : livePlayers())
            n += p->isPlaying();
        return n;
    }

    // The list answers by offset from `pages`; "get" (view records) answers success.
    void serveFeed(QList<QJsonArray> pages)
    {
        // The pages are copied into the handler. Offset 0 gets the first page and any other offset
        // the second, which is an empty list when the test gave only one page.
        site().on("GET", clipsPath, [pages](const RecordedRequest &r) {
            if (r.queryValue("action") == QLatin1String("list")) {
                const int page = r.queryValue("offset").toInt() == 0 ? 0 : 1;
                return ScriptedReply::json({{"success", true}, {"clips", pages.value(page)}});
            }
            return ScriptedReply::json({{"success", true}});
        });
    }

    // Opens the tab and returns once the first feed has loaded. The default pages overlap on
    // purpose: clips 9 and 10 are in both.
    std::unique_ptr<ClipsReelsModel> openTab(QList<QJsonArray> pages = {clipRange(1, 10), clipRange(9, 14)})
    {
        serveFeed(pages);
        auto reels = std::make_unique<ClipsReelsModel>(deps());
        reels->setTabActive(true);
        // A step of zero lets timers that are due at once run without moving the time.
        m_clock.advance(0ms);
        // A timeout only warns; the model is still returned, and the checks of the calling test
        // show what is wrong.
        if (!QTest::qWaitFor([&] { return reels->started() && !reels->loading(); }, 5000))
            qWarning("feed did not load");
        return reels;
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture brings a new site, so handlers and recorded requests of the previous test
        // are gone.
        m_fx = std::make_unique<ServiceFixture>();
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", true}, {"csrf_token", "t"}}));
        m_players.clear();
        m_start = FakePlayer::Start::Ready;
        m_signedIn = true;
        m_desk = std::make_unique<SignInDesk>();
        // The desk is new for each test and has to be tied to the flag again.
        m_desk->signedIn = &m_signedIn;
        m_follow.reset();
        m_followCalls.clear();
        m_remembered.clear();
    }
    void cleanup()
    {
        m_fx.reset();
        // Players already deleted or disposed are left out by livePlayers(), so they are not
        // deleted a second time.
        qDeleteAll(livePlayers());
    }

    // ---- the feed -----------------------------------------------------------------------------

    void nothingIsAskedBeforeTheTabShows()
    {
        serveFeed({clipRange(1, 3)});
        ClipsReelsModel reels(deps());
        reels.setTabActive(false);
        m_clock.advance(1s);
        // Counts requests of every kind, so even fetching a token ahead of time would fail here.
        QCOMPARE(site().requests().size(), 0);
        QVERIFY(!reels.started());
    }

    // The tab's waiting view holds from its first frame until the feed is in: no moment in between
    // reads as started and not loading, which shows an empty pager instead of the spinner.
    void theSpinnerHoldsUntilTheFirstFeedIsIn()
    {
        serveFeed({clipRange(1, 3)});
        ClipsReelsModel reels(deps());
        bool gap = false;
        // Looks at the state on each change signal and remembers a bad moment, which a check at
        // the end alone would miss.
        connect(&reels, &ClipsReelsModel::changed, this,
                [&] { gap = gap || (reels.started() && !reels.loading() && reels.count() == 0); });
        reels.setTabActive(true);
        m_clock.advance(0ms);
        QTRY_VERIFY(reels.started() && !reels.loading());
        QCOMPARE(reels.count(), 3);
        QVERIFY2(!gap, "the tab read as started and not loading before the feed arrived");
    }

    void pagingAsksOnceAndAddsEachClipOnce()
    {
        site().on("GET", clipsPath, ScriptedReply::json({}));
        // Of the five clips on the second page 9 and 3 are already in the feed and 11 comes twice,
        // so only 11 and 12 are added.
        auto reels = openTab({clipRange(1, 10), QJsonArray{clipJson(9), clipJson(11), clipJson(11), clipJson(3), clipJson(12)}});
        // Watches the model from here on and fails the test if its row signals do not match its
        // rows.
        QAbstractItemModelTester tester(reels.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(reels->count(), 10);
        const RecordedRequest first = calls("list").first();
        QCOMPARE(first.queryValue("offset"), QStringLiteral("0"));
        // The first page is asked for in random order, the next one by views.
        QCOMPARE(first.queryValue("sort"), QStringLiteral("random"));

        reels->pageChanged(7);
        // With ten clips index 7 is the third from the end, still one too early to ask.
        QCOMPARE(calls("list").size(), 1);
        reels->pageChanged(8); // one of the last two: the next page
        QVERIFY(reels->loadingMore());
        reels->pageChanged(9); // while that runs: nothing more
        QTRY_VERIFY(!reels->loadingMore());
        QCOMPARE(calls("list").size(), 2);
        // The offset counts clips and not pages: ten have been loaded so far.
        QCOMPARE(calls("list").last().queryValue("offset"), QStringLiteral("10"));
        QCOMPARE(calls("list").last().queryValue("sort"), QStringLiteral("views_desc"));

        QList<qint64> ids;
        for (const ClipItem &c : reels->clips())
            ids << c.id();
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }

    void freshLoadDropsRepeatsWithinThePage()
    {
        auto reels = openTab({QJsonArray{clipJson(4), clipJson(4), clipJson(5)}});
        QCOMPARE(reels->count(), 2);
    }

    void emptyAndFailedLoads()
    {
        auto reels = openTab({QJsonArray{}});
        // An empty feed is a successful load, so it sets no error; a failed one below reads as an
        // error and not as empty.
        QVERIFY(reels->empty());
        QVERIFY(reels->error().isEmpty());

        // The body claims success, but the status decides: 403 is a failure with a message of its
        // own.
        site().on("GET", clipsPath, ScriptedReply::json({{"success", true}}, 403));
        runSync(reels->load(true));
        QCOMPARE(reels->error(), QStringLiteral("Clips unavailable"));
        QVERIFY(!reels->empty());
        QCOMPARE(reels->failure().status(), 403);

        serveFeed({clipRange(1, 3)});
        runSync(reels->load(true));
        QCOMPARE(reels->count(), 3);
        // A failed refresh keeps what is shown.
        site().on("GET", clipsPath, ScriptedReply::json({{"success", false}}));
        // Status 200 with success set to false is a failure too, with the general message.
        runSync(reels->load(true));
        QCOMPARE(reels->count(), 3);
        QCOMPARE(reels->error(), QStringLiteral("Could not load clips"));
    }

    // ---- players ------------------------------------------------------------------------------

    void onePlaysTheNextIsPreparedTheRestHaveNone()
    {
        auto reels = openTab();
        QCOMPARE(livePlayers().size(), 2);
        QCOMPARE(playing(), 1);
        ClipPageModel *current = reels->currentPage();
        ClipPageModel *next = reels->preparedPage();
        QVERIFY(current->anyPlayer()->isPlaying());
        QVERIFY(next->ready());
        QVERIFY(!next->anyPlayer()->isPlaying());
        // A clip waits paused at its start: none of them runs ahead unseen.
        for (const QPointer<FakePlayer> &player : std::as_const(m_players))
            QVERIFY(player && !player->ranAhead);
        // The cast holds because the hook in deps() makes nothing but FakePlayers.
        QVERIFY(static_cast<FakePlayer *>(current->anyPlayer())->looping);
        QCOMPARE(reels->pageFor(0), current);
        QCOMPARE(reels->pageFor(1), next);
        // Only the current and the prepared page have state; other indexes give null.
        QCOMPARE(reels->pageFor(2), nullptr);

        // The prepared player is the one that plays after the swipe: nothing new to open.
        LivePlayer *preparedPlayer = next->anyPlayer();
        reels->pageChanged(1);
        QCOMPARE(reels->currentPage()->anyPlayer(), preparedPlayer);
        QVERIFY(preparedPlayer->isPlaying());
        QCOMPARE(playing(), 1);
        // The player of the page left behind is gone and one for index 2 has been prepared, so
        // there are two again.
        QCOMPARE(livePlayers().size(), 2);

        // Going back makes a new page state with a new player.
        reels->pageChanged(0);
        QCOMPARE(playing(), 1);
        QCOMPARE(livePlayers().size(), 2);
        // Two were made at the start, one for index 2 after the swipe, and two more on going back:
        // one for index 0 and one for index 1, prepared afresh.
        QCOMPARE(m_players.size(), 5);
    }

    void onlyOnePlayerWithoutPreparing()
    {
        auto reels = openTab();
        // Turning this off lets go of the prepared player at once, not at the next swipe.
        reels->setPrepareAhead(false);
        QCOMPARE(livePlayers().size(), 1);
        for (int i = 1; i < 6; ++i) {
            reels->pageChanged(i);
            QCOMPARE(livePlayers().size(), 1);
            QCOMPARE(playing(), 1);
        }
    }

    void aPlayerReadyAfterItsPageWasLeftIsDropped()
    {
        // Players now stay unready until settle() is called. This has to come before openTab(),
        // which makes them.
        m_start = FakePlayer::Start::Hold;
        auto reels = openTab();
        QPointer<FakePlayer> first = m_players.first();
        // Jumps past the prepared page, so neither of the first two players belongs to a page
        // still in use.
        reels->pageChanged(2);
        // The player reports that it is ready only now, when its page has been left.
        first->settle(true);
        // Two outcomes are right: the object is already deleted, or it still exists but has been
        // disposed.
        QVERIFY(!first || first->disposed);
        QVERIFY(!first || !first->isPlaying());
    }

    void pauseRules()
    {
        auto reels = openTab();
        // Usable only until the tab is left below, where the players are let go.
        LivePlayer *player = reels->currentPage()->anyPlayer();

        reels->togglePause();
        QVERIFY(!player->isPlaying());
        reels->togglePause();
        QVERIFY(player->isPlaying());

        // Minimised or hidden: paused, and still paused when shown again.
        reels->setWindowShown(false);
        QVERIFY(!player->isPlaying());
        reels->setWindowShown(true);
        // Hiding the window sets the same pause that a click does, so showing it again does not
        // start the video.
        QVERIFY(reels->paused());
        QVERIFY(!player->isPlaying());

        // Another tab: no player at all; back: a new one, still paused.
        reels->setTabActive(false);
        QCOMPARE(livePlayers().size(), 0);
        reels->setTabActive(true);
        QCOMPARE(livePlayers().size(), 2);
        // The pause is kept by the feed and not by the player, so it also holds for players made
        // later.
        QCOMPARE(playing(), 0);

        // A page change plays again.
        reels->pageChanged(1);
        QVERIFY(!reels->paused());
        QCOMPARE(playing(), 1);
    }

    void openingTheChannelPausesAndRemembers()
    {
        auto reels = openTab();
        QSignalSpy opened(reels.get(), &ClipsReelsModel::profileRequested);
        // The call is made on the page, but the pause and the signal are seen on the feed model,
        // which the page reports to.
        reels->currentPage()->openProfile();
        QVERIFY(reels->paused());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("ch1"));
        QCOMPARE(m_remembered, QStringList{QStringLiteral("ch1")});
        QCOMPARE(playing(), 0);
    }

    void viewsAreRecordedOncePerActivation()
    {
        auto reels = openTab();
        // Two players are open but only one view is recorded: preparing a clip does not count as
        // watching it. Pausing and resuming below adds none either.
        QTRY_COMPARE(calls("get").size(), 1);
        reels->togglePause();
        reels->togglePause();
        reels->pageChanged(1);
        QTRY_COMPARE(calls("get").size(), 2);
        QCOMPARE(calls("get").last().queryValue("id"), QStringLiteral("2"));
    }

    // ---- a page's actions ---------------------------------------------------------------------

    void likeIsOptimisticAndFollowsTheAnswer_data()
    {
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<qint64>("optimisticLikes");
        QTest::addColumn<qint64>("finalLikes");
        QTest::addColumn<bool>("finalLiked");
        // The count goes from 2 to 3 at once, then to the 7 the site answers, which may include
        // likes from others.
        QTest::newRow("like, answered") << qint64(2) << false << ScriptedReply::json({{"success", true}, {"liked", true}, {"like_count", 7}})
                                        << qint64(3) << qint64(7) << true;
        // The guess of 3 is undone when the request fails, back to 2 and not liked.
        QTest::newRow("like fails: put back") << qint64(2) << false << ScriptedReply::json({{"success", false}}, 400) << qint64(3)
                                              << qint64(2) << false;
        // One less than 0 would be -1, so the count is held at 0. The failed answer then restores
        // the liked state.
        QTest::newRow("unlike at 0 stays 0") << qint64(0) << true << ScriptedReply::json({{"success", false}}, 400) << qint64(0)
                                             << qint64(0) << true;
    }
    void likeIsOptimisticAndFollowsTheAnswer()
    {
        QFETCH(qint64, likes);
        QFETCH(bool, liked);
        QFETCH(ScriptedReply, reply);
        QFETCH(qint64, optimisticLikes);
        QFETCH(qint64, finalLikes);
        QFETCH(bool, finalLiked);
        auto reels = openTab({QJsonArray{clipJson(1, likes, liked), clipJson(2)}});
        // The site takes the request but keeps the answer until release(), which leaves time to
        // look at the state in between.
        site().on("POST", clipsPath, ScriptedReply::held(reply));
        ClipPageModel *page = reels->currentPage();
        page->toggleLike();
        QVERIFY(page->likeBusy());
        QCOMPARE(reels->clips().first().likeCount(), optimisticLikes);
        QCOMPARE(reels->clips().first().liked(), !liked);
        page->toggleLike(); // ignored while busy
        // Waits for the request to arrive before it is released. A single held request also shows
        // that the second click sent nothing.
        QTRY_COMPARE(site().heldRequests().size(), 1);
        site().release();
        QTRY_VERIFY(!page->likeBusy());
        QCOMPARE(reels->clips().first().likeCount(), finalLikes);
        QCOMPARE(reels->clips().first().liked(), finalLiked);
        // The page has its own view of the clip, which has to agree with the feed's list.
        QCOMPARE(page->clip().likeCount(), finalLikes);
        QCOMPARE(calls("like").size(), 1);
    }

    void likeSignedOutAsksForSignIn_data()
    {
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("signs in: sent") << true;
        QTest::newRow("leaves sign-in: nothing sent") << false;
    }
    void likeSignedOutAsksForSignIn()
    {
        QFETCH(bool, signsIn);
        auto reels = openTab();
        site().on("POST", clipsPath, ScriptedReply::json({{"success", true}, {"liked", true}, {"like_count", 1}}));
        // Changed only after the feed has loaded, so the like is the first thing that finds nobody
        // signed in.
        m_signedIn = false;
        reels->currentPage()->toggleLike();
        QCOMPARE(m_desk->asked, 1);
        m_desk->finish(signsIn);
        // A sent like needs time to reach the site. In the other case finish() has already
        // delivered the answer, so the count can be checked at once.
        if (signsIn)
            QTRY_COMPARE(calls("like").size(), 1);
        QCOMPARE(calls("like").size(), signsIn ? 1 : 0);
    }

    void follow_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("sent");
        // The last column is the number of follow changes that should go out. The second says
        // whether the channel's state can be found at all.
        QTest::newRow("before the state came: loads, then follows") << true << true << 1;
        QTest::newRow("unknown channel: nothing sent") << true << false << 0;
        QTest::newRow("signed out: state re-read, nothing sent") << false << true << 0;
    }
    void follow()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, known);
        QFETCH(int, sent);
        auto reels = openTab();
        // Setting this after openTab() is early enough, because the state is read only when the
        // page asks for it.
        if (known)
            m_follow = ClipChannelFollow{false, 42};
        m_signedIn = signedIn;
        ClipPageModel *page = reels->currentPage();
        QVERIFY(!page->followLoaded()); // the timer has not run yet
        // With no state loaded the page has to fetch it first, since it gives both the channel's
        // id and whether to follow or unfollow.
        page->toggleFollow();
        // Signing in here only leads to the state being read again. The click is not carried out
        // afterwards, because the user may already follow the channel.
        if (!signedIn)
            m_desk->finish(true);
        QTRY_COMPARE(page->followLoaded(), known);
        QCOMPARE(m_followCalls.size(), sent);
        // The fetched state is not following, so the page reads as following only if a change was
        // sent.
        QCOMPARE(page->following(), sent == 1);
        if (sent)
            QCOMPARE(m_followCalls.first(), (std::pair<qint64, bool>{42, true}));
    }

    // The app's follow hook: the channel's profile from the account service, and the change through
    // the app's follow table, so that the profile page and the live header see it too.
    void theAppsFollowHookGoesThroughTheAccountService()
    {
        // Knows a single channel; another name gets a 404, which the last part of the test relies
        // on.
        m_fx->mobile(QStringLiteral("profile"), [](const RecordedRequest &r) {
            if (r.queryValue("username") != QLatin1String("ch1"))
                return ScriptedReply::json({{"success", false}}, 404);
            return ScriptedReply::json({{"success", true}, {"user", QJsonObject{{"id", 42}, {"username", "ch1"}, {"is_following", true}, {"follower_count", 10}}}});
        });
        // Reading from this address fails while posting works, so the profile has to come from the
        // mobile service above.
        site().on("GET", "/api/user.php", ScriptedReply::json({{"success", false}}, 404));
        site().on("POST", "/api/user.php", ScriptedReply::json({{"success", true}}));
        AuthState auth(std::make_unique<AuthService>(ApiClient::instance()));
        FollowState follows({});
        // The app's hooks find these objects through Providers, so both are registered before a
        // hook is called.
        QVERIFY(Providers::provide(&auth));
        QVERIFY(Providers::provide(&follows));
        const ClipsScreenDeps app = ClipsScreenDeps::completed({});

        const std::optional<ClipChannelFollow> channel = runSync(app.fetchFollow(QStringLiteral("ch1")));
        QVERIFY(channel);
        QCOMPARE(channel->userId, 42);
        QVERIFY(channel->following);
        // Fetching the channel also fills the follow table, with the follower count of 10 from the
        // profile.
        QVERIFY(follows.isFollowing(42));
        QVERIFY(runSync(app.setFollow(42, false)));
        QVERIFY(!follows.isFollowing(42));
        // The answer carries no count: the table itself takes one off, from 10 to 9.
        QCOMPARE(follows.followerCount(42), 9);
        const QList<RecordedRequest> sent = m_fx->callsTo(QStringLiteral("/api/user.php"), QStringLiteral("unfollow"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value("user_id").toInteger(), 42);
        // A channel the service does not know: unknown, and nothing to send for no id.
        QVERIFY(!runSync(app.fetchFollow(QStringLiteral("nobody"))));
        QVERIFY(!runSync(app.setFollow(0, true)));

        // Providers holds pointers to these locals, so they are withdrawn before the function
        // ends.
        Providers::withdraw(&follows);
        Providers::withdraw(&auth);
    }

    void followStateLoadsAfterThePlayerStarts()
    {
        // Set to following, so a true value below can only come from the fetch.
        m_follow = ClipChannelFollow{true, 42};
        auto reels = openTab();
        QVERIFY(!reels->currentPage()->followLoaded());
        // Uses the page's own delay, so the test stays right if that value changes and needs no
        // real waiting.
        m_clock.advance(ClipPageModel::followDelay);
        QTRY_VERIFY(reels->currentPage()->following());
        // The page prepared ahead asks only once it is current.
        QVERIFY(!reels->preparedPage()->followLoaded());
    }

    // Mute lives in the page's state, which ends when the page is left. Neither the next clip nor
    // a return to the first one inherits it.
    void muteBelongsToOnePageState()
    {
        auto reels = openTab();
        reels->currentPage()->toggleMute();
        QCOMPARE(reels->currentPage()->anyPlayer()->volume(), 0.0);
        reels->pageChanged(1);
        QCOMPARE(reels->currentPage()->anyPlayer()->volume(), 1.0);
        reels->pageChanged(0);
        QVERIFY(!reels->currentPage()->muted());
        QCOMPARE(reels->currentPage()->anyPlayer()->volume(), 1.0);
    }

    // ---- comments -----------------------------------------------------------------------------

    void commentsCountAndPost()
    {
        auto reels = openTab();
        // Replaces the feed's handler, which is possible only now that the feed has loaded: from
        // here each GET is answered with comments.
        site().on("GET", clipsPath, ScriptedReply::json(testJsonComments(2)));
        ClipPageModel *page = reels->currentPage();
        ClipCommentsModel sheet(page->clip().id(), deps());
        // This connection carries the sheet's count to the page and from there into the feed's
        // clip; without it the feed would keep its 5.
        connect(&sheet, &ClipCommentsModel::counted, page, &ClipPageModel::setCommentCount);
        runSync(sheet.load());
        // The count follows the list even below what the feed said.
        QCOMPARE(reels->clips().first().commentCount(), 2);

        site().on("POST", clipsPath, ScriptedReply::json({{"success", true}, {"comment", QJsonObject{{"username", "me"}, {"message", "hi"}}}}));
        QSignalSpy posted(&sheet, &ClipCommentsModel::posted);
        runSync(sheet.send(QStringLiteral("  hi  ")));
        QCOMPARE(posted.size(), 1);
        // The returned comment is added to the two already listed, with no second read.
        QCOMPARE(sheet.count(), 3);
        QCOMPARE(sheet.comments().last().message(), QStringLiteral("hi"));
        QCOMPARE(reels->clips().first().commentCount(), 3);
        QCOMPARE(QUrlQuery(QString::fromUtf8(calls("comment").first().body)).queryItemValue("message"), QStringLiteral("hi"));

        // Stored but not handed back: the list is read again.
        site().on("POST", clipsPath, ScriptedReply::json({{"success", true}}));
        // Has to be in place before sending, because send() itself reads the list again.
        site().on("GET", clipsPath, ScriptedReply::json(testJsonComments(4)));
        runSync(sheet.send(QStringLiteral("again")));
        QCOMPARE(sheet.count(), 4);
        QCOMPARE(reels->clips().first().commentCount(), 4);
    }

    void commentSendRules()
    {
        site().on("GET", clipsPath, ScriptedReply::json({{"success", false}}));
        ClipCommentsModel sheet(1, deps());
        runSync(sheet.load());
        QCOMPARE(sheet.error(), QStringLiteral("Could not load comments"));

        // Text made only of spaces counts as empty and is dropped before a request is made.
        runSync(sheet.send(QStringLiteral("   ")));
        QCOMPARE(calls("comment").size(), 0);

        site().on("POST", clipsPath, ScriptedReply::json({{"success", false}}, 429));
        QSignalSpy snack(&sheet, &ClipCommentsModel::snackBar);
        QSignalSpy posted(&sheet, &ClipCommentsModel::posted);
        // A refused comment is reported through the snack bar signal and not through posted().
        runSync(sheet.send(QStringLiteral("x")));
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Comment failed"));
        QCOMPARE(posted.size(), 0); // the input keeps its text

        // Signed out: sign-in first; leaving it sends nothing.
        m_signedIn = false;
        // Unlike the send() calls above, submit() is what a signed-out user goes through: it asks
        // the desk first.
        sheet.submit(QStringLiteral("y"));
        QCOMPARE(m_desk->asked, 1);
        m_desk->finish(false);
        // The one request is the refused "x" from before; "y" added none.
        QCOMPARE(calls("comment").size(), 1);
    }

    // ---- a clip on its own page ----------------------------------------------------------------

    // Opened by id the clip is read once (which counts its view) and plays in one player; a clip the
    // opener hands over is not read again; a gone clip or a failed read shows no player.
    void ownPageOpens_data()
    {
        // A clip that is gone and a read that failed are separate outcomes with separate columns,
        // and neither may leave a player behind.
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("reads");
        const ScriptedReply found = ScriptedReply::json({{"success", true}, {"clip", clipJson(7)}});
        QTest::newRow("by id") << false << found << true << false << false << 1;
        // The site answers 500 here, so the clip can only play if the one handed over is used. The
        // single request is the view record, and its failure does not stop the clip.
        QTest::newRow("handed over") << true << ScriptedReply::json({}, 500) << true << false << false << 1;
        // A 404 means the clip is gone and sets no error, while a failure with status 200 in the
        // next row does.
        QTest::newRow("gone") << false << ScriptedReply::json({{"success", false}, {"error", "Clip not found"}}, 404)
                              << false << true << false << 1;
        QTest::newRow("read fails") << false << ScriptedReply::json({{"success", false}, {"error", "Nope"}})
                                    << false << false << true << 1;
    }
    void ownPageOpens()
    {
        QFETCH(bool, handedOver);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, plays);
        QFETCH(bool, missing);
        QFETCH(bool, failed);
        QFETCH(int, reads);
        // Reading the clip and recording a view are the same "get" action, so one reply serves
        // both.
        site().on("GET", clipsPath, reply);
        ClipScreenModel screen(deps());
        screen.setClipId(7);
        // Has to be handed over before open(), which decides whether to read the clip.
        if (handedOver)
            screen.setClipValue(QVariant::fromValue(ClipItem::fromJson(clipJson(7))));
        runSync(screen.open());
        QCOMPARE(screen.missing(), missing);
        QCOMPARE(!screen.error().isEmpty(), failed);
        QCOMPARE(screen.page() != nullptr, plays);
        QCOMPARE(playing(), plays ? 1 : 0);
        // Handed over: the first play records the view; read by id: the read was the view.
        QTRY_COMPARE(calls("get").size(), reads);
        if (plays)
            QCOMPARE(screen.page()->clip().id(), 7);
    }

    void ownPagePauseRulesAndRelease()
    {
        site().on("GET", clipsPath, ScriptedReply::json({{"success", true}, {"clip", clipJson(7)}}));
        auto screen = std::make_unique<ClipScreenModel>(deps());
        screen->setClipId(7);
        runSync(screen->open());
        QCOMPARE(playing(), 1);
        // The page passes the click on to the screen, which keeps the pause; toggling on the
        // screen itself below undoes it.
        screen->page()->togglePause(); // a click on the video
        QVERIFY(screen->paused());
        QCOMPARE(playing(), 0);
        screen->togglePause();
        QCOMPARE(playing(), 1);
        // Minimised: paused, and still paused when shown again.
        screen->setWindowShown(false);
        QCOMPARE(playing(), 0);
        screen->setWindowShown(true);
        QCOMPARE(playing(), 0);
        // Plays again first, so that the pause made by opening the profile can be seen.
        screen->togglePause();
        QSignalSpy opened(screen.get(), &ClipScreenModel::profileRequested);
        screen->page()->openProfile();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(playing(), 0);
        QCOMPARE(m_remembered, QStringList{QStringLiteral("ch7")});
        // Leaving the page lets go of its player.
        screen.reset();
        // The player is let go while the screen is being destroyed, with no turn of the event loop
        // in between.
        QCOMPARE(livePlayers().size(), 0);
    }

    // ---- memory -------------------------------------------------------------------------------

    void pagesDoNotPileUp()
    {
        // Ten clips and then fifty make sixty, so index 50 is reached without coming near the end
        // of the second page.
        auto reels = openTab({clipRange(1, 10), clipRange(11, 60)});
        for (int i = 1; i <= 50; ++i) {
            // Index 10 exists only once the second page is in. The wait ends when the clip is
            // there or when nothing more is loading.
            QTRY_VERIFY(i < reels->count() || !reels->loadingMore());
            if (i >= reels->count())
                break;
            reels->pageChanged(i);
        }
        QCOMPARE(reels->currentIndex(), 50);
        // Pages left behind may still be waiting for their deferred deletion; running it now
        // leaves only those really kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The current page and the prepared one are all that may remain after fifty swipes.
        QCOMPARE(reels->findChildren<ClipPageModel *>().size(), 2);
        QCOMPARE(livePlayers().size(), 2);
    }

private:
    // Builds a successful answer with n comments from different users; zero gives an empty list.
    static QJsonObject testJsonComments(int n)
    {
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(QJsonObject{{"username", QStringLiteral("u%1").arg(i)}, {"message", "m"}});
        return {{"success", true}, {"comments", list}};
    }
};

// Two classes here use Q_OBJECT inside a .cpp file, so the moc output has to be included below.
QTEST_MAIN(TestClipsReels)
#include "tst_clipsreels.moc"
