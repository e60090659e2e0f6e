/*
 * Runs the creator dashboard's view model against scripted service replies and checks what it
 * shows, what it sends and which notices it raises. init() gives a test its own fixture and
 * sign-in service; model() scripts the dashboard reply, ties the model's callbacks to the test
 * object and loads it before handing it over. A test then opens a sheet, sets its fields, runs the
 * save to its end and reads the requests the fixture recorded. The clock is fixed, so the
 * schedule's defaults and its check for a passed start do not depend on the day of the run.
 */
#include "creator/ui/creatordashboardmodel.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>
#include <QVariantMap>

namespace {

// The HTTP status is separate from the "success" in the body, so a refusal has to be given both:
// success false and, as the tests here do, 400.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// Several tests change a copy by replacing exact pieces of this text, such as "id":77, or
// "follower_count":1280. A piece that no longer matches is left as it is without an error, so keep
// the spacing and values in step with those replaces.
const QByteArray liveDashboard = R"({"success":true,"dashboard":{"live":{"id":77,"title":"Night","category_name":"Music","viewer_count":12},
    "user":{"is_live":true,"stream_title":"Night","stream_description":"Chill","stream_category_id":4,"follower_count":1280},
    "wallet":{"balance":2600,"total_earned":3400,"total_paid":800},
    "goal":{"enabled":true,"title":"1k","follow_target":1000,"sub_target":50,"zelo_target":5000},
    "categories":[{"id":4,"name":"Music"},{"id":5,"name":"Art"}],
    "schedules":[{"title":"Show","starts_at":"2026-12-18T17:30:00.000Z"},{"title":"Empty","starts_at":""}]}})";

// The machine's zone offset in December, in seconds east of UTC, for the zones these tests are run
// under (ctest runs them again with TZ set); none for another zone. Written out, so that a local time
// is not checked by the same conversion that made it.
std::optional<int> decemberOffset()
{
    // An unset TZ reads as empty and is handled with UTC below.
    const QString zone = qEnvironmentVariable("TZ");
    // 3 h 30 min east: 3 * 3600 + 1800 = 12600.
    if (zone == QLatin1String("Asia/Tehran"))
        return 12600;
    // Winter time, 8 hours west: -8 * 3600 = -28800.
    if (zone == QLatin1String("America/Los_Angeles"))
        return -28800;
    // With TZ empty the machine may be in some other zone, so 0 is given only when the system zone
    // really stands at UTC on that December day.
    if (zone.isEmpty() || zone == QLatin1String("UTC"))
        return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc())) == 0
            ? std::optional(0)
            : std::nullopt;
    // Callers must handle this: startTimes_data() skips its rows, scheduleSheet() leaves out its
    // independent check.
    return std::nullopt;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row; a slot
// ending in _data supplies the rows for the slot of the same name.
class TestCreatorDashboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it is made after m_fx and dropped before it.
    std::shared_ptr<AuthService> m_auth;
    // Notices in the order raised. Tests compare the whole list, so an extra notice fails them
    // too.
    QStringList m_notices;
    // One entry for each time the model opens the go-live page, holding the arguments it passed.
    QList<QVariantMap> m_goLive;
    // A fixed moment: 2026-12-17 20:40 local time.
    const QDateTime m_now{QDate(2026, 12, 17), QTime(20, 40)};

    // May be called twice in one test: the second call scripts a new reply on the same fixture,
    // and the recorded calls add up over both models. The callbacks capture this test object, so
    // the model must not outlive it.
    std::unique_ptr<CreatorDashboardModel> model(const QByteArray &dashboard = liveDashboard)
    {
        // Scripted before load() below, which asks for it at once.
        m_fx->mobile(QStringLiteral("creator_dashboard"), jsonText(dashboard));
        CreatorDashboardModel::Dependencies deps;
        // A factory, not one shared service: the model gets a new CreatorService for each call of
        // it.
        deps.service = [this] { return std::make_unique<CreatorService>(m_fx->client(), *m_auth); };
        deps.notice = [this](const QString &text) { m_notices << text; };
        // The coroutine ends without suspending, so for the model the go-live page closes as soon
        // as it opens.
        deps.goLivePage = [this](QVariantMap arguments) -> QCoro::Task<> {
            m_goLive << arguments;
            co_return;
        };
        deps.now = [this] { return m_now; };
        auto vm = std::make_unique<CreatorDashboardModel>(deps);
        // Leaves one creator_dashboard call on record. Later checks build on that: a count of 1
        // means no reload, 2 means one reload.
        runSync(vm->load());
        return vm;
    }
    // Needs at least one recorded call of the action, as last() on an empty list is not allowed.
    // Check the count first where nothing may have been sent.
    QJsonObject lastWrite(const QString &action) const { return m_fx->mobileCalls(action).last().json(); }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because AuthService takes its client.
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_shared<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        // One test object serves the whole run, so what an earlier test collected has to be
        // cleared by hand.
        m_notices.clear();
        m_goLive.clear();
    }
    void cleanup()
    {
        // The reverse of init(): what uses the client goes before the fixture that owns it.
        m_auth.reset();
        m_fx.reset();
    }

    void startTimes_data()
    {
        QTest::addColumn<QString>("startsAt");
        QTest::addColumn<QString>("shown");
        const std::optional<int> offset = decemberOffset();
        // QSKIP in a data function skips the whole test, so the rows that do not depend on the
        // zone are not run either.
        if (!offset)
            QSKIP("a zone these rows know no offset of");
        // 17:30 UTC on the wall clock of the zone.
        const QString local = QDateTime(QDate(2026, 12, 18), QTime(17, 30), QTimeZone::utc()).addSecs(*offset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // In Tehran 17:30 UTC plus 12600 s is shown as "2026-12-18 21:00:00", in Los Angeles as
        // 09:30:00. The zero milliseconds are dropped.
        QTest::newRow("UTC, whole seconds") << "2026-12-18T17:30:00.000Z" << local;
        QTest::newRow("a space for the T") << "2026-12-18 17:30:00Z" << local;
        // Without a Z or an offset the time is taken as the user's own, so the expected text is
        // the same in every zone.
        QTest::newRow("no zone: local already") << "2026-12-18T09:05:07"
                                                << "2026-12-18 09:05:07";
        // Milliseconds other than zero are shown, with three digits.
        QTest::newRow("milliseconds kept") << "2026-12-18T09:05:07.250"
                                           << "2026-12-18 09:05:07.250";
        // Digits past the third are cut: .250123 becomes .250.
        QTest::newRow("microseconds read") << "2026-12-18T09:05:07.250123"
                                           << "2026-12-18 09:05:07.250";
        // Not the current time: the user would read a made-up start as real.
        QTest::newRow("empty") << ""
                               << "Unknown time";
        QTest::newRow("unreadable") << "tomorrow night"
                                    << "Unknown time";
        // Digits alone are not taken as a time; they end like other unreadable text.
        QTest::newRow("a number") << "1766078400"
                                  << "Unknown time";
    }
    void startTimes()
    {
        QFETCH(QString, startsAt);
        QFETCH(QString, shown);
        QCOMPARE(CreatorDashboardModel::startTimeText(startsAt), shown);
    }

    void dashboardShown()
    {
        auto vm = model();
        QVERIFY(vm->hasDashboard());
        QVERIFY(vm->isLive());
        // The count is shown as plain digits, without a thousands separator.
        QCOMPARE(vm->followerCount(), QStringLiteral("1280"));
        QCOMPARE(vm->followersLabel(), QStringLiteral("followers"));
        QCOMPARE(vm->schedules().size(), 2);
        // A schedule whose start is empty stays in the list; only its time is replaced by a text.
        QCOMPARE(vm->schedules().at(1).toMap().value("startsAt").toString(), QStringLiteral("Unknown time"));
        // Coming back from the go-live page reloads.
        runSync(vm->openGoLive());
        QCOMPARE(m_goLive.size(), 1);
        QCOMPARE(m_goLive[0].value("categoryId").toLongLong(), 4);
        // The dashboard did not report the 18+ setting, so the argument is left out and not passed
        // as false.
        QVERIFY(!m_goLive[0].contains("mature18"));
        // Polls for the second load, so the check does not depend on openGoLive() waiting for the
        // reload.
        QTRY_COMPARE(m_fx->mobileCalls(QStringLiteral("creator_dashboard")).size(), 2);
    }

    // The goal sheet: targets as typed; below zero refused before anything is sent; a refusal says so
    // and keeps the sheet as it was.
    void goalSheet_data()
    {
        QTest::addColumn<QString>("follow");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("sent"); // -1: nothing sent
        QTest::addColumn<QString>("error");
        QTest::newRow("saved") << "1200" << QByteArray(R"({"success":true})") << qint64(1200) << "";
        // Text that is no number is not an error: "abc" is sent as a target of 0 and the goal is
        // saved.
        QTest::newRow("letters count as 0") << "abc" << QByteArray(R"({"success":true})") << qint64(0) << "";
        // The reply stays empty, as the model has to stop before a request is made.
        QTest::newRow("below zero refused") << "-5" << QByteArray() << qint64(-1) << "A target cannot be below zero";
        // The sheet's error has two lines: what failed, then the service's own reason.
        QTest::newRow("service refuses") << "1200" << QByteArray(R"({"success":false,"error":"Goal too large"})") << qint64(1200)
                                         << "Goal was not saved\nGoal too large";
    }
    void goalSheet()
    {
        QFETCH(QString, follow);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, sent);
        QFETCH(QString, error);
        auto vm = model();
        // The row's reply also picks the status: a body with "true" in it goes out with 200, the
        // refusal with 400.
        if (!reply.isEmpty())
            m_fx->mobile(QStringLiteral("creator_goal_update"), jsonText(reply, reply.contains("true") ? 200 : 400));
        // Opening the sheet copies the loaded goal into its fields, here follow_target 1000;
        // values set before this would be overwritten.
        vm->openGoal();
        QCOMPARE(vm->property("followField").toString(), QStringLiteral("1000"));
        vm->setProperty("followField", follow);
        // The spaces tell two things apart: the request must carry the trimmed "2k", while after a
        // refusal the field must still hold what was typed.
        vm->setProperty("goalTitleField", QStringLiteral("  2k  "));
        runSync(vm->saveGoal());
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_goal_update")).size(), sent < 0 ? 0 : 1);
        if (sent >= 0) {
            QCOMPARE(lastWrite(QStringLiteral("creator_goal_update")).value("follow_target").toInteger(), sent);
            QCOMPARE(lastWrite(QStringLiteral("creator_goal_update")).value("title").toString(), QStringLiteral("2k"));
        }
        QCOMPARE(vm->sheetError(), error);
        // An empty sheet name means that no sheet is open. A save closes the sheet, raises the
        // notice and loads the dashboard again.
        if (error.isEmpty()) {
            QCOMPARE(vm->sheet(), QString());
            QCOMPARE(m_notices, QStringList{QStringLiteral("Goal saved")});
            QTRY_COMPARE(m_fx->mobileCalls(QStringLiteral("creator_dashboard")).size(), 2);
        } else {
            QCOMPARE(vm->sheet(), QStringLiteral("goal"));
            QCOMPARE(vm->property("followField").toString(), follow);
            QCOMPARE(vm->property("goalTitleField").toString(), QStringLiteral("  2k  "));
            // Busy has to be cleared on failure too, or the user could not try again.
            QVERIFY(!vm->busy());
            // Still the one load from model(): a failed save does not reload.
            QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_dashboard")).size(), 1);
        }
    }

    // The mobile action is unknown to the service, so the goal is saved step by step over the
    // older site, and the sheet has to say which steps went through.
    void olderGoalPartlySaved()
    {
        auto vm = model();
        m_fx->mobile(QStringLiteral("creator_goal_update"), jsonText(R"({"success":false,"error":"unknown_action"})", 400));
        // The older site's POSTs need a CSRF token, which is read out of this page's script.
        m_fx->site().on("GET", "/browse", ScriptedReply::text("<script>window.app = { csrfToken: \"s9\" };</script>", 200, "text/html"));
        // Captured by reference in the handler below, so it has to live until saveGoal() has
        // finished.
        int step = 0;
        m_fx->site().on("POST", QStringLiteral("/api/user.php"), [&](const RecordedRequest &) {
            // The steps go settings, follower target, then subscriber target. Refusing the third
            // leaves two saved, which the sheet names "Goal" and "Follower target".
            return ++step == 3 ? jsonText(R"({"success":false,"error":"Invalid target"})", 400) : jsonText(R"({"success":true})");
        });
        vm->openGoal();
        runSync(vm->saveGoal());
        QCOMPARE(vm->sheetError(),
                 QStringLiteral("Only part of the goal was saved: Goal, Follower target\nInvalid target"));
        QCOMPARE(vm->sheet(), QStringLiteral("goal"));
    }

    // The 18+ switch starts from the stream's own setting; untouched and unknown, it is not sent.
    void setupSheet_data()
    {
        QTest::addColumn<QByteArray>("mature"); // the dashboard's user.stream_mature_18, empty: absent
        QTest::addColumn<int>("touch"); // -1: untouched, else the value set
        QTest::addColumn<QString>("sent"); // "absent", "true" or "false"
        // Unknown must stay unknown: sending false here would change a setting the user was never
        // shown.
        QTest::newRow("unknown, untouched") << QByteArray() << -1 << "absent";
        QTest::newRow("unknown, switched on") << QByteArray() << 1 << "true";
        // A setting the dashboard reported is sent back as it was, even if the user did not touch
        // it.
        QTest::newRow("on, untouched: stays on") << QByteArray("true") << -1 << "true";
        QTest::newRow("on, switched off") << QByteArray("true") << 0 << "false";
    }
    void setupSheet()
    {
        QFETCH(QByteArray, mature);
        QFETCH(int, touch);
        QFETCH(QString, sent);
        QByteArray dashboard = liveDashboard;
        // Adds the field after follower_count, with the row's bytes put in as a bare JSON value.
        if (!mature.isEmpty())
            dashboard.replace("\"follower_count\":1280", "\"follower_count\":1280,\"stream_mature_18\":" + mature);
        auto vm = model(dashboard);
        m_fx->mobile(QStringLiteral("creator_save_settings"), jsonText(R"({"success":true})"));
        vm->openSetup();
        // An unknown setting looks switched off in the sheet, though it is not sent as false.
        QCOMPARE(vm->setupMature18(), mature == "true");
        QCOMPARE(vm->setupCategoryId(), 4);
        // Only a call of the setter makes an unknown setting known, so the untouched rows must not
        // call it, not even with the value already shown.
        if (touch >= 0)
            vm->setSetupMature18(touch == 1);
        vm->setSetupCategoryId(5);
        vm->setProperty("setupTitle", QStringLiteral(" New title "));
        runSync(vm->saveSetup());
        const QJsonObject body = lastWrite(QStringLiteral("creator_save_settings"));
        // A missing field would read as false through toBool(), so contains() is asked first to
        // keep "absent" and "false" apart.
        QCOMPARE(body.contains("mature_18") ? (body.value("mature_18").toBool() ? "true" : "false") : "absent", sent);
        QCOMPARE(body.value("category_id").toInteger(), 5);
        QCOMPARE(body.value("title").toString(), QStringLiteral("New title"));
        QCOMPARE(m_notices, QStringList{QStringLiteral("Stream setup saved")});
    }

    // A refused setup leaves the sheet open with the user's text, and the reason goes to the sheet
    // and not to a notice.
    void setupRefusedKeepsValues()
    {
        auto vm = model();
        m_fx->mobile(QStringLiteral("creator_save_settings"), jsonText(R"({"success":false,"error":"Title too long"})", 400));
        vm->openSetup();
        vm->setProperty("setupTitle", QStringLiteral("Changed"));
        runSync(vm->saveSetup());
        QCOMPARE(vm->sheet(), QStringLiteral("setup"));
        QCOMPARE(vm->sheetError(), QStringLiteral("Stream setup was not saved\nTitle too long"));
        QCOMPARE(vm->property("setupTitle").toString(), QStringLiteral("Changed"));
        QVERIFY(m_notices.isEmpty());
    }

    // Tomorrow at an hour from now by default; a start that has passed is refused before sending.
    void scheduleSheet_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("sent");
        // An invalid date marks the row that keeps the sheet's defaults; its hour and minute are
        // not used.
        QTest::newRow("the default: tomorrow, an hour on") << QDate() << -1 << -1 << true;
        QTest::newRow("today, later") << QDate(2026, 12, 17) << 22 << 0 << true;
        // One minute before the fixed clock of 20:40.
        QTest::newRow("today, earlier") << QDate(2026, 12, 17) << 20 << 39 << false;
        // The start must lie after the clock: the very same minute is refused as well.
        QTest::newRow("today, now") << QDate(2026, 12, 17) << 20 << 40 << false;
    }
    void scheduleSheet()
    {
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, sent);
        auto vm = model();
        m_fx->mobile(QStringLiteral("creator_schedule_create"), jsonText(R"({"success":true})"));
        vm->openSchedule();
        // From 2026-12-17 20:40 the default is a day and an hour on: 2026-12-18 21:40.
        QCOMPARE(vm->scheduleDate(), QDate(2026, 12, 18));
        QCOMPARE(vm->scheduleTimeText(), QStringLiteral("21:40"));
        // The days on offer run from today to the same date a year later.
        QCOMPARE(vm->earliestDay(), QStringLiteral("2026-12-17"));
        QCOMPARE(vm->latestDay(), QStringLiteral("2027-12-17"));
        if (day.isValid()) {
            vm->pickDate(day.year(), day.month(), day.day());
            vm->pickTime(hour, minute);
        }
        runSync(vm->saveSchedule());
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_schedule_create")).size(), sent ? 1 : 0);
        if (sent) {
            const QDateTime start(day.isValid() ? day : QDate(2026, 12, 18), day.isValid() ? QTime(hour, minute) : QTime(21, 40));
            // Expected and sent text may come from the same conversion here, so the check below
            // works the time out by itself.
            QCOMPARE(lastWrite(QStringLiteral("creator_schedule_create")).value("starts_at").toString(), CreatorService::startsAtText(start));
            // The picked wall-clock time, less the zone's offset, as UTC.
            if (const std::optional<int> offset = decemberOffset()) {
                // The wall-clock time is labelled UTC so that the subtraction is plain arithmetic.
                // 22:00 on the 17th gives 18:30Z for Tehran and 06:00Z on the 18th for Los
                // Angeles.
                const QDateTime wall(start.date(), start.time(), QTimeZone::utc());
                QCOMPARE(lastWrite(QStringLiteral("creator_schedule_create")).value("starts_at").toString(),
                         wall.addSecs(-*offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
            }
            QCOMPARE(m_notices, QStringList{QStringLiteral("Live scheduled")});
            QCOMPARE(vm->sheet(), QString());
        } else {
            QCOMPARE(vm->sheetError(), QStringLiteral("That time has passed: pick a later one"));
            QCOMPARE(vm->sheet(), QStringLiteral("schedule"));
            // The refused pick stays in the sheet, so the user can correct it.
            QCOMPARE(vm->scheduleHour(), hour);
        }
    }

    void scheduleWithoutTitle()
    {
        QByteArray dashboard = liveDashboard;
        // Both titles have to go, as a blank stream title falls back to the live's. The quote
        // before title keeps the first replace from touching stream_title.
        dashboard.replace("\"title\":\"Night\"", "\"title\":\"\"").replace("\"stream_title\":\"Night\"", "\"stream_title\":\"\"");
        auto vm = model(dashboard);
        QCOMPARE(vm->title(), QString());
        m_fx->mobile(QStringLiteral("creator_schedule_create"), jsonText(R"({"success":false,"error":"Start time is in the past"})", 400));
        vm->openSchedule();
        runSync(vm->saveSchedule());
        // A schedule is not sent with an empty title; a default one takes its place.
        QCOMPARE(lastWrite(QStringLiteral("creator_schedule_create")).value("title").toString(), QStringLiteral("Zelvane stream"));
        // The start passed the model's own check, yet the service may still refuse it, and its
        // reason is then shown under the sheet's heading.
        QCOMPARE(vm->sheetError(), QStringLiteral("Live was not scheduled\nStart time is in the past"));
        QCOMPARE(vm->scheduleDateText(), QStringLiteral("2026-12-18"));
    }

    void endLiveAndClip()
    {
        auto vm = model();
        m_fx->mobile(QStringLiteral("creator_end_live"), ScriptedReply::recorded(QStringLiteral("mobile"), QStringLiteral("creator_end_live-not-live")));
        runSync(vm->endLive());
        // End live has no sheet of its own, so the refusal is shown as a notice.
        QCOMPARE(m_notices, QStringList{QStringLiteral("Live did not end: Stream is not live")});
        m_fx->site().on("GET", "/browse", ScriptedReply::text("<script>window.app = { csrfToken: \"s9\" };</script>", 200, "text/html"));
        m_fx->site().on("POST", QStringLiteral("/api/clips.php"), jsonText(R"({"success":true,"clip_id":57})"));
        runSync(vm->createClip());
        QCOMPARE(m_notices.last(), QStringLiteral("Clip queued #57"));
        // Clips are posted as a form, not as JSON, so the body is read as a query. The title is
        // the stream's with " clip" added.
        QCOMPARE(QUrlQuery(QString::fromUtf8(m_fx->callsTo(QStringLiteral("/api/clips.php"), QStringLiteral("create")).last().body))
                     .queryItemValue(QStringLiteral("title")),
                 QStringLiteral("Night clip"));

        // Live without a stream id: End live sends 0 and the dashboard reads again; no clip is asked for.
        QByteArray noStream = liveDashboard;
        noStream.replace("\"id\":77,", "");
        auto idle = model(noStream);
        // Cleared so that the comparison below sees the second model's notices alone.
        m_notices.clear();
        m_fx->mobile(QStringLiteral("creator_end_live"), ScriptedReply::recorded(QStringLiteral("mobile"), QStringLiteral("creator_end_live")));
        // Both models have loaded by now, so the reload is checked against this count and not a
        // fixed number.
        const qsizetype loads = m_fx->mobileCalls(QStringLiteral("creator_dashboard")).size();
        runSync(idle->endLive());
        runSync(idle->createClip());
        // A single notice also shows that createClip() said nothing.
        QCOMPARE(m_notices, QStringList{S::liveEnded()});
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_end_live")).size(), 2);
        const QJsonValue sent = m_fx->mobileCalls(QStringLiteral("creator_end_live")).last().json().value("stream_id");
        // toInteger() gives 0 for a missing or null field as well, so the type is checked first.
        QVERIFY(sent.isDouble());
        QCOMPARE(sent.toInteger(), 0);
        QTRY_VERIFY(m_fx->mobileCalls(QStringLiteral("creator_dashboard")).size() > loads);
        // Still the one clip the first model asked for.
        QCOMPARE(m_fx->callsTo(QStringLiteral("/api/clips.php"), QStringLiteral("create")).size(), 1);
    }
};

// Q_OBJECT is used in a source file, so the moc output has to be included here, after the class.
QTEST_MAIN(TestCreatorDashboard)
#include "tst_creatordashboard.moc"
