/*
 * Checks that a live channel's header and the same channel's profile page agree on whether the
 * viewer follows it and on its follower count. Both models reach one FollowState through their
 * dependencies, so a tap in either view goes through that object and its confirmed result shows in
 * both. The view tests load the two models with openBoth() and read the writes that ChannelSite
 * recorded. The last test leaves the views out and gives a FollowState its own request function,
 * so it can decide when the answer comes.
 */
#include "account/channelsite.h"
#include "account/followstate.h"
#include "account/ui/userprofilescreenmodel.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authservice.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Opened by a test to let a held request answer.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // A waiting coroutine resumes at the next emission; one sent while nobody waits is lost.
    void opened();
};

// The channel as the service describes it. The id 7 has to match saraPreview() and the ids the
// tests compare, or the two views would not share one entry.
QJsonObject sara(bool following, int followers)
{
    return {{"id", 7}, {"username", "sara"}, {"display_name", "Sara"}, {"is_following", following}, {"follower_count", followers}, {"is_live", true}};
}

// What the header starts from before its own load. It sets no follow flag or count; those come
// with the load.
StreamPreview saraPreview()
{
    return StreamPreview({.username = QStringLiteral("sara"), .title = QStringLiteral("Night talk"), .category = QStringLiteral("Just Chatting"), .isLive = true, .isZelvane = true, .userId = 7});
}

} // namespace

class TestFollowState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelSite> m_site;
    std::unique_ptr<AuthService> m_auth;
    // Sends its requests through m_auth, so it must be dropped before it.
    std::unique_ptr<FollowState> m_follows;
    // Lives as long as the fixture and is not rebuilt for each test, so init() switches it back
    // on.
    TestAlerts m_alerts;
    std::optional<ZvUser> m_viewer;

    LiveChannelHeaderModel::Dependencies headerDeps()
    {
        return {.viewer = [this] { return m_viewer; },
                .auth = [this] { return m_auth.get(); },
                .follows = [this] { return m_follows.get(); },
                .liveAlerts = [this]() -> LiveAlertsSwitch * { return &m_alerts; },
                .paymentPage = {},
                .signInPage = {},
                .subscribePage = {}};
    }
    UserProfileScreenModel::Dependencies profileDeps()
    {
        return {.viewer = [this] { return m_viewer; },
                .auth = [this] { return m_auth.get(); },
                .follows = [this] { return m_follows.get(); },
                .openExternal = [](const QString &) { return true; }};
    }

    // A header and a profile page of the same channel, both loaded.
    struct Views
    {
        std::unique_ptr<LiveChannelHeaderModel> header;
        std::unique_ptr<UserProfileScreenModel> profile;
    };
    // Returns only after both loads have finished, so each test starts from settled views. The
    // caller's Views must go before cleanup() drops the objects the callbacks point to, which
    // holds while it is a local variable.
    Views openBoth()
    {
        Views v{std::make_unique<LiveChannelHeaderModel>(headerDeps()), std::make_unique<UserProfileScreenModel>(profileDeps())};
        v.header->setPreview(saraPreview());
        runSync(v.header->loadChannelMeta(QStringLiteral("sara"), 7));
        v.profile->setUsername(QStringLiteral("sara"));
        runSync(v.profile->load());
        return v;
    }

private Q_SLOTS:
    // Built in the order of use: the site, the session on the client, then the follow state that
    // sends through the session.
    void init()
    {
        m_site = std::make_unique<ChannelSite>();
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        m_follows = std::make_unique<FollowState>(ChannelSite::requestsWith(*m_auth));
        m_viewer = ZvUser(1001, QStringLiteral("nika"), QStringLiteral("Nika"));
        m_alerts.on = true;
    }

    void cleanup()
    {
        m_follows.reset();
        m_auth.reset();
        m_site.reset();
    }

    // A follow from the header shows on the profile page, and an unfollow from the page shows in the
    // header: one flag, one count, wherever it is read.
    void bothViewsFollowOneConfirmedChange()
    {
        // The count runs 10, 11, 10: the header's follow adds one and the page's unfollow takes it
        // away.
        m_site->addChannel(sara(false, 10));
        Views v = openBoth();
        QVERIFY(!v.header->isFollowing());
        QVERIFY(!v.profile->isFollowing());

        QVERIFY(runSync(v.header->toggleFollow()));
        QVERIFY(v.profile->isFollowing());
        QCOMPARE(v.profile->followerCount(), 11);
        QCOMPARE(v.header->followerCount(), 11);
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 1);
        QCOMPARE(m_site->writes(QStringLiteral("follow")).first().json().value("user_id").toInteger(), 7);

        runSync(v.profile->toggleFollow());
        QVERIFY(!v.header->isFollowing());
        QCOMPARE(v.header->followerCount(), 10);
        QCOMPARE(m_site->writes(QStringLiteral("unfollow")).size(), 1);
    }

    // Until the service answers, both views show the request under way and a second tap, on either,
    // sends nothing.
    void twoQuickTapsSendOneRequest()
    {
        m_site->addChannel(sara(false, 10));
        Views v = openBoth();
        m_site->holdFollows = true;
        // Has to be watching before the tap, or the held reply could be missed.
        QSignalSpy held(m_site->site.get(), &FakeService::replyHeld);

        // Unlike toggleFollow() under runSync(), this returns while the request is still running,
        // which leaves room for the second tap.
        v.profile->follow();
        QVERIFY(held.wait());
        QVERIFY(v.header->followBusy());
        QVERIFY(v.profile->followBusy());
        v.header->follow();
        v.profile->follow();
        // Nothing shows ahead of the answer.
        QVERIFY(!v.header->isFollowing());
        QCOMPARE(v.header->followerCount(), 10);

        // Watching starts before the release, so the confirmed change cannot slip past.
        QSignalSpy changed(m_follows.get(), &FollowState::followChanged);
        QVERIFY(m_site->site->release());
        QVERIFY(changed.wait());
        // Still one after the answer: the extra taps were dropped, not queued for later.
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 1);
        QVERIFY(v.header->isFollowing());
        QVERIFY(!v.profile->followBusy());
    }

    void aFailedFollowPutsTheButtonBackAndSaysWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("said");
        // The user sees the app's own text, not the service's "Blocked".
        QTest::newRow("refused") << 403 << QByteArray(R"({"success":false,"error":"Blocked"})") << S::followFailed();
        // An empty expected text means that some message must appear but its wording is not
        // checked.
        QTest::newRow("service down") << 503 << QByteArray("down") << QString();
    }

    void aFailedFollowPutsTheButtonBackAndSaysWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        // The viewer already follows, so the failing tap is an unfollow, and the views must stay
        // at following and 10.
        m_site->addChannel(sara(true, 10));
        Views v = openBoth();
        m_site->followReply = ScriptedReply::text(body, status, "application/json");
        QSignalSpy headerSnack(v.header.get(), &LiveChannelHeaderModel::snackBar);
        QSignalSpy profileSnack(v.profile.get(), &UserProfileScreenModel::snackBar);

        QVERIFY(!runSync(v.header->toggleFollow()));
        // The two models are read by property name through QObject, so one loop serves both.
        for (auto *view : {static_cast<QObject *>(v.header.get()), static_cast<QObject *>(v.profile.get())}) {
            QVERIFY(view->property("isFollowing").toBool());
            QCOMPARE(view->property("followerCount").toLongLong(), 10);
            QVERIFY(!view->property("followBusy").toBool());
        }
        QCOMPARE(headerSnack.size(), 1);
        QVERIFY(!headerSnack.first().first().toString().isEmpty());
        if (!said.isEmpty())
            QCOMPARE(headerSnack.first().first().toString(), said);
        // The error's class name must not reach the user.
        QVERIFY(!headerSnack.first().first().toString().startsWith(QLatin1String("ApiException")));
        // Only the view that was tapped speaks, though both share the state.
        QCOMPARE(profileSnack.size(), 0);
        QCOMPARE(m_site->writes(QStringLiteral("unfollow")).size(), 1);

        // The button works again: the next tap sends the next request.
        m_site->followReply = ScriptedReply::json({{"success", true}});
        runSync(v.profile->toggleFollow());
        QVERIFY(!v.header->isFollowing());
        QCOMPARE(v.header->followerCount(), 9);
    }

    void theCountNeverGoesBelowZero()
    {
        // Following a channel that reports no followers: an unfollow would take 0 to -1, and the
        // count must stay at 0.
        m_site->addChannel(sara(true, 0));
        Views v = openBoth();
        runSync(v.header->toggleFollow());
        QVERIFY(!v.profile->isFollowing());
        QCOMPARE(v.profile->followerCount(), 0);
    }

    // A load that lands while a request runs does not undo the confirmed change.
    void aLoadDuringTheRequestDoesNotWin()
    {
        // The gate and the counter are captured by reference, so they are declared before the
        // state and outlive its requests.
        Gate gate;
        int sent = 0;
        FollowState state([&](qint64, bool) -> QCoro::Task<bool> {
            ++sent;
            co_await qCoro(&gate, &Gate::opened);
            co_return true;
        });
        state.remember(7, false, 3);
        // Runs up to the gate and stops there, leaving the request under way.
        QCoro::Task<FollowState::Result> running = state.toggle(7);
        // Stands for a load that still carries the old values, not following and 3.
        state.remember(7, false, 3);
        QCOMPARE(runSync(state.toggle(7)).outcome, FollowState::Outcome::Ignored);
        // Fires once runSync() processes events, when the request is already waiting at the gate.
        QTimer::singleShot(0, &gate, &Gate::opened);
        const FollowState::Result result = runSync(std::move(running));
        QCOMPARE(sent, 1);
        QCOMPARE(result.outcome, FollowState::Outcome::Done);
        QVERIFY(state.isFollowing(7));
        // 3 plus the confirmed follow gives 4; the load in between did not undo it.
        QCOMPARE(state.followerCount(7), 4);
        // Ids of 0 or below are never sent.
        QCOMPARE(runSync(state.toggle(0)).outcome, FollowState::Outcome::Ignored);
        QCOMPARE(sent, 1);
    }
};

// The moc include below serves Gate as well as the test class, since both are declared in this
// .cpp file.
QTEST_MAIN(TestFollowState)
#include "tst_followstate.moc"
