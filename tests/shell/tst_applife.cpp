/*
 * Tests the object that runs the app's life: it boots through a list of loads, then follows the
 * session, the lifecycle, incoming links, notification taps and the update check. parts() hands it
 * plain pointers to the pieces made in init(), and functions that read or record members of the
 * test. A test therefore changes m_session, m_mounted or m_persian, calls the life, and reads the
 * effect in m_beats, m_pushes and the other lists. Time moves only through the fake clock. Links
 * open once both boot() and shellShown() have happened, in either order.
 */
#include "care/appchangelog.h"
#include "care/appupdateservice.h"
#include "care/caredialogs.h"
#include "care/livenotificationservice.h"
#include "care/updatenoticestate.h"
#include "core/banner/zvinappbannercontroller.h"
#include "core/navigation/navigator.h"
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "creator/selflivestate.h"
#include "core/values/streampreview.h"
#include "platform/deeplinks/deeplinksource.h"
#include "shell/applife.h"
#include "core/navigation/shelltabcontroller.h"
#include "support/fakeclock.h"
#include "support/fakedesktopnotifications.h"
#include "support/servicefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QVariantMap>
#include <stdexcept>

using namespace std::chrono_literals;

// The app's life with its parts faked: the session, the heartbeat, the own-live check and the clock
// are the test's; the notification service runs on the fake site.
class TestAppLife : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Held by value and declared before the objects that get timers from its factory, so it is
    // destroyed after them.
    FakeClock m_clock;
    std::unique_ptr<FakeDesktopNotifications> m_desk;
    std::unique_ptr<LiveNotificationService> m_notifs;
    std::unique_ptr<SelfLiveState> m_selfLive;
    std::unique_ptr<UpdateNoticeState> m_notice;
    std::unique_ptr<CareDialogs> m_dialogs;
    std::unique_ptr<DeepLinkSource> m_links;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<ShellTabController> m_tabs;
    std::unique_ptr<ZvInAppBannerController> m_banner;
    std::unique_ptr<AppLife> m_life;

    // Read through a function at each use, so assigning it changes what the next beat sees even
    // without onAuthChanged().
    AppLife::Session m_session;
    // The user ids sent by the heartbeat, in order; 0 stands for nobody signed in.
    QList<qint64> m_beats;
    QStringList m_liveChecks;
    QStringList m_prefetched;
    QStringList m_loadsRun;
    bool m_mounted = true;
    bool m_persian = false;
    struct Push
    {
        QUrl page;
        QVariantMap properties;
    };
    QList<Push> m_pushes;

    // Ownership of the pieces stays with the test, so they must outlive the AppLife made from
    // them. Every function captures this and reads the members when it is called, not now.
    AppLife::Parts parts(QList<AppLife::Load> loads = {})
    {
        AppLife::Parts p;
        p.loads = std::move(loads);
        p.session = [this] { return m_session; };
        p.heartbeat = [this](qint64 id) { m_beats << id; };
        p.prefetchStream = [this](const QString &name) { m_prefetched << name; };
        p.mounted = [this] { return m_mounted; };
        // A function rather than a string, so the label can follow a change of language while a
        // banner is up.
        p.watchLiveLabel = [this] { return m_persian ? QStringLiteral("تماشای لایو") : QStringLiteral("Watch live!"); };
        p.notifs = m_notifs.get();
        p.selfLive = m_selfLive.get();
        p.updateNotice = m_notice.get();
        p.dialogs = m_dialogs.get();
        p.links = m_links.get();
        p.navigator = m_navigator.get();
        p.tabs = m_tabs.get();
        p.banner = m_banner.get();
        p.siteUrl = QStringLiteral("https://zelvane.example");
        p.client = &m_fx->client();
        p.timers = m_clock.factory();
        return p;
    }

    // Notes its name before it fails, so a broken load still appears in m_loadsRun and the list
    // shows that the following loads ran after it.
    AppLife::Load load(const QString &name, bool fails = false)
    {
        return {name, [this, name, fails]() -> QCoro::Task<> {
                    m_loadsRun << name;
                    // Thrown inside a coroutine, the exception is kept in the task and comes out
                    // where the task is awaited, not where the load is called.
                    if (fails)
                        throw std::runtime_error("broken store");
                    co_return;
                }};
    }

    // Boots without calling shellShown(), so start links stay waiting unless the test reports the
    // shell itself.
    void bootWith(QList<AppLife::Load> loads = {})
    {
        m_life = std::make_unique<AppLife>(parts(std::move(loads)));
        runSync(m_life->boot());
    }

    // Reads the preview that was passed to the live page. Another page's push has no such property
    // and would give a default preview.
    QString pushedLive(int index) const
    {
        return m_pushes.at(index).properties.value("preview").value<StreamPreview>().username();
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        // Polls get a valid answer with no toasts, so a banner can come only from a test that
        // calls onLiveToast itself.
        m_fx->site().on("*", "/api/notifications.php", ScriptedReply::json({{"toasts", QJsonArray()}}));
        m_desk = std::make_unique<FakeDesktopNotifications>();
        m_notifs = std::make_unique<LiveNotificationService>(m_fx->client(), m_desk.get(), nullptr, m_clock.factory());
        // The check answers live for everybody and records the name, so a test can see both whom
        // it asked about and how often.
        m_selfLive = std::make_unique<SelfLiveState>(
            [this](QString name) -> QCoro::Task<bool> {
                m_liveChecks << name;
                co_return true;
            },
            m_clock.factory());
        m_notice = std::make_unique<UpdateNoticeState>(nullptr);
        m_dialogs = std::make_unique<CareDialogs>(nullptr);
        m_links = std::make_unique<DeepLinkSource>();
        m_navigator = std::make_unique<Navigator>(nullptr);
        // The addresses serve only to tell the pages apart: the test listens to pushRequested and
        // loads none of them.
        m_navigator->registerPage(Routes::Live, QUrl("qrc:/live.qml"));
        m_navigator->registerPage(Routes::UserProfile, QUrl("qrc:/profile.qml"));
        m_navigator->registerPage(Routes::AppUpdate, QUrl("qrc:/update.qml"));
        m_navigator->registerPage(Routes::ClipPage, QUrl("qrc:/clip.qml"));
        connect(m_navigator.get(), &Navigator::pushRequested, this,
                [this](const QUrl &page, const QVariantMap &properties) { m_pushes << Push{page, properties}; });
        m_tabs = std::make_unique<ShellTabController>(nullptr);
        m_banner = std::make_unique<ZvInAppBannerController>(m_clock.factory());
        m_session = {};
        m_beats.clear();
        m_liveChecks.clear();
        m_prefetched.clear();
        m_loadsRun.clear();
        m_pushes.clear();
        m_mounted = true;
    }
    void cleanup()
    {
        // First, because the life holds plain pointers to the others. What is not reset here is
        // replaced by the next init().
        m_life.reset();
        m_banner.reset();
        m_notifs.reset();
        m_desk.reset();
        m_selfLive.reset();
        m_fx.reset();
    }

    // One broken load must not switch off the rest of the run.
    void bootsPastAFailedLoad()
    {
        m_links->setInitialLink(QStringLiteral("zelvane:sara/live"));
        // A second start hands its link over while the boot still runs.
        m_links->deliver(QStringLiteral("zelvane:clips"));
        // The second of four loads throws. The notification service is the last one, so finding it
        // initialized below proves that the boot went on past the failure.
        bootWith({load("session"), load("theme", true), load("locale"), {"notifications", [this] { return m_notifs->init(); }}});
        m_life->shellShown();
        // The notification load is missing from this list because it was not made by load(), which
        // does the recording.
        QCOMPARE(m_loadsRun, (QStringList{"session", "theme", "locale"}));
        QCOMPARE(m_life->failedLoads(), QStringList{"theme"});
        QVERIFY(m_life->booted());
        QVERIFY(m_notifs->initialized());
        QVERIFY(bool(m_notifs->onLiveToast));
        QVERIFY(bool(m_notifs->onNotificationTap));
        QVERIFY(m_notifs->updatePolling());
        QVERIFY(m_life->heartbeatRunning());
        // The session listener ran once (signed out), then the heartbeat started: two beats for 0.
        QCOMPARE(m_beats, (QList<qint64>{0, 0}));
        // The first link opened, then the one handed over.
        QCOMPARE(m_pushes.size(), 1);
        QCOMPARE(pushedLive(0), QStringLiteral("sara"));
        // The clips link selects a tab instead of pushing a page, which is why two links gave only
        // one push.
        QCOMPARE(m_tabs->index(), 2);
        // The boot has taken the link delivered meanwhile, so it cannot be opened a second time
        // later.
        QVERIFY(m_links->takePending().isEmpty());
        // Later links too.
        m_links->deliver(QStringLiteral("zelvane:explore"));
        QCOMPARE(m_tabs->index(), 1);
    }

    // The link the app was started with opens once the shell has taken the splash's place (the splash
    // takes every page over it along), whichever of the boot and the splash ends last.
    void theStartLinkWaitsForTheShell()
    {
        m_links->setInitialLink(QStringLiteral("zelvane:sara"));
        // The boot is over here but the shell is not shown, so both links have to wait.
        bootWith();
        m_links->deliver(QStringLiteral("zelvane:clip/5")); // a second start's, meanwhile
        QVERIFY(m_pushes.isEmpty());
        QVERIFY(!m_life->linksOpen());
        m_life->shellShown();
        QCOMPARE(m_pushes.size(), 2);
        // The link the app was started with comes first, then the one delivered later.
        QCOMPARE(m_pushes.at(0).page, QUrl("qrc:/profile.qml"));
        QCOMPARE(m_pushes.at(1).page, QUrl("qrc:/clip.qml"));
        // Reporting the shell again must not open the same links again.
        m_life->shellShown();
        QCOMPARE(m_pushes.size(), 2);

        // The shell first, the boot after: the link opens as the boot ends.
        m_pushes.clear();
        // A new life over the same link source. The start link is still there for it, while clip/5
        // was taken by the first life, so one push is expected below.
        m_life = std::make_unique<AppLife>(parts());
        m_life->shellShown();
        QVERIFY(m_pushes.isEmpty());
        runSync(m_life->boot());
        QCOMPARE(m_pushes.size(), 1);
        QCOMPARE(m_pushes.at(0).properties.value("username").toString(), QStringLiteral("sara"));
    }

    void aFailingNotificationAreaIsNoFailure()
    {
        // Set before the boot, since the notification service initializes the desktop part during
        // it.
        m_desk->failInitialize = true;
        bootWith({{"notifications", [this] { return m_notifs->init(); }}, load("glass")});
        QVERIFY(m_life->booted());
        // The load is listed as failed, yet the boot completes and the heartbeat runs.
        QCOMPARE(m_life->failedLoads(), QStringList{"notifications"});
        QVERIFY(m_life->heartbeatRunning());
    }

    void followsTheSession()
    {
        bootWith();
        // Drops the signed-out beats of the boot, so the lists below hold only what the session
        // changes cause.
        m_beats.clear();
        m_session = {true, 42, QStringLiteral("  sara  ")};
        m_life->onAuthChanged();
        QVERIFY(m_notifs->polling());
        QVERIFY(m_selfLive->polling());
        // The name was set with spaces around it and is trimmed before the check.
        QCOMPARE(m_liveChecks, QStringList{"sara"});
        QCOMPARE(m_beats, QList<qint64>{42});
        // Another announcement with the same user: no second own-live check, one more beat.
        m_life->onAuthChanged();
        QCOMPARE(m_liveChecks.size(), 1);
        QCOMPARE(m_beats, (QList<qint64>{42, 42}));
        QVERIFY(m_selfLive->isLive());

        m_session = {};
        m_life->onAuthChanged();
        QVERIFY(!m_notifs->polling());
        QVERIFY(!m_selfLive->polling());
        QVERIFY(!m_selfLive->isLive());
        // Signing out beats as well, with 0, so the service hears that the user is gone.
        QCOMPARE(m_beats.last(), 0);

        // Signed in without a name: no own-live check.
        m_session = {true, 9, QStringLiteral("  ")};
        m_life->onAuthChanged();
        QVERIFY(!m_selfLive->polling());
        QVERIFY(m_notifs->polling());
    }

    void beatsAcrossTheLifecycle()
    {
        m_life = std::make_unique<AppLife>(parts());
        // Before the boot the lifecycle changes nothing.
        m_life->handleLifecycle(AppLifecycle::Resumed);
        QVERIFY(m_beats.isEmpty());
        runSync(m_life->boot());
        // Changed without an announcement: the beat at 45 seconds still carries 7, because the
        // session is read at each beat.
        m_session = {true, 7, "sara"};
        m_beats.clear();

        m_clock.advance(45s);
        QCOMPARE(m_beats, QList<qint64>{7});
        // Pausing beats once and keeps the timer's rhythm.
        m_clock.advance(20s);
        // At 65 seconds, 20 after the last regular beat. The extra beat must not move the timer,
        // so the next regular one comes 25 seconds later, at 90.
        m_life->handleLifecycle(AppLifecycle::Paused);
        QCOMPARE(m_beats.size(), 2);
        m_clock.advance(25s);
        QCOMPARE(m_beats.size(), 3);
        // Resuming beats at once, restarts the timer and the polls.
        m_notifs->stopPolling();
        m_clock.advance(10s);
        // At 100 seconds. The restarted timer is next due at 145, whereas the old rhythm would
        // have beaten at 135; the 44 seconds of silence that follow tell the two apart.
        m_life->handleLifecycle(AppLifecycle::Resumed);
        QCOMPARE(m_beats.size(), 4);
        QVERIFY(m_notifs->polling());
        QVERIFY(m_notifs->updatePolling());
        m_clock.advance(44s);
        QCOMPARE(m_beats.size(), 4);
        m_clock.advance(1s);
        QCOMPARE(m_beats.size(), 5);
        m_life->handleLifecycle(AppLifecycle::Detached);
        QCOMPARE(m_beats.size(), 6);
        // Signed out, a resume starts no live polling.
        m_session = {};
        m_notifs->stopPolling();
        m_life->handleLifecycle(AppLifecycle::Resumed);
        QVERIFY(!m_notifs->polling());
        QCOMPARE(m_beats.last(), 0);
    }

    void opensLinks()
    {
        bootWith();
        m_life->handleIncomingUri("https://zelvane.example/Mina/live");
        // The stream is fetched ahead as the link opens, and the name keeps its capital letter.
        QCOMPARE(m_prefetched, QStringList{"Mina"});
        QCOMPARE(m_pushes.size(), 1);
        const StreamPreview preview = m_pushes.at(0).properties.value("preview").value<StreamPreview>();
        QCOMPARE(preview.username(), QStringLiteral("Mina"));
        QCOMPARE(preview.title(), QStringLiteral("Live"));
        QCOMPARE(preview.category(), QStringLiteral("Live"));
        QVERIFY(preview.isLive());
        QVERIFY(preview.isZelvane());
        // The link holds only a name, so the preview has no stream id and stays at 0.
        QCOMPARE(preview.streamId(), 0);

        m_life->handleIncomingUri("https://zelvane.example/clips");
        QCOMPARE(m_tabs->index(), 2);
        // The escaped slash belongs to the name. The path has to be split before it is decoded;
        // the other way round, this would be read as two segments, "a" and "b".
        m_life->handleIncomingUri("zelvane:a%2Fb");
        QCOMPARE(m_pushes.size(), 2);
        QCOMPARE(m_pushes.at(1).page, QUrl("qrc:/profile.qml"));
        QCOMPARE(m_pushes.at(1).properties.value("username").toString(), QStringLiteral("a/b"));
        m_life->handleIncomingUri("zelvane:clip/42");
        QCOMPARE(m_pushes.size(), 3);
        QCOMPARE(m_pushes.at(2).page, QUrl("qrc:/clip.qml"));
        QCOMPARE(m_pushes.at(2).properties.value("clipId").toDouble(), 42.0);
        // The same path on another host opens nothing.
        m_life->handleIncomingUri("https://elsewhere.example/Mina/live");
        QCOMPARE(m_pushes.size(), 3);
        // Not mounted: ignored.
        m_mounted = false;
        m_life->handleIncomingUri("zelvane:Mina/live");
        QCOMPARE(m_pushes.size(), 3);
    }

    void routesTapsAndToasts()
    {
        bootWith();
        // The payload is a kind and a value around a colon; the name is trimmed before the page
        // opens.
        m_desk->tap("live:  sara ");
        QCOMPARE(m_pushes.size(), 1);
        QCOMPARE(pushedLive(0), QStringLiteral("sara"));
        m_desk->tap("update:39");
        QCOMPARE(m_pushes.at(1).page, QUrl("qrc:/update.qml"));
        // A live tap without a name and an unknown payload are both ignored, so the number of
        // pushes stays at 2.
        m_desk->tap("live:");
        m_desk->tap("other");
        QCOMPARE(m_pushes.size(), 2);

        m_notifs->onLiveToast("Sara", "on air", "sara");
        QVERIFY(m_banner->shown());
        QCOMPARE(m_banner->banner()->title(), QStringLiteral("Sara"));
        QCOMPARE(m_banner->banner()->actionLabel(), QStringLiteral("Watch live!"));
        // The label is the language's of the moment, not the one the toast came in.
        m_persian = true;
        // The banner that is already up changes its label with no new toast.
        QCOMPARE(m_banner->banner()->actionLabel(), QStringLiteral("تماشای لایو"));
        m_persian = false;
        // The action opens the live page of the name that came with the toast, as the third push.
        m_banner->tapAction();
        QCOMPARE(m_pushes.size(), 3);
        QCOMPARE(pushedLive(2), QStringLiteral("sara"));

        // Without a username there is nobody to watch, so the banner is shown with no action.
        m_notifs->onLiveToast("Zelvane", "someone", "");
        QVERIFY(m_banner->shown());
        QCOMPARE(m_banner->banner()->actionLabel(), QString());
    }

    void checksForUpdatesOnceTheSplashIsDone()
    {
        // Seen up to 36 while the changelog reaches 38, so entries 38 and 37 are still to be
        // shown.
        AppChangelog::markSeen(36);
        // The release poll told of 39 already: the check tells the desktop no second time, and keeps
        // its own record.
        Preferences::instance().setInt("zv_update_notif_code", 39);
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version", "0.7.13"}, {"version_code", 39}}}}));
        bootWith({{"notifications", [this] { return m_notifs->init(); }}});

        // Started but not awaited, because the check waits for each dialog to be closed. Running
        // it to its end here would block before the test could close them.
        auto check = m_life->checkAppUpdate();
        QTRY_COMPARE(m_dialogs->shown(), QStringLiteral("changelog"));
        QCOMPARE(m_dialogs->entries().size(), 2); // 38 and 37
        m_dialogs->close();
        // The update dialog comes only after the changelog is closed, so the two never cover each
        // other.
        QTRY_COMPARE(m_dialogs->shown(), QStringLiteral("update"));
        // Records the newest entry shown, not the 39 that is only on offer.
        QCOMPARE(AppChangelog::lastSeenCode(), 38);
        QVERIFY(m_notice->youBadge());
        QVERIFY(m_desk->shown.isEmpty());
        // The desktop stayed silent, yet the check has noted 39 in its own record, which is
        // separate from the one set above.
        QCOMPARE(Preferences::instance().getInt(PreferenceKeys::seenBroadcast.name), std::optional<qint64>(39));
        QCOMPARE(m_dialogs->release().versionCode(), 39);
        QCOMPARE(m_dialogs->release().version(), QStringLiteral("0.7.13"));
        m_dialogs->close();
        // Lets the coroutine finish before the test returns, while the objects it uses still
        // exist.
        runSync(std::move(check));
    }

    // The notice counts as given only when the desktop showed it.
    void marksTheUpdateNotifiedOnlyWhenShown()
    {
        // Everything up to 38 is seen, so no changelog comes first and the update dialog is the
        // first to open.
        AppChangelog::markSeen(38);
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 39}}}}));
        m_desk->failInitialize = true;
        bootWith({{"notifications", [this] { return m_notifs->init(); }}});
        auto check = m_life->checkAppUpdate();
        QTRY_COMPARE(m_dialogs->shown(), QStringLiteral("update"));
        // The badge inside the app does not depend on the desktop, while the record checked below
        // does.
        QVERIFY(m_notice->youBadge());
        QVERIFY(!Preferences::instance().contains(PreferenceKeys::seenBroadcast.name));
        m_dialogs->close();
        runSync(std::move(check));
    }

    void clearsBadgesWithoutAnUpdate()
    {
        AppChangelog::markSeen(38);
        // Leaves a badge from an earlier notice, so that the check has something to clear.
        m_notice->markUpdateAvailable(38);
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 38}}}}));
        bootWith();
        // Can run straight to its end here: the release is 38 and the changelog is seen up to 38,
        // so no dialog opens to wait for.
        runSync(m_life->checkAppUpdate());
        QVERIFY(!m_notice->youBadge());
        QCOMPARE(m_dialogs->shown(), QString());
    }
};

QTEST_MAIN(TestAppLife)
#include "tst_applife.moc"
