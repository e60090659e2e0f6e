/*
 * Tests FollowingScreenModel, the page that splits followed channels into a live and an offline
 * list, against a scripted site. The page reaches the viewer, the follow state, the tabs and the
 * session through callbacks, so a test acts from outside: it changes one of them and watches
 * whether the page reloads or just alters its lists. Counting the "following" requests tells the
 * two apart. A session change takes two steps in order, first the viewer field, then the signal.
 */
#include "account/channelsite.h"
#include "account/followstate.h"
#include "core/net/apiclient.h"
#include "discovery/ui/followingscreenmodel.h"
#include "session/authservice.h"
#include "session/localcacheservice.h"
#include "core/navigation/shelltabcontroller.h"
#include "support/provided.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the session: its `changed` is what the page listens to.
class Session : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Carries no data: the page asks for the viewer itself when it hears this. Tests therefore set
    // m_viewer before they emit it.
    void changed();
};

// An offline row has an empty stream title, as well as is_live false.
QJsonObject row(const QString &name, qint64 id, bool live)
{
    return {{"username", name}, {"id", id}, {"is_live", live}, {"stream_title", live ? "On air" : ""}};
}

QStringList names(StreamPreviewListModel *list)
{
    QStringList out;
    for (const StreamPreview &p : list->items())
        out << p.username();
    return out;
}

} // namespace

class TestFollowingScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelSite> m_site;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<FollowState> m_follows;
    std::unique_ptr<ShellTabController> m_tabs;
    Session m_session;
    // Empty means signed out. It is read through a callback, so a change counts the next time the
    // page asks.
    std::optional<ZvUser> m_viewer;
    Provided<LocalCacheService> m_cache{nullptr};

    // The callbacks read the fixture's fields at the time of the call, not when the page is built.
    // They capture this and point at objects that cleanup destroys, so the page must end within
    // its test, as a local variable does.
    std::unique_ptr<FollowingScreenModel> page()
    {
        return std::make_unique<FollowingScreenModel>(FollowingScreenModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .follows = [this] { return m_follows.get(); },
            .tabs = [this] { return m_tabs.get(); },
            .session = [this]() -> QObject * { return &m_session; }});
    }
    // Counts the list requests the site received; it is what shows that an action did or did not
    // load.
    int loads() const { return m_site->requestsTo(QStringLiteral("/api/user.php"), QStringLiteral("following")); }
    // Sets the answer for later loads and sends nothing itself.
    void serve(const QList<QJsonObject> &rows)
    {
        QJsonArray list;
        for (const QJsonObject &r : rows)
            list.append(r);
        m_site->followingReply = ScriptedReply::json({{"following", list}});
    }

private Q_SLOTS:
    // The follow state is built on requests made with m_auth, so the auth service comes first;
    // cleanup takes them down the other way round.
    void init()
    {
        m_site = std::make_unique<ChannelSite>();
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        m_follows = std::make_unique<FollowState>(ChannelSite::requestsWith(*m_auth));
        m_tabs = std::make_unique<ShellTabController>(nullptr);
        // The id matters: the offline copy is kept per user, and offlineShowsTheCachedList
        // overwrites the one for 1001.
        m_viewer = ZvUser(1001, QStringLiteral("nika"), QStringLiteral("Nika"));
    }

    void cleanup()
    {
        m_tabs.reset();
        m_follows.reset();
        m_auth.reset();
        m_site.reset();
    }

    // Live channels first as cards, the others as rows, each in the order sent.
    void liveFirstInTheServiceOrder()
    {
        // Live and offline are mixed on purpose: a, c and b, d must each keep their order after
        // the split.
        serve({row("a", 1, false), row("b", 2, true), row("c", 3, false), row("d", 4, true)});
        auto model = page();
        runSync(model->reload());
        QCOMPARE(model->state(), FollowingScreenModel::State::Loaded);
        QCOMPARE(names(model->live()), (QStringList{"b", "d"}));
        QCOMPARE(names(model->offline()), (QStringList{"a", "c"}));
        // Every listed channel is known as followed elsewhere in the app.
        QVERIFY(m_follows->isFollowing(3));

        QSignalSpy live(model.get(), &FollowingScreenModel::openLiveRequested);
        QSignalSpy profile(model.get(), &FollowingScreenModel::profileRequested);
        // Each index counts within its own list: 1 is the second live channel, d, and 0 the first
        // offline one, a.
        model->openLive(1);
        model->openProfile(0);
        QCOMPARE(live.first().first().value<StreamPreview>().username(), QStringLiteral("d"));
        QCOMPARE(profile.first().first().toString(), QStringLiteral("a"));
    }

    void onlyOfflineChannels()
    {
        serve({row("a", 1, false), row("c", 3, false)});
        auto model = page();
        runSync(model->reload());
        QCOMPARE(model->live()->count(), 0);
        QCOMPARE(model->offline()->count(), 2);
    }

    // Without a connection the last list comes back from the offline copy; without a copy, the error.
    void offlineShowsTheCachedList()
    {
        serve({row("a", 1, false), row("b", 2, true)});
        auto model = page();
        runSync(model->reload());
        // The reload before this one succeeded and so left the copy that is shown now; a 503 plays
        // the part of a lost connection.
        m_site->followingReply = ScriptedReply::text("down", 503);
        runSync(model->reload());
        QCOMPARE(model->state(), FollowingScreenModel::State::Loaded);
        QCOMPARE(names(model->live()), QStringList{"b"});

        // Overwrites the viewer's copy with an empty list, which the page treats as having no
        // copy, so the next failure is shown.
        m_cache->saveFollowing(1001, {});
        runSync(model->reload());
        QCOMPARE(model->state(), FollowingScreenModel::State::Failed);
        QVERIFY(!model->error().isNull());
    }

    void signedOutAndSigningOut()
    {
        m_viewer.reset();
        auto model = page();
        runSync(model->reload());
        QCOMPARE(model->state(), FollowingScreenModel::State::SignedOut);
        // A signed-out page decides without asking the service.
        QCOMPARE(loads(), 0);

        m_viewer = ZvUser(1001, QStringLiteral("nika"), QStringLiteral("Nika"));
        serve({row("a", 1, false)});
        runSync(model->reload());
        QCOMPARE(model->state(), FollowingScreenModel::State::Loaded);
        m_viewer.reset();
        // The state is compared straight after the signal, without waiting: signing out has to
        // empty the lists within the signal itself.
        Q_EMIT m_session.changed();
        QCOMPARE(model->state(), FollowingScreenModel::State::SignedOut);
        QCOMPARE(model->offline()->count(), 0);
    }

    // Entering the tab from another loads; staying on it does not; a new user loads.
    void loadTriggers()
    {
        serve({row("a", 1, false)});
        auto model = page();
        // Starts the first load. Nothing here runs it to the end, so the checks that follow have
        // to wait with QTRY_COMPARE.
        model->componentComplete();
        QTRY_COMPARE(loads(), 1);
        QTRY_COMPARE(model->state(), FollowingScreenModel::State::Loaded);

        m_tabs->go(FollowingScreenModel::tabIndex);
        QTRY_COMPARE(loads(), 2);
        // Three things that must not load: choosing the tab already open, a session signal with
        // the same viewer, and leaving for another tab.
        m_tabs->go(FollowingScreenModel::tabIndex);
        Q_EMIT m_session.changed();
        m_tabs->go(1);
        QTRY_COMPARE(model->state(), FollowingScreenModel::State::Loaded);
        QCOMPARE(loads(), 2);

        // The id changes from 1001 to 1002, which makes the same signal that was ignored above
        // start a load.
        m_viewer = ZvUser(1002, QStringLiteral("sara"), QStringLiteral("Sara"));
        Q_EMIT m_session.changed();
        QTRY_COMPARE(loads(), 3);
    }

    // A follow change made anywhere shows here: an unfollowed channel leaves at once, a new follow
    // brings the service's list again.
    void followChangesShowAtOnce()
    {
        serve({row("a", 1, false), row("b", 2, true)});
        auto model = page();
        runSync(model->reload());
        // Channel 2 is known as followed from the list just loaded, so toggle unfollows it. It
        // leaves the page without a new request: loads stays at 1.
        runSync(m_follows->toggle(2));
        QCOMPARE(names(model->live()), QStringList());
        QCOMPARE(names(model->offline()), QStringList{"a"});
        QCOMPARE(loads(), 1);

        // Must be set before the toggle, because a new follow makes the page fetch the list again.
        serve({row("a", 1, false), row("z", 9, true)});
        runSync(m_follows->toggle(9));
        QTRY_COMPARE(loads(), 2);
        // The page shows the service's new list, not a row made up from the id that was toggled.
        QTRY_COMPARE(names(model->live()), QStringList{"z"});
    }
};

QTEST_MAIN(TestFollowingScreen)
#include "tst_followingscreen.moc"
