/*
 * Drives the profile screen's model against a scripted site and checks what it shows, what it asks
 * the site for and which addresses it opens. init sets up one channel, a viewer and the services,
 * and page() makes a model whose dependencies are lambdas over those members. A test then scripts
 * the replies it needs, starts a load or a toggle, and compares the model's getters with the
 * requests the site recorded and the addresses in m_opened. Scripts must be in place before the
 * load that is to meet them.
 */
#include "account/channelsite.h"
#include "account/followstate.h"
#include "account/ui/userprofilescreenmodel.h"
#include "core/net/apiclient.h"
#include "session/authservice.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

namespace {

// The seed the chat user sheet hands over: id, names and avatar only.
ZvUser chatSeed(qint64 id)
{
    // No follower count or follow state is set here, so a page showing only this seed reports 0
    // followers and not following.
    ZvUser::Details d;
    d.avatarUrl = QStringLiteral("https://cdn.example/s.png");
    return ZvUser(id, QStringLiteral("sara"), QStringLiteral("Sara"), d);
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so scripts, follow
// state and opened addresses do not carry over.
class TestUserProfileScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelSite> m_site;
    std::unique_ptr<AuthService> m_auth;
    // Built from requests made with *m_auth, so it has to be reset before m_auth.
    std::unique_ptr<FollowState> m_follows;
    // Empty means signed out. The model asks for it through a lambda, so a test can sign in or out
    // after the page is made.
    std::optional<ZvUser> m_viewer;
    QStringList m_opened;

    // Makes the page without loading it; each test starts the load itself, after any scripting.
    // The lambdas capture this and read the members when called, so they follow later changes to
    // them.
    std::unique_ptr<UserProfileScreenModel> page(const QString &name, std::optional<ZvUser> seed = std::nullopt)
    {
        auto model = std::make_unique<UserProfileScreenModel>(UserProfileScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .follows = [this] { return m_follows.get(); },
            .openExternal = [this](const QString &url) {
                // Takes the place of a browser. It answers true, so a false from openUrl is the
                // model's own refusal.
                m_opened << url;
                return true; }});
        model->setUsername(name);
        model->setSeedUser(std::move(seed));
        return model;
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<ChannelSite>();
        // These values differ from chatSeed on purpose of comparison: "Sara M" against "Sara", 10
        // followers against 0, following against not. A check can therefore tell the loaded
        // channel from the seed.
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"display_name", "Sara M"}, {"is_following", true}, {"follower_count", 10}, {"total_views", 0}, {"social_telegram", "https://t.me/sara"}, {"social_instagram", "https://instagram.com/sara"}});
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        m_follows = std::make_unique<FollowState>(ChannelSite::requestsWith(*m_auth));
        m_viewer = ZvUser(1001, QStringLiteral("nika"), QStringLiteral("Nika"));
        m_opened.clear();
    }

    void cleanup()
    {
        // Reverse order of init, so that nothing outlives what it was built from.
        m_follows.reset();
        m_auth.reset();
        m_site.reset();
    }

    // The seed shows at once with its own values, then the loaded channel replaces it.
    void aSeedShowsUntilTheChannelLoads()
    {
        auto model = page(QStringLiteral("sara"), chatSeed(7));
        // A held reply keeps the load pending until release(), which gives the test a stretch of
        // time in which only the seed can be shown.
        m_site->site->on("*", QStringLiteral("/api/mobile.php"), ScriptedReply::held(m_site->profileReply(QStringLiteral("sara"))));
        // The spy must exist before reload(), or the signal could pass unseen and the wait below
        // would time out.
        QSignalSpy held(m_site->site.get(), &FakeService::replyHeld);
        model->reload();
        // No event loop has run since reload(), so these checks prove that the seed needs no
        // answer from the site.
        QVERIFY(model->hasUser());
        QVERIFY(model->loading());
        QCOMPARE(model->shownUser()->displayName(), QStringLiteral("Sara"));
        QVERIFY(!model->isFollowing());
        QCOMPARE(model->followerCount(), 0);

        // release() has something to let go only once the request has arrived and is held.
        QVERIFY(held.wait());
        QSignalSpy changed(model.get(), &UserProfileScreenModel::changed);
        m_site->site->release();
        QVERIFY(changed.wait());
        QVERIFY(!model->loading());
        QCOMPARE(model->shownUser()->displayName(), QStringLiteral("Sara M"));
        QVERIFY(model->isFollowing());
        QCOMPARE(model->followerCount(), 10);
    }

    // Two loads on their way at once (a pull while the first loads): the one asked last is what
    // shows, whichever answer lands last.
    void theLastLoadAskedWins()
    {
        auto model = page(QStringLiteral("sara"));
        // Both replies are taken from the site as it stands at that moment: this one says "Sara M"
        // with 10 followers, the later one "Sara Now" with 11.
        const ScriptedReply before = m_site->profileReply(QStringLiteral("sara"));
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"display_name", "Sara Now"}, {"follower_count", 11}});
        const ScriptedReply after = m_site->profileReply(QStringLiteral("sara"));
        int asked = 0;
        // The first request gets the old answer and later ones the new, so the text on screen
        // tells which load won.
        m_site->site->on("*", QStringLiteral("/api/mobile.php"), [&](const RecordedRequest &) {
            return ScriptedReply::held(++asked == 1 ? before : after);
        });
        model->reload();
        // Waiting here fixes the order of arrival: the first load is held at index 0 and the
        // second at index 1.
        QTRY_COMPARE(m_site->site->heldRequests().size(), 1);
        model->reload();
        QTRY_COMPARE(m_site->site->heldRequests().size(), 2);
        // The newer answer goes out first. The older one then lands last, when it must no longer
        // change anything.
        QVERIFY(m_site->site->release(1));
        QTRY_VERIFY(!model->loading());
        QCOMPARE(model->shownUser()->displayName(), QStringLiteral("Sara Now"));
        QVERIFY(m_site->site->release(0));
        QTRY_VERIFY(m_site->site->heldRequests().isEmpty());
        // An empty held list shows only that the reply was let go. The extra 50 ms of event loop
        // gives a late overwrite time to happen before the checks.
        QTest::qWait(50);
        QCOMPARE(model->shownUser()->displayName(), QStringLiteral("Sara Now"));
        QCOMPARE(model->followerCount(), 11);
        QVERIFY(!model->loading());
    }

    // A load without the user: the service's "User not found" is said as such, whatever the opener
    // held; a service that cannot be reached keeps the seed, or offers a retry without one.
    void aLoadWithoutTheUser_data()
    {
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("not found, with a seed: said so") << true << true;
        QTest::newRow("not found") << false << true;
        QTest::newRow("unreachable, with a seed: the seed stays") << true << false;
        QTest::newRow("unreachable: the retry view") << false << false;
    }

    // The channel "nobody" is not on the site, so the reachable rows get its own not-found answer.
    // A seed survives only an unreachable site: seeded and reachable gives notFound true and
    // hasUser false.
    void aLoadWithoutTheUser()
    {
        QFETCH(bool, seeded);
        QFETCH(bool, reachable);
        auto model = page(QStringLiteral("nobody"), seeded ? std::optional<ZvUser>(chatSeed(9)) : std::nullopt);
        if (!reachable) {
            // Both roads end mid-reply: the older endpoint's failure is the one raised.
            m_site->site->on("*", QStringLiteral("/api/mobile.php"), ScriptedReply::cutShort("{\"success\":tr"));
            m_site->site->on("GET", QStringLiteral("/api/user.php"), ScriptedReply::cutShort("{\"success\":tr"));
        }
        runSync(model->load());
        QVERIFY(!model->loading());
        QCOMPARE(model->notFound(), reachable);
        QCOMPARE(model->hasUser(), seeded && !reachable);
    }

    // Follow while signed out opens the sign-in; after it the page reloads and nothing is sent.
    void signedOutFollowSignsInThenReloads()
    {
        m_viewer.reset();
        auto model = page(QStringLiteral("sara"));
        runSync(model->load());
        QSignalSpy login(model.get(), &UserProfileScreenModel::loginRequired);
        runSync(model->toggleFollow());
        QCOMPARE(login.size(), 1);
        // Counted after the first load, so that the comparison below sees just the reload.
        const int loads = m_site->requestsTo(QStringLiteral("/api/mobile.php"), QStringLiteral("profile"));

        // The viewer has to be in place before sessionChanged(), as the model reads it through its
        // lambda.
        m_viewer = ZvUser(1001, QStringLiteral("nika"), QStringLiteral("Nika"));
        QSignalSpy changed(model.get(), &UserProfileScreenModel::changed);
        model->sessionChanged();
        QVERIFY(changed.wait());
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/mobile.php"), QStringLiteral("profile")), loads + 1);
        // Both actions are counted because the channel is already followed once signed in, so a
        // replayed tap could go out as an unfollow.
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size() + m_site->writes(QStringLiteral("unfollow")).size(), 0);
    }

    // The stalled profile reply leaves the seed as the only user, and its id 0 gives a follow
    // request no account to name.
    void aSeedWithoutAnIdDoesNotFollow()
    {
        auto model = page(QStringLiteral("sara"), chatSeed(0));
        m_site->site->on("*", QStringLiteral("/api/mobile.php"), ScriptedReply::stall());
        model->reload();
        runSync(model->toggleFollow());
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 0);
    }

    // Starts from following with 10 followers. The refused request must end at the same state, and
    // the confirmed one at 9 and not following.
    void unfollowCountsDownOnlyWhenConfirmed()
    {
        auto model = page(QStringLiteral("sara"));
        runSync(model->load());
        // followReply answers the unfollow action too, which is what the toggle sends here.
        m_site->followReply = ScriptedReply::json({{"success", false}});
        runSync(model->toggleFollow());
        QCOMPARE(model->followerCount(), 10);
        QVERIFY(model->isFollowing());
        m_site->followReply = ScriptedReply::json({{"success", true}});
        runSync(model->toggleFollow());
        QCOMPARE(model->followerCount(), 9);
        QVERIFY(!model->isFollowing());
    }

    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // "" for nothing
        QTest::newRow("no scheme") << " pay.example/sara "
                                   << "https://pay.example/sara";
        QTest::newRow("http kept") << "http://pay.example"
                                   << "http://pay.example";
        QTest::newRow("scheme in capitals") << "HTTP://pay.example/sara"
                                            << "http://pay.example/sara";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        // Another scheme is no link: not a local file, nor a web address on a host of that name.
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("mail") << "mailto:sara@pay.example"
                              << "";
        QTest::newRow("our own scheme") << "zelvane://live/sara"
                                        << "";
        // The scheme is allowed, but three slashes leave the host empty, so there is nowhere to
        // go.
        QTest::newRow("no host") << "https:///pay"
                                 << "";
    }

    // openUrl works on the text alone, so no load is needed. Its return value and the recorded
    // address must agree.
    void links()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        auto model = page(QStringLiteral("sara"));
        QCOMPARE(model->openUrl(text), !opened.isEmpty());
        QCOMPARE(m_opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    // The Donate button and the social buttons stand only for links they will open.
    void shownLinks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // "" for no button
        QTest::newRow("https") << "https://pay.example/sara"
                               << "https://pay.example/sara";
        QTest::newRow("no scheme") << "pay.example/sara"
                                   << "https://pay.example/sara";
        QTest::newRow("scheme in capitals") << "HTTPS://pay.example/sara"
                                            << "https://pay.example/sara";
        QTest::newRow("mail") << "mailto:sara@pay.example"
                              << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("our own scheme") << "zelvane:live/sara"
                                        << "";
        QTest::newRow("no host") << "http://"
                                 << "";
    }

    void shownLinks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Adding id 7 again replaces the channel from init. The typed text goes into both the
        // donate link and one social link, so both take the same rules.
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"display_name", "Sara M"}, {"donate_link", typed}, {"social_telegram", "https://t.me/sara"}, {"social_instagram", typed}});
        auto model = page(QStringLiteral("sara"));
        runSync(model->load());
        QVERIFY(model->hasUser());
        QCOMPARE(model->donateLink(), shown);
        // A refused link leaves no entry at all, not one with an empty url. The comparison covers
        // order too: instagram stands before telegram.
        QVariantList socials;
        if (!shown.isEmpty())
            socials << QVariantMap{{"network", "instagram"}, {"url", shown}};
        socials << QVariantMap{{"network", "telegram"}, {"url", "https://t.me/sara"}};
        QCOMPARE(model->socialLinks(), socials);
        // What a button stands for is what it opens.
        if (!shown.isEmpty()) {
            QVERIFY(model->openUrl(model->donateLink()));
            QCOMPARE(m_opened, QStringList{shown});
        }
    }

    // The user has no stream title or category, so both read "Live". Being a partner is enough to
    // be verified, and the stream and thumbnail addresses stay unset.
    void openLiveBuildsAPreviewFromTheUser()
    {
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"display_name", "Sara M"}, {"is_live", true}, {"is_partner", 1}});
        auto model = page(QStringLiteral("sara"));
        runSync(model->load());
        QSignalSpy live(model.get(), &UserProfileScreenModel::openLiveRequested);
        model->openLive();
        const StreamPreview p = live.first().first().value<StreamPreview>();
        QCOMPARE(p.username(), QStringLiteral("sara"));
        QCOMPARE(p.title(), QStringLiteral("Live"));
        QCOMPARE(p.category(), QStringLiteral("Live"));
        QCOMPARE(p.userId(), 7);
        QVERIFY(p.isLive());
        QVERIFY(p.isPartner());
        QVERIFY(p.isVerified());
        QVERIFY(!p.hlsUrl());
        QVERIFY(!p.thumbnailUrl());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included at
// the end.
QTEST_MAIN(TestUserProfileScreen)
#include "tst_userprofilescreen.moc"
