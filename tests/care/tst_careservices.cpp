/*
 * Drives the care services against scripted answers and the shared preferences. Each test gets a
 * new ServiceFixture, scripts what an action of the mobile API replies, runs the service call to
 * its end with runSync, then checks the result, the recorded requests or the stored values. A
 * reply has to be scripted before the call that needs it, and a later script for the same action
 * takes the place of the earlier one. The update service also needs loadLocal() and a release
 * before it can compare builds.
 */
#include "appversion.h"
#include "care/appchangelog.h"
#include "care/apppresenceservice.h"
#include "care/appreleaseinfo.h"
#include "care/appupdateservice.h"
#include "care/updatenoticestate.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "session/authservice.h"
#include "support/servicefixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

Preferences &prefs()
{
    return Preferences::instance();
}
} // namespace

// The update service, the release record, the badges, the changelog and the presence heartbeat.
class TestCareServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        // The override is static and would carry over into the next test, so it is cleared both
        // before and after each one.
        PackageInfo::overrideForTesting(std::nullopt);
    }
    void cleanup()
    {
        PackageInfo::overrideForTesting(std::nullopt);
        m_fx.reset();
    }

    void readsReleases()
    {
        const AppReleaseInfo bare = AppReleaseInfo::fromJson(object("{\"version\": \"  0.7.13 \", \"version_code\": 39}"));
        QCOMPARE(bare.version(), QStringLiteral("0.7.13"));
        QCOMPARE(bare.versionCode(), 39);
        QCOMPARE(bare.message(), QString());
        QCOMPARE(bare.force(), false);
        QVERIFY(!bare.broadcastId());
        QVERIFY(bare.urls().isEmpty());
        QCOMPARE(bare.url(), m_fx->siteUrl());

        // An empty object is a valid release: its code falls back to 1 and its version to 0.0.0.
        QCOMPARE(AppReleaseInfo::fromJson({}).versionCode(), 1);
        QCOMPARE(AppReleaseInfo::fromJson({}).version(), QStringLiteral("0.0.0"));
        // A fractional code is cut, so 38.9 becomes 38.
        QCOMPARE(AppReleaseInfo::fromJson(object("{\"version_code\": 38.9}")).versionCode(), 38);
        // Only a JSON true forces an update. The text "true" reads as false and does not raise,
        // unlike the wrongly typed fields in the next test.
        QCOMPARE(AppReleaseInfo::fromJson(object("{\"force\": \"true\"}")).force(), false);
        QCOMPARE(AppReleaseInfo::fromJson(object("{\"force\": true}")).force(), true);

        // Blank entries go; the platform's own entry wins over `url`, and only its own.
        const AppReleaseInfo withUrls = AppReleaseInfo::fromJson(object(
            "{\"url\": \"https://x.example/page\", \"urls\": {\"macos\": \"  \", \"windows\": \"https://x.example/w.exe\", \" linux \": \"https://x.example/l.tar.gz\"}}"));
        // The blank macos entry is dropped and the key " linux " is trimmed, which leaves windows
        // and linux.
        QCOMPARE(withUrls.urls().size(), 2);
        QCOMPARE(withUrls.urlForPlatform(), QStringLiteral("https://x.example/l.tar.gz"));
        const AppReleaseInfo noLinux = AppReleaseInfo::fromJson(
            object("{\"url\": \"https://x.example/page\", \"urls\": {\"android\": \"https://x.example/a.apk\"}}"));
        QCOMPARE(noLinux.urlForPlatform(), QStringLiteral("https://x.example/page"));
    }

    // Each row holds a single field of the wrong type. Missing fields are accepted, so the
    // exception can only come from that field.
    void refusesWronglyTypedReleases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number version") << QByteArray("{\"version\": 7}");
        QTest::newRow("text code") << QByteArray("{\"version_code\": \"39\"}");
        QTest::newRow("number message") << QByteArray("{\"message\": 1}");
        QTest::newRow("number url") << QByteArray("{\"url\": 1}");
        QTest::newRow("number title") << QByteArray("{\"title\": 1}");
        QTest::newRow("text min code") << QByteArray("{\"min_version_code\": \"1\"}");
        QTest::newRow("text broadcast") << QByteArray("{\"broadcast_id\": \"7\"}");
    }
    void refusesWronglyTypedReleases()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, AppReleaseInfo::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void fetchesTheLatestRelease()
    {
        AppUpdateService service(m_fx->client());
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", 39}}}}));
        QCOMPARE(runSync(service.fetchLatest())->versionCode(), 39);
        QCOMPARE(m_fx->mobileCalls("version").size(), 1);
        // No release object: none, and the one held stays.
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", "none"}}));
        // The answer succeeds but its release is text, so the call returns nothing. The service
        // still holds build 39 from the fetch before.
        QVERIFY(!runSync(service.fetchLatest()));
        QCOMPARE(service.release()->versionCode(), 39);
        m_fx->mobile("version", ScriptedReply::json({{"success", false}}));
        QVERIFY(!runSync(service.fetchLatest()));
        // Here the release is an object, but its code is text. That raises a TypeError instead of
        // counting as no release.
        m_fx->mobile("version", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version_code", "x"}}}}));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service.fetchLatest()));
    }

    void comparesBuilds_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("releaseCode");
        QTest::addColumn<bool>("hasUpdate");
        QTest::newRow("same build") << "38" << 38 << false;
        QTest::newRow("older build") << "37" << 38 << true;
        QTest::newRow("newer build") << "40" << 38 << false;
        // An installed build that is not a whole number ranks below even release code 1, so an
        // update is offered. The next row shows that the text is not trimmed before it is parsed:
        // " 38" is behind 38.
        QTest::newRow("not a number") << "beta" << 1 << true;
        QTest::newRow("blank around: not a number") << " 38" << 38 << true;
    }
    void comparesBuilds()
    {
        QFETCH(QString, installed);
        QFETCH(int, releaseCode);
        QFETCH(bool, hasUpdate);
        // The override has to be in place before loadLocal() reads the installed build.
        PackageInfo::overrideForTesting(PackageInfo{ZELVANE_VERSION, installed});
        AppUpdateService service(m_fx->client());
        QVERIFY(!service.hasUpdate()); // nothing read yet
        service.loadLocal();
        QVERIFY(!service.hasUpdate()); // no release yet
        service.setReleaseForTesting(AppReleaseInfo::fromJson({{"version_code", releaseCode}}));
        QCOMPARE(service.hasUpdate(), hasUpdate);
    }

    void notifiesOncePerBroadcast_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QJsonObject>("release");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("new code") << 38 << QJsonObject{{"version_code", 39}} << true << 39;
        QTest::newRow("code told") << 39 << QJsonObject{{"version_code", 39}} << false << 39;
        // A broadcast id, when there is one, is compared and stored in place of the version code.
        // Here 7 is not above the stored 39, so there is no notice, yet markNotified() still
        // writes 7 and the stored number goes down.
        QTest::newRow("old broadcast id") << 39 << QJsonObject{{"version_code", 39}, {"broadcast_id", 7}} << false << 7;
        QTest::newRow("new broadcast id") << 39 << QJsonObject{{"version_code", 39}, {"broadcast_id", 40}} << true << 40;
        // Code 38 is above the stored 0, but the installed build is 38 too. Without an update
        // there is no notice, though 38 is stored all the same.
        QTest::newRow("no update") << 0 << QJsonObject{{"version_code", 38}} << false << 38;
    }
    void notifiesOncePerBroadcast()
    {
        QFETCH(int, stored);
        QFETCH(QJsonObject, release);
        QFETCH(bool, notify);
        QFETCH(int, storedAfter);
        // A row with 0 writes nothing, so it runs with the preference unset, as on a first start.
        if (stored)
            prefs().setInt(PreferenceKeys::seenBroadcast.name, stored);
        AppUpdateService service(m_fx->client());
        service.loadLocal(); // build 38
        service.setReleaseForTesting(AppReleaseInfo::fromJson(release));
        QCOMPARE(service.shouldNotify(), notify);
        service.markNotified();
        QCOMPARE(prefs().getInt(PreferenceKeys::seenBroadcast.name), std::optional<qint64>(storedAfter));
    }

    void publishes()
    {
        AppUpdateService service(m_fx->client());
        AuthService auth(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_fx->mobile("app_update_publish", ScriptedReply::json({{"success", true}, {"release", QJsonObject{{"version", "0.8.0"}}}}));
        const auto published = runSync(service.publishAsAdmin({true, "m", "t", "https://u.example", "0.8.0", 40}, auth.tokenSource()));
        QCOMPARE(published->version(), QStringLiteral("0.8.0"));
        const RecordedRequest sent = m_fx->mobileCalls("app_update_publish").last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("X-CSRF-Token"), QByteArray("t1"));
        const QJsonObject body = sent.json();
        // The exact count makes the test fail when a field is added to the body or dropped from
        // it, even one not checked by name here.
        QCOMPARE(body.keys().size(), 9);
        QCOMPARE(body.value("version_code").toInt(), 40);
        // The caller gave no minimum code, so 1 is sent. The token travels twice, in the header
        // and in the body.
        QCOMPARE(body.value("min_version_code").toInt(), 1);
        QCOMPARE(body.value("zelvane_csrf").toString(), QStringLiteral("t1"));
        QCOMPARE(body.value("force").toBool(), true);

        m_fx->mobile("app_update_publish", ScriptedReply::json({{"success", false}}, 403));
        try {
            runSync(service.publishAsAdmin({}, auth.tokenSource()));
            QFAIL("a refusal must raise");
        } catch (const ApiException &e) {
            // The refusal carries no error text, so the service supplies its own message.
            QCOMPARE(e.error(), QStringLiteral("Publish failed"));
        }
        // One call for the first publish and one for this refusal: a 403 that does not speak of
        // the token is not tried again.
        QCOMPARE(m_fx->mobileCalls("app_update_publish").size(), 2);
        // A stale token is worth one more try with a fresh one, and only one.
        m_fx->mobile("app_update_publish", ScriptedReply::json({{"success", false}, {"error", "Invalid security token"}}, 403));
        try {
            runSync(service.publishAsAdmin({}, auth.tokenSource()));
            QFAIL("a refusal must raise");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), QStringLiteral("Invalid security token"));
        }
        const QList<RecordedRequest> publishes = m_fx->mobileCalls("app_update_publish");
        // 1 + 1 + 2 = 4, since the last publish was sent twice. The retry is at index 3 and
        // carries t4, so it did not reuse the t1 of the first publish.
        QCOMPARE(publishes.size(), 4);
        QCOMPARE(publishes.at(3).header("X-CSRF-Token"), QByteArray("t4"));
    }

    void listsPendingNotes_data()
    {
        QTest::addColumn<int>("seen");
        QTest::addColumn<int>("build");
        QTest::addColumn<QList<int>>("codes");
        // The empty list is not compared for this row; the test body checks it apart, because
        // every entry is expected.
        QTest::newRow("first start of 38") << 0 << 38 << QList<int>{};
        // Pending means above the seen code and up to the installed build: 34 < code <= 38 gives
        // 38, 37, 36, 35.
        QTest::newRow("seen 34, build 38") << 34 << 38 << QList<int>{38, 37, 36, 35};
        QTest::newRow("seen 38, build 38") << 38 << 38 << QList<int>{};
        QTest::newRow("build 0") << 0 << 0 << QList<int>{};
        QTest::newRow("seen 30, build 33: no entries for 32, 33") << 30 << 33 << QList<int>{31};
    }
    void listsPendingNotes()
    {
        QFETCH(int, seen);
        QFETCH(int, build);
        QFETCH(QList<int>, codes);
        // With 0 nothing is marked, which leaves the state of an app that has never shown its
        // notes.
        if (seen)
            AppChangelog::markSeen(seen);
        QList<int> got;
        for (const ChangelogEntry &e : AppChangelog::pendingForLocalBuild(build))
            got << e.code;
        if (seen == 0 && build == 38) {
            // Nothing seen yet: every entry, newest first.
            QCOMPARE(got.size(), 25);
            // Read from the back the codes must rise, so from the front they fall, newest first.
            QVERIFY(std::is_sorted(got.crbegin(), got.crend()));
            return;
        }
        QCOMPARE(got, codes);
    }

    void keepsTheBuiltInNotes()
    {
        const QList<ChangelogEntry> &all = AppChangelog::entries();
        // The count and the first entry tie the list to the build. Raising the version or build
        // number needs a new entry at the top, and this count and the one in listsPendingNotes
        // must grow with it.
        QCOMPARE(all.size(), 25);
        QCOMPARE(all.first().version, QStringLiteral(ZELVANE_VERSION));
        QCOMPARE(all.first().code, ZELVANE_BUILD_NUMBER);
        for (const int missing : {13, 32, 33})
            QVERIFY(std::none_of(all.cbegin(), all.cend(), [=](const ChangelogEntry &e) { return e.code == missing; }));
        const auto find = [&](int code) { return *std::find_if(all.cbegin(), all.cend(), [=](const auto &e) { return e.code == code; }); };
        QCOMPARE(find(26).items, find(27).items);
        QCOMPARE(find(27).items.size(), 6);
    }

    void setsAndClearsBadges()
    {
        UpdateNoticeState state(nullptr);
        QSignalSpy changes(&state, &UpdateNoticeState::changed);
        state.load();
        QVERIFY(!state.youBadge());

        // Stored code 39 but no badge on: the dot turns on.
        prefs().setInt(PreferenceKeys::updateBadgeCode.name, 39);
        state.markUpdateAvailable(39);
        QVERIFY(state.youBadge());
        QVERIFY(!state.settingsBadge());
        QCOMPARE(prefs().getBool(PreferenceKeys::updateYouBadge.name), std::optional<bool>(true));

        // The same code with the dot on: only a notice.
        changes.clear();
        state.markUpdateAvailable(39);
        QVERIFY(state.youBadge());
        QCOMPARE(changes.count(), 1);

        // A stored settings badge from an earlier run, cleared by a newer code.
        prefs().setBool(PreferenceKeys::updateSettingsBadge.name, true);
        state.load();
        QVERIFY(state.settingsBadge());
        state.markUpdateAvailable(40);
        QVERIFY(!state.settingsBadge());

        changes.clear();
        // The badge is already off, so clearing it again must not signal a change.
        state.clearSettingsBadge();
        QCOMPARE(changes.count(), 0);

        state.clearAll();
        QVERIFY(!state.youBadge());
        // The code is removed from the preferences, while the dot stays stored as false. A test
        // for mere presence would treat the two differently.
        QVERIFY(!prefs().contains(PreferenceKeys::updateBadgeCode.name));
        QCOMPARE(prefs().getBool(PreferenceKeys::updateYouBadge.name), std::optional<bool>(false));
    }

    void beatsWithTheDeviceId()
    {
        m_fx->mobile("app_heartbeat", ScriptedReply::json({{"success", true}}));
        AppPresenceService presence(m_fx->client());
        // A stored id of blanks counts as none. The first beat makes a new one of 24 hex digits,
        // and the second must send the same, so the id has to be kept between calls.
        prefs().setString(PreferenceKeys::deviceId.name, "   ");
        // User id 0 stands for nobody signed in and is sent as null, not as 0.
        runSync(presence.heartbeat(0));
        runSync(presence.heartbeat(7));
        const auto beats = m_fx->mobileCalls("app_heartbeat");
        QCOMPARE(beats.size(), 2);
        const QJsonObject first = beats.at(0).json();
        const QJsonObject second = beats.at(1).json();
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(first.value("device_id").toString()).hasMatch());
        QCOMPARE(second.value("device_id"), first.value("device_id"));
        QVERIFY(first.value("user_id").isNull());
        QCOMPARE(second.value("user_id").toInt(), 7);
        QCOMPARE(first.value("app_version").toString(), QStringLiteral(ZELVANE_VERSION));
        QCOMPARE(first.value("platform").toString(), QStringLiteral("linux"));
        QCOMPARE(beats.at(0).method, QByteArray("POST"));
        QVERIFY(beats.at(0).header("X-CSRF-Token").isEmpty());

        // A failing service costs nothing.
        m_fx->mobile("app_heartbeat", ScriptedReply::json({{"error", "down"}}, 503));
        // The check is that this returns: runSync would raise an exception from the heartbeat and
        // fail the test.
        runSync(presence.heartbeat(7));
    }

    void readsStats()
    {
        AppPresenceService presence(m_fx->client());
        m_fx->mobile("app_stats", ScriptedReply::json({{"success", true}, {"stats", QJsonObject{{"online_now", 5.7}, {"other", 3}, {"latest_release", QJsonObject{{"version", " 0.7.13 "}}}}}}));
        const AppPresenceStats stats = runSync(presence.fetchStats());
        // The count is cut, not rounded, so 5.7 reads as 5.
        QCOMPARE(stats.onlineNow, 5);
        QCOMPARE(stats.other, 3);
        QCOMPARE(stats.latestVersion, std::optional<QString>("0.7.13"));
        m_fx->mobile("app_stats", ScriptedReply::json({{"success", false}}));
        // A reply without success raises even though its HTTP status is not an error, and the
        // message is the service's own because the reply has none.
        try {
            runSync(presence.fetchStats());
            QFAIL("must raise");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), QStringLiteral("Could not load stats"));
        }
    }
};

QTEST_MAIN(TestCareServices)
#include "tst_careservices.moc"
