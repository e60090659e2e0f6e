/*
 * Runs LiveNotificationService against a scripted site, a fake desktop and a fake clock, and
 * checks what comes out at the in-app toast callback, the desktop notices, the read marks and the
 * stored preferences. serveToasts() sets what the next poll reads; poll() or the timer runs a
 * cycle; the outcome is then read from m_toasts, m_desk->shown and calls(). The fixture, desktop
 * and service are built anew around each test, and the service must go before the objects it was
 * given. Stored values that a test wants the service to pick up have to be written before the
 * service's own init() runs.
 */
#include "care/livenotificationalerts.h"
#include "care/livenotificationservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/storage/preferences.h"
#include "support/fakeclock.h"
#include "support/fakedesktopnotifications.h"
#include "support/servicefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Leaves out the name and message keys when they are empty, because readToast() tells a missing
// key from an empty text. The username key goes in even when empty, so toast(7, "") is a toast
// whose title reads as empty.
QJsonObject toast(qint64 id, const QString &username, const QString &name = {}, const QString &message = {})
{
    QJsonObject t{{"id", id}, {"user_username", username}};
    if (!name.isEmpty())
        t.insert("user_display_name", name);
    if (!message.isEmpty())
        t.insert("message", message);
    return t;
}

// What readToast() puts after the name when a toast brings no message of its own. The leading
// space belongs to it, since the name is joined on directly.
const QString suffix = QStringLiteral(" الان لایو است — برای تماشا بزن");
} // namespace

class TestLiveNotifications : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // The service is given a raw pointer to this desktop and uses it in later calls, so it has to
    // outlive m_service.
    std::unique_ptr<FakeDesktopNotifications> m_desk;
    std::unique_ptr<LiveNotificationService> m_service;
    // Not rebuilt between tests, so tests move it by a span and never rely on its absolute time.
    FakeClock m_clock;
    // The service asks for this value through a function, so assigning it moves the wall clock for
    // the next quiet-hours check without building a new service.
    QTime m_time{12, 0};
    // One call of onLiveToast, held as copies so that a test can look at it after the cycle has
    // ended.
    struct Seen
    {
        QString title, message, username;
    };
    QList<Seen> m_toasts;

    LiveNotificationService &service() { return *m_service; }

    // Needs m_fx and m_desk in place. The toast callback is set here, before a test can poll, so
    // that m_toasts holds the toasts of every cycle.
    void make()
    {
        m_service = std::make_unique<LiveNotificationService>(m_fx->client(), m_desk.get(), nullptr, m_clock.factory(),
                                                              [this] { return m_time; });
        m_service->onLiveToast = [this](const QString &t, const QString &m, const QString &u) { m_toasts << Seen{t, m, u}; };
    }

    // The status applies to the GET that reads the toasts; the POST that marks them read succeeds
    // whatever the status is. A later call in the same test replaces the list, which is how a test
    // stages its next cycle.
    void serveToasts(const QJsonArray &toasts, int status = 200)
    {
        m_fx->site().on("GET", "/api/notifications.php", ScriptedReply::json({{"toasts", toasts}}, status));
        m_fx->site().on("POST", "/api/notifications.php", ScriptedReply::json({{"success", true}}));
    }

    // Requests add up over the whole test, so a count here is a running total and not that of the
    // last cycle.
    QList<RecordedRequest> calls(const QString &action) const
    {
        return m_fx->callsTo("/api/notifications.php", action);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The fixture and the desktop
    // come first because make() hands both to the service; the time is set back because the
    // quiet-hours test moves it.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_desk = std::make_unique<FakeDesktopNotifications>();
        m_toasts.clear();
        m_time = QTime(12, 0);
        make();
    }
    // The service goes first, while the client and the desktop it points to still exist.
    void cleanup()
    {
        m_service.reset();
        m_desk.reset();
        m_fx.reset();
    }

    void quietHours_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("quiet");
        // The bounds are minutes since midnight: 23 * 60 = 1380 and 8 * 60 = 480. A start above
        // the end means a range over midnight, so 23:00 (1380) and 07:59 (479) are both quiet. The
        // start belongs to the range and the end does not, which makes 08:00 loud again.
        const int h23 = 23 * 60, h8 = 8 * 60;
        QTest::newRow("23:00 in 23-08") << QTime(23, 0) << h23 << h8 << true;
        QTest::newRow("07:59 in 23-08") << QTime(7, 59) << h23 << h8 << true;
        QTest::newRow("00:00 in 23-08") << QTime(0, 0) << h23 << h8 << true;
        QTest::newRow("08:00 in 23-08") << QTime(8, 0) << h23 << h8 << false;
        QTest::newRow("22:59 in 23-08") << QTime(22, 59) << h23 << h8 << false;
        // With equal ends the range could be read as empty or as the whole day; the service takes
        // the whole day.
        QTest::newRow("equal ends: all day") << QTime(15, 0) << h8 << h8 << true;
        // A range within one day, from 570 to 1020, keeps the same rule: 09:30 is quiet and 17:00
        // is not.
        QTest::newRow("09:29 in 09:30-17") << QTime(9, 29) << 9 * 60 + 30 << 17 * 60 << false;
        QTest::newRow("09:30 in 09:30-17") << QTime(9, 30) << 9 * 60 + 30 << 17 * 60 << true;
        QTest::newRow("17:00 in 09:30-17") << QTime(17, 0) << 9 * 60 + 30 << 17 * 60 << false;
    }
    void quietHours()
    {
        QFETCH(QTime, now);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, quiet);
        QCOMPARE(LiveNotificationService::isQuietAt(now, true, start, end), quiet);
        // Each row is asked again with quiet hours switched off, where no time may be quiet.
        QVERIFY(!LiveNotificationService::isQuietAt(now, false, start, end));
    }

    void namesNotices()
    {
        // A live notice's id is the toast id modulo 100000, brought to zero or above: 1234567
        // gives 34567 and -3 gives 99997, where the plain C++ remainder would stay -3. An update's
        // id is 900000 plus the code modulo 10000, so 12345 gives 902345. The two ranges cannot
        // meet, and an update never replaces a live notice.
        QCOMPARE(LiveNotificationService::liveNotificationId(42), 42);
        QCOMPARE(LiveNotificationService::liveNotificationId(1234567), 34567);
        QCOMPARE(LiveNotificationService::liveNotificationId(-3), 99997);
        QCOMPARE(LiveNotificationService::updateNotificationId(39), 900039);
        QCOMPARE(LiveNotificationService::updateNotificationId(12345), 902345);
        QCOMPARE(LiveNotificationService::livePayload(""), QStringLiteral("live:"));
        QCOMPARE(LiveNotificationService::updatePayload(39), QStringLiteral("update:39"));
    }

    void readsToasts()
    {
        // A fractional id is cut, not rounded, so 5.9 becomes 5; the spaces around both names go.
        auto t = LiveNotificationService::readToast({{"id", 5.9}, {"user_display_name", " Sara "}, {"user_username", " sara "}});
        QCOMPARE(t.id, 5);
        QCOMPARE(t.title, QStringLiteral("Sara"));
        QCOMPARE(t.username, QStringLiteral("sara"));
        // The channel's name is set apart from the Persian text around it.
        QCOMPARE(t.message, QStringLiteral("\u2068Sara\u2069") + suffix);
        t = LiveNotificationService::readToast({{"id", 6}, {"user_display_name", "  "}, {"user_username", "  "}});
        QCOMPARE(t.title, QString()); // the name key held a text, an empty one
        t = LiveNotificationService::readToast({{"id", 7}, {"message", " hi "}});
        // With no name key at all the title falls back to the app's name, unlike the blank name
        // above, which stays empty.
        QCOMPARE(t.title, QStringLiteral("Zelvane"));
        QCOMPARE(t.username, QString());
        QCOMPARE(t.message, QStringLiteral("hi"));
        // A number under a text key is not turned into text but throws, and
        // endsTheCycleOnBadReplies() relies on that to break off a cycle.
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, LiveNotificationService::readToast({{"user_username", 5}}));
        // A name that would turn the text after it around keeps to its own isolate, its controls gone.
        t = LiveNotificationService::readToast({{"id", 8}, {"user_display_name", QStringLiteral("\u202Eabc")}});
        QCOMPARE(t.title, QStringLiteral("abc"));
        QCOMPARE(t.message, QStringLiteral("\u2068abc\u2069") + suffix);
        // The banner shows the title and the service's own message as they come: without the controls.
        t = LiveNotificationService::readToast({{"id", 10},
                                                {"user_display_name", QStringLiteral("\u2066Sara\u2069\u202D")},
                                                {"user_username", QStringLiteral("sa\u202Era")},
                                                {"message", QStringLiteral("\u202Eevil\u202C live")}});
        // The controls are cut out wherever they stand, at the ends or in the middle, and the
        // visible characters around them stay, the space in "evil live" included.
        QCOMPARE(t.title, QStringLiteral("Sara"));
        QCOMPARE(t.username, QStringLiteral("sara"));
        QCOMPARE(t.message, QStringLiteral("evil live"));
        t = LiveNotificationService::readToast({{"id", 9}, {"user_username", QStringLiteral("sara\u2067")}});
        // The username stands in for a missing display name. Its U+2067 has to go before the name
        // is wrapped, or it would open a second isolate inside the first and take the closing mark
        // for itself.
        QCOMPARE(t.message, QStringLiteral("\u2068sara\u2069") + suffix);
    }

    void readsAndStoresSettings()
    {
        // These go in before init(), which is what reads them. Just the start hour is stored, so
        // the label below also shows the defaults for the rest: minute 0 and an end at 08:00.
        Preferences::instance().setBool("zv_live_notifs", false);
        Preferences::instance().setInt("zv_quiet_start_h", 22);
        Preferences::instance().setStringList("zv_live_shown_ids", {"3", "x", "9"});
        runSync(service().init());
        QVERIFY(service().initialized());
        QVERIFY(!service().enabled());
        QCOMPARE(service().quietRangeLabel(), QStringLiteral("22:00 – 08:00"));
        // The entry "x" is no number and is dropped without losing the ids around it.
        QCOMPARE(service().shownIds(), (QSet<qint64>{3, 9}));
        // A second init does nothing.
        runSync(service().init());
        QCOMPARE(m_desk->initializeCalls, 1);

        // Each part is held to its own range: hour 25 becomes 23, minute 70 becomes 59 and hour -1
        // becomes 0, while 5 stays.
        service().setQuietRange(25, 70, -1, 5);
        QCOMPARE(service().quietRangeLabel(), QStringLiteral("23:59 – 00:05"));
        // The preference holds the corrected 59, not the 70 that was passed in.
        QCOMPARE(Preferences::instance().getInt("zv_quiet_start_m"), std::optional<qint64>(59));
        service().setQuietHoursEnabled(true);
        QCOMPARE(Preferences::instance().getBool("zv_quiet_hours"), std::optional<bool>(true));
        QVERIFY(!service().polling());
    }

    // A desktop without a notification area: init fails, but the user's settings are read all the same.
    void keepsSettingsWithoutANotificationArea()
    {
        // Alerts are on when nothing is stored, so reading them as off below proves that the
        // stored value got through before init() failed.
        Preferences::instance().setBool("zv_live_notifs", false);
        Preferences::instance().setBool("zv_quiet_hours", true);
        m_desk->failInitialize = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, runSync(service().init()));
        QVERIFY(!service().initialized());
        QVERIFY(!service().enabled());
        QVERIFY(service().quietHoursEnabled());
        // Without an initialized desktop the call answers false and does not throw.
        QVERIFY(!runSync(service().showUpdateAvailable(39)));
        QVERIFY(m_desk->shown.isEmpty());
    }

    void pollsAndAnnouncesEachToastOnce()
    {
        runSync(service().init());
        // Four entries, two of them usable: the id 0 and the text "junk" are passed over without
        // ending the cycle, and the toast with an empty username still counts.
        serveToasts({toast(5, "sara", "Sara", "on air"), toast(0, "zero"), QJsonValue("junk"), toast(7, "")});
        service().startPolling();
        // startPolling() returns before its first cycle is over, so the test waits for the last
        // thing that cycle sends, one read mark per toast.
        QTRY_COMPARE(calls("mark_read").size(), 2);
        const RecordedRequest poll = calls("live_toasts").first();
        QCOMPARE(poll.header("Accept"), QByteArray("application/json"));
        QVERIFY(!poll.header("X-ZV-App").isEmpty());
        QCOMPARE(poll.header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(m_toasts.size(), 2);
        QCOMPARE(m_toasts.at(0).title, QStringLiteral("Sara"));
        QCOMPARE(m_toasts.at(0).message, QStringLiteral("on air"));
        QCOMPARE(m_toasts.at(1).title, QString());
        // One notice for the cycle; the nameless one adds no name to it.
        QCOMPARE(m_desk->shown.size(), 1);
        // The notice takes its id and payload from the first toast of the cycle.
        QCOMPARE(m_desk->shown.at(0).id, 5);
        QCOMPARE(m_desk->shown.at(0).payload, QStringLiteral("live:sara"));
        QCOMPARE(m_desk->shown.at(0).channel, QStringLiteral("zelvane_live"));
        QCOMPARE(m_desk->shown.at(0).body, QStringLiteral("on air"));
        QVERIFY(!m_desk->shown.at(0).urgent);
        QCOMPARE(calls("mark_read").at(0).json(), (QJsonObject{{"id", 5}}));
        QVERIFY(calls("mark_read").at(0).header("X-CSRF-Token").isEmpty());

        // The same toasts again: nothing new.
        runSync(service().poll());
        // Both ids are in the shown set by now, so the second read of the same list raises neither
        // a banner nor a notice.
        QCOMPARE(m_toasts.size(), 2);
        QCOMPARE(Preferences::instance().getStringList("zv_live_shown_ids"), std::optional<QStringList>({"5", "7"}));
        // The timer polls every 30 s.
        m_clock.advance(30s);
        // The third read is the timer's: startPolling() made the first and the direct poll() the
        // second.
        QTRY_COMPARE(calls("live_toasts").size(), 3);
    }

    void quietHoursKeepTheBannerOnly()
    {
        runSync(service().init());
        service().setQuietHoursEnabled(true); // 23:00 – 08:00
        // The first quiet minute, as the start belongs to the range.
        m_time = QTime(23, 0);
        serveToasts({toast(5, "sara")});
        runSync(service().poll());
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_desk->shown.isEmpty());
        // The toast is marked read although the desktop stayed silent, because the user did get
        // the banner.
        QTRY_COMPARE(calls("mark_read").size(), 1);
        // The first minute after the range. The toast needs a new id, since 5 already counts as
        // shown.
        m_time = QTime(8, 0);
        serveToasts({toast(6, "sara")});
        runSync(service().poll());
        QCOMPARE(m_desk->shown.size(), 1);
    }

    // However many toasts a cycle brings, each has its banner and the desktop one notice: the first
    // one's, naming a few of the others.
    void aCycleRaisesOneNotice()
    {
        runSync(service().init());
        QJsonArray six;
        for (int id = 1; id <= 6; ++id)
            six << toast(id, QStringLiteral("user%1").arg(id), QStringLiteral("Name %1").arg(id), QStringLiteral("on air %1").arg(id));
        serveToasts(six);
        runSync(service().poll());
        QCOMPARE(m_toasts.size(), 6);
        QCOMPARE(m_desk->shown.size(), 1);
        const DesktopNotification notice = m_desk->shown.at(0);
        QCOMPARE(notice.id, 1);
        QCOMPARE(notice.title, QStringLiteral("Name 1"));
        QCOMPARE(notice.payload, QStringLiteral("live:user1"));
        // The first toast's message, then up to three more names, each in its own isolate so that
        // mixed scripts keep their order. Names 5 and 6 are folded into the ellipsis.
        QCOMPARE(notice.body, QStringLiteral("on air 1\n+ \u2068Name 2\u2069 · \u2068Name 3\u2069 · \u2068Name 4\u2069 · …"));
        // Toasts that the notice does not name are marked read as well.
        QTRY_COMPARE(calls("mark_read").size(), 6);
        // The next cycle's one new toast: a notice of its own.
        six << toast(7, "mina", "Mina", "back");
        serveToasts(six);
        runSync(service().poll());
        QCOMPARE(m_desk->shown.size(), 2);
        QCOMPARE(m_desk->shown.at(1).body, QStringLiteral("back"));
    }

    // A notice the desktop refuses leaves the cycle's toasts unread; the next cycle goes on.
    void aRefusedNoticeLeavesItsToastsUnread()
    {
        runSync(service().init());
        // The cycle's notice bears the first toast's title, so refusing "bad" also costs "good"
        // its place on the desktop.
        m_desk->refuseTitles = {"bad"};
        serveToasts({toast(1, "bad", "bad"), toast(2, "good", "good")});
        runSync(service().poll());
        QCOMPARE(m_toasts.size(), 2);
        QVERIFY(m_desk->shown.isEmpty());
        // Toasts 1 and 2 come again but count as shown, even though their notice was refused. That
        // leaves 3 as the one new toast, with the one read mark.
        serveToasts({toast(1, "bad", "bad"), toast(2, "good", "good"), toast(3, "next", "next")});
        runSync(service().poll());
        QCOMPARE(m_desk->shown.size(), 1);
        QTRY_COMPARE(calls("mark_read").size(), 1);
        QCOMPARE(calls("mark_read").at(0).json().value("id").toInt(), 3);
        QCOMPARE(Preferences::instance().getStringList("zv_live_shown_ids"), std::optional<QStringList>({"1", "2", "3"}));
    }

    void endsTheCycleOnBadReplies()
    {
        runSync(service().init());
        // The body is a good one; the status alone makes the cycle drop it. poll() still ends
        // normally, so a failed read does not reach its caller.
        serveToasts({toast(5, "sara")}, 401);
        runSync(service().poll());
        QVERIFY(m_toasts.isEmpty());
        m_fx->site().on("GET", "/api/notifications.php", ScriptedReply::json({{"toasts", "none"}}));
        runSync(service().poll());
        // A wrongly typed key ends the cycle after the toasts before it.
        serveToasts({toast(5, "sara"), QJsonObject{{"id", 6}, {"message", 3}}, toast(7, "mina")});
        runSync(service().poll());
        // Toast 5 stands before the bad entry and is announced; 7 stands after it and is not
        // reached. The count also shows that the two earlier replies raised nothing.
        QCOMPARE(m_toasts.size(), 1);
        // The shown ids are written after the toasts have been gone through, so a cycle that
        // breaks off stores none.
        QVERIFY(!Preferences::instance().contains("zv_live_shown_ids"));
    }

    void keepsTheHighestTwoHundredIds()
    {
        runSync(service().init());
        QJsonArray many;
        for (int id = 1; id <= 250; ++id)
            many << QJsonObject{{"id", id}};
        serveToasts(many);
        m_desk->refuseAll = true; // no read marks to wait for
        runSync(service().poll());
        const QStringList stored = *Preferences::instance().getStringList("zv_live_shown_ids");
        // Of the ids 1 to 250 the lowest 50 are dropped, which leaves 51 to 250. They are ordered
        // as numbers; ordered as text, "99" would come last.
        QCOMPARE(stored.size(), 200);
        QCOMPARE(stored.first(), QStringLiteral("51"));
        QCOMPARE(stored.last(), QStringLiteral("250"));
    }

    void switchingOffStopsPolling()
    {
        runSync(service().init());
        serveToasts({});
        // Switching on starts the polling by itself, with no call to startPolling().
        service().setEnabled(true);
        QVERIFY(service().polling());
        service().setEnabled(false);
        QVERIFY(!service().polling());
        QCOMPARE(Preferences::instance().getBool("zv_live_notifs"), std::optional<bool>(false));
        service().startPolling(); // disabled: nothing starts
        QVERIFY(!service().polling());
    }

    // The live screen's switch is the service's: it follows the service and turns it on; once the
    // service has gone it reads off and turns nothing on.
    void theScreensSwitchIsTheServices()
    {
        runSync(service().init());
        serveToasts({});
        // Nothing is registered yet, and the lookup answers with null.
        QCOMPARE(LiveNotificationAlerts::forApp(), nullptr);
        LiveNotificationAlerts alerts(m_service.get());
        QVERIFY(Providers::provide<LiveAlertsSwitch>(&alerts));
        QCOMPARE(LiveNotificationAlerts::forApp(), &alerts);
        QSignalSpy changed(&alerts, &LiveAlertsSwitch::changed);
        // Changed on the service and not on the switch, to show that the switch passes the
        // service's changes on to whoever listens.
        service().setEnabled(false);
        QVERIFY(!alerts.enabled());
        QCOMPARE(changed.size(), 1);
        runSync(alerts.setEnabled(true));
        QVERIFY(alerts.enabled());
        QVERIFY(service().polling());
        QCOMPARE(Preferences::instance().getBool("zv_live_notifs"), std::optional<bool>(true));
        // The registry holds the address of a local object, so it has to be taken out before the
        // test returns.
        Providers::withdraw(&alerts);

        // The switch outlives its service here; from now on it has to answer without touching it.
        m_service.reset();
        QVERIFY(!alerts.enabled());
        runSync(alerts.setEnabled(true));
        QVERIFY(!alerts.enabled());
    }

    void announcesEachReleaseOnce()
    {
        runSync(service().init());
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 39}}}}));
        runSync(service().pollUpdate());
        QCOMPARE(m_desk->shown.size(), 1);
        QCOMPARE(m_desk->shown.at(0).id, 900039);
        QCOMPARE(m_desk->shown.at(0).payload, QStringLiteral("update:39"));
        QCOMPARE(m_desk->shown.at(0).channel, QStringLiteral("zelvane_updates"));
        QCOMPARE(m_desk->shown.at(0).title, QStringLiteral("نسخه جدید اومده"));
        QVERIFY(!m_desk->shown.at(0).urgent);
        runSync(service().pollUpdate());
        QCOMPARE(m_desk->shown.size(), 1);
        // The code is stored along with the notice, and the second poll above finds the release
        // already told.
        QCOMPARE(Preferences::instance().getInt("zv_update_notif_code"), std::optional<qint64>(39));
        // The next start's check knows it was told.
        QCOMPARE(Preferences::instance().getInt("zv_seen_broadcast"), std::optional<qint64>(39));
        // The start-up check asks of the same release: the desktop was told already.
        QVERIFY(runSync(service().showUpdateAvailable(39)));
        // Leaving out the second argument means the same as passing the build's own code. Both
        // calls answer true without a new notice: true says that the desktop has been told, now or
        // earlier.
        QVERIFY(runSync(service().showUpdateAvailable(39, 39)));
        QCOMPARE(m_desk->shown.size(), 1);
        // A new broadcast of the same build is a new notice (in the same place), and is told once.
        QVERIFY(runSync(service().showUpdateAvailable(39, 7)));
        // Broadcast 7 is lower than the 39 told before and still counts as new, so a broadcast is
        // not required to rise.
        QCOMPARE(m_desk->shown.size(), 2);
        QCOMPARE(m_desk->shown.at(1).id, 900039);
        QVERIFY(runSync(service().showUpdateAvailable(39, 7)));
        QCOMPARE(m_desk->shown.size(), 2);
        // Installed build 38, release 38: nothing.
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 38}}}}));
        runSync(service().pollUpdate());
        QCOMPARE(m_desk->shown.size(), 2);
    }

    // The start-up check and the release poll asking at the same moment: one notice.
    void aReleaseAskedOfTwiceAtOnceIsToldOnce()
    {
        runSync(service().init());
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 40}}}}));
        // The fake desktop now keeps a notice pending until release(), which holds the first
        // request open while the second one comes in.
        m_desk->hold = true;
        QCoro::Task<bool> check = service().showUpdateAvailable(40);
        // This has to finish while the notice is still held; if it waited for that notice,
        // release() below would not be reached.
        runSync(service().pollUpdate());
        m_desk->release();
        QVERIFY(runSync(std::move(check)));
        QCOMPARE(m_desk->shown.size(), 1);
        QCOMPARE(Preferences::instance().getInt("zv_update_notif_code"), std::optional<qint64>(40));
    }

    void passesTapsOn()
    {
        QStringList taps;
        service().onNotificationTap = [&](const QString &p) { taps << p; };
        // Taps arrive without init() having run. The payload is trimmed, and one made of spaces is
        // dropped.
        m_desk->tap("  live:sara ");
        m_desk->tap("   ");
        QCOMPARE(taps, QStringList{"live:sara"});
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it for the meta-object to be built.
QTEST_MAIN(TestLiveNotifications)
#include "tst_livenotifications.moc"
