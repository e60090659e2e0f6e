/*
 * Checks the creator service at the level of requests and replies: how a dashboard is read, what
 * the writes send, and how failures are reported. Most of it turns on two roads: the mobile
 * actions come first, and when the service answers that an action is unknown, some calls go over
 * the older partner, streams and user endpoints instead. init() sets up a fixture, a sign-in
 * service and a site page that hands out CSRF tokens; the tests then script replies, run a call to
 * its end and inspect the recorded requests. readOf() and failureOf() turn results and exceptions
 * into text, so that one comparison covers either outcome.
 */
#include "creator/creatorservice.h"
#include "core/json/jsonreader.h"
#include "core/net/apiexception.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

// Lets std::optional<bool> be a column of test data. The macro must stand outside the unnamed
// namespace and before the column is used.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

const QString mobilePath = QStringLiteral("/api/mobile.php");
// The older road: partner and streams are read with GET for the dashboard, while streams and user
// take the saves with POST.
const QString partnerPath = QStringLiteral("/api/partner.php");
const QString streamsPath = QStringLiteral("/api/streams.php");
const QString userPath = QStringLiteral("/api/user.php");

// Text that is not valid JSON, or not an object, gives an empty object and no error.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Status 200 with "success":false is a possible refusal too, so the status says nothing about the
// body.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// The record as one line, every field in order.
QString line(const CreatorDashboard &d)
{
    // Written as title@start; a schedule without a start ends in a bare "@".
    QStringList schedules;
    for (const CreatorSchedule &s : d.schedules)
        schedules << s.title + QLatin1Char('@') + s.startsAt;
    // Written as id=name, so a category without an id shows as 0=Art.
    QStringList categories;
    for (const CreatorCategory &c : d.categories)
        categories << QString::number(c.id) + QLatin1Char('=') + c.name;
    // arg() fills the lowest marker still left, so the calls below must follow the order %1 to
    // %20. A value that itself held such a marker would be filled by a later call. Flags come out
    // as 1 or 0, unset optional values as "none".
    return QStringLiteral("stream %1 live %2 title '%3' desc '%4' cat %5 '%6' viewers %7 followers %8 subs %9 "
                          "wallet %10/%11/%12 goal %13 '%14' %15/%16/%17 cats [%18] schedules [%19] 18+ %20")
        .arg(d.streamId)
        .arg(d.isLive)
        .arg(d.title, d.description, d.categoryId ? QString::number(*d.categoryId) : QStringLiteral("none"), d.categoryName)
        .arg(d.viewerCount)
        .arg(d.followerCount)
        .arg(d.subscribers)
        .arg(d.balance)
        .arg(d.totalEarned)
        .arg(d.totalPaid)
        .arg(d.goalEnabled)
        .arg(d.goalTitle)
        .arg(d.followTarget)
        .arg(d.subTarget)
        .arg(d.zeloTarget)
        .arg(categories.join(QLatin1Char(',')), schedules.join(QLatin1Char(',')),
             d.mature18 ? QString::number(*d.mature18) : QStringLiteral("none"));
}

// Gives the dashboard as one line or, if the read failed, the failure as text, so that a data row
// can expect either. Other exceptions pass through and fail the test.
QString readOf(QCoro::Task<CreatorDashboard> task)
{
    try {
        return line(runSync(std::move(task)));
    } catch (const ApiException &e) {
        // The HTTP status is added only if the exception carries one, as in "Please sign in again
        // [401]".
        return e.error() + (e.status() ? QStringLiteral(" [%1]").arg(*e.status()) : QString());
    } catch (const JsonReader::TypeError &e) {
        // Names the field that held the wrong type, for example "TypeError: viewer_count".
        return QStringLiteral("TypeError: ") + e.key();
    }
}

// For calls whose result does not matter. Success gives the fixed text "no failure", which
// fallbackDecision() also uses to tell whether a save went through.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        runSync(std::move(task));
        return QStringLiteral("no failure");
    } catch (const ApiException &e) {
        return e.error() + (e.status() ? QStringLiteral(" [%1]").arg(*e.status()) : QString());
    } catch (const JsonReader::TypeError &e) {
        return QStringLiteral("TypeError: ") + e.key();
    }
}

} // namespace

// Each test row gets its own fixture, so recorded calls and scripted replies do not carry over to
// the next.
class TestCreatorService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Takes the fixture's client and is handed to each service by reference, so it has to go
    // before m_fx and after the services.
    std::unique_ptr<AuthService> m_auth;

    // Returns a temporary that lives to the end of the statement. Run the task to its end in that
    // same statement, as the tests do; a task kept for later could refer to a service that is
    // gone.
    CreatorService service() { return CreatorService(m_fx->client(), *m_auth); }

    // The older endpoints with these replies; `me` is the mobile "me" body.
    void olderSite(const QByteArray &me, const QByteArray &status, const QByteArray &subStats, const QByteArray &wallet,
                   const QByteArray &liveCheck)
    {
        // This code is what sends fetchDashboard() to the older endpoints; another refusal would
        // be raised as it is.
        m_fx->mobile(QStringLiteral("creator_dashboard"), jsonText(R"({"success":false,"error":"unknown_action"})", 400));
        m_fx->mobile(QStringLiteral("me"), jsonText(me));
        // The handler runs after this function has returned, so it copies the replies and does not
        // refer to the parameters.
        m_fx->site().on("GET", partnerPath, [=](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            // The action decides the reply; one that is neither "status" nor "sub_stats" gets the
            // wallet.
            return jsonText(action == QLatin1String("status") ? status : action == QLatin1String("sub_stats") ? subStats
                                                                                                              : wallet);
        });
        m_fx->site().on("GET", streamsPath, jsonText(liveCheck));
    }

    // Sends a Persian message along with the code, so tests that expect the older road also show
    // that the message does not hide the code.
    void refuseMobile(const QString &action)
    {
        m_fx->mobile(action, jsonText(R"({"success":false,"error":"unknown_action","error_fa":"عملیات ناشناخته"})", 400));
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        // Each read of the page hands out a new token, so using one token for several requests can
        // be told from fetching it again. The "s" in front marks it as coming from the site's
        // page.
        m_fx->site().on("GET", "/browse", [this](const RecordedRequest &) {
            return ScriptedReply::text(QStringLiteral("<script>window.app = { csrfToken: \"s%1\" };</script>")
                                           .arg(m_fx->issueToken())
                                           .toUtf8(),
                                       200, "text/html");
        });
    }
    void cleanup()
    {
        // The sign-in service was built on the fixture's client, so it goes first.
        m_auth.reset();
        m_fx.reset();
    }

    void mobileDashboard_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("read");
        // The stream's own title wins over the live's, and texts are trimmed. The list entry "x"
        // is no object and is dropped, a category without an id gets 0 and a schedule without a
        // start an empty one. The number 1 counts as on for a flag, and the numeric
        // publish_url_base, which is not read here, does no harm.
        QTest::newRow("everything, under dashboard")
            << QByteArray(R"({"success":true,"dashboard":{"live":{"id":77,"title":"Live title","category_name":" Music ","viewer_count":12},
                "user":{"is_live":true,"stream_title":"  Night talks ","stream_description":" Chill ","stream_category_id":4,
                "stream_mature_18":1,"follower_count":1280},"wallet":{"balance":2600,"total_earned":3400,"total_paid":800},
                "goal":{"enabled":1,"title":" 1k ","follow_target":1000,"sub_target":50,"zelo_target":5000},"subscribers":42,
                "categories":[{"id":4,"name":" Music "},"x",{"name":"Art"}],"schedules":[{"id":9,"title":" Show ","starts_at":"2026-12-18T17:30:00.000Z"},{"title":"No time"}],
                "publish_url_base":7}})")
            << "stream 77 live 1 title 'Night talks' desc 'Chill' cat 4 'Music' viewers 12 followers 1280 subs 42 wallet 2600/3400/800 "
               "goal 1 '1k' 1000/50/5000 cats [4=Music,0=Art] schedules [Show@2026-12-18T17:30:00.000Z,No time@] 18+ 1";
        // A title of spaces counts as none, so the live's is taken and trimmed. Flags sent as
        // text, "1" or "true", are read as off and raise no error.
        QTest::newRow("the body itself, blank stream title: the live's")
            << QByteArray(R"({"success":true,"live":{"title":" From live "},"user":{"stream_title":"  ","is_live":"1"},"goal":{"enabled":"true"}})")
            << "stream 0 live 0 title 'From live' desc '' cat none '' viewers 0 followers 0 subs 0 wallet 0/0/0 goal 0 '' 0/0/0 cats [] schedules [] 18+ none";
        // A null object reads like a missing one. Fractions are cut, not rounded: 12.9 gives 12
        // and 99.99 gives 99. A numeric start becomes its digits as text, and a reported false
        // shows as 0, apart from "none".
        QTest::newRow("nulls and real numbers")
            << QByteArray(R"({"success":true,"live":null,"user":{"stream_category_id":null,"follower_count":12.9,"stream_mature_18":false},"wallet":{"balance":99.99},"schedules":[{"starts_at":1766078400}]})")
            << "stream 0 live 0 title '' desc '' cat none '' viewers 0 followers 12 subs 0 wallet 99/0/0 goal 0 '' 0/0/0 cats [] schedules [@1766078400] 18+ 0";
        // Counts are strict where flags are not: "12" as text fails the whole read, and the
        // exception names the field.
        QTest::newRow("a text where a count goes") << QByteArray(R"({"success":true,"live":{"viewer_count":"12"}})") << "TypeError: viewer_count";
        QTest::newRow("a list where an object goes") << QByteArray(R"({"success":true,"wallet":[1]})") << "TypeError: wallet";
        // The refusal came with status 200, so it is the body that decides. The Persian message
        // goes before the error code and is trimmed.
        QTest::newRow("refused, Persian first") << QByteArray(R"({"success":false,"error":"forbidden","error_fa":" دسترسی ندارید "})") << "دسترسی ندارید [200]";
        // A body that is no object has no reason to show, so the general message stands in.
        QTest::newRow("not an object") << QByteArray(R"([1])") << "Could not load creator dashboard [200]";
    }
    void mobileDashboard()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, read);
        m_fx->mobile(QStringLiteral("creator_dashboard"), jsonText(body));
        QCOMPARE(readOf(service().fetchDashboard()), read);
        // Neither a good reply, nor one that cannot be read, nor a plain refusal may start the
        // older road.
        QCOMPARE(m_fx->callsTo(partnerPath, QStringLiteral("status")).size(), 0);
    }

    // A 401 has its own message, other than the general one for a dashboard that could not be
    // loaded.
    void signInAgain()
    {
        m_fx->mobile(QStringLiteral("creator_dashboard"), jsonText(R"({"success":false})", 401));
        QCOMPARE(failureOf(service().fetchDashboard()), QStringLiteral("Please sign in again [401]"));
    }

    void olderDashboard_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("subStats");
        QTest::addColumn<QByteArray>("liveCheck");
        QTest::addColumn<QString>("read");
        const QByteArray wallet = R"({"success":true,"balance":2600,"total_earned":3400,"total_paid":800})";
        // Puts one dashboard together from several replies: the description from "me", the stream
        // from the live check, the subscribers from the stats. The follower count of the status
        // reply, 1280, wins over the 5 in "me". The older road has no goal, categories or
        // schedules, so these stay empty.
        QTest::newRow("live")
            << QByteArray(R"({"success":true,"user":{"username":" sarasoltani ","display_name":"Sara","is_live":1,"stream_description":"Chill","follower_count":5}})")
            << QByteArray(R"({"success":true,"follower_count":1280})") << QByteArray(R"({"stats":{"total_active":42}})")
            << QByteArray(R"({"success":true,"stream":{"id":77,"title":" Night ","category_id":4,"category_name":"Music","viewer_count":12}})")
            << "stream 77 live 1 title 'Night' desc 'Chill' cat 4 'Music' viewers 12 followers 1280 subs 42 wallet 2600/3400/800 "
               "goal 0 '' 0/0/0 cats [] schedules [] 18+ none";
        // Without a stream title: the display name and " live", else "Live Stream".
        QTest::newRow("no title, status refused, no stats")
            << QByteArray(R"({"success":true,"user":{"username":"sarasoltani","display_name":" Sara ","is_live":true,"follower_count":5,"stream_mature_18":true}})")
            << QByteArray(R"({"success":false})") << QByteArray(R"({"stats":[]})") << QByteArray(R"({"success":true,"stream":null})")
            << "stream 0 live 0 title 'Sara live' desc '' cat none '' viewers 0 followers 5 subs 0 wallet 2600/3400/800 "
               "goal 0 '' 0/0/0 cats [] schedules [] 18+ 1";
        // The live check needs a user name. Without one "is_live" from "me" stands, while in the
        // row above the check found no stream and overrules a true there.
        QTest::newRow("no user name: no live check, live, no display name")
            << QByteArray(R"({"success":true,"user":{"display_name":"  ","is_live":1}})")
            << QByteArray(R"({"success":true})") << QByteArray("{}") << QByteArray(R"({"success":true,"stream":{"id":77,"title":"Never asked"}})")
            << "stream 0 live 1 title 'Live Stream' desc '' cat none '' viewers 0 followers 0 subs 0 wallet 2600/3400/800 "
               "goal 0 '' 0/0/0 cats [] schedules [] 18+ none";
        // Without "me" there is no dashboard, though a refused status or missing stats are borne.
        QTest::newRow("me refused") << QByteArray(R"({"success":false,"error":"Not signed in"})") << QByteArray("{}") << QByteArray("{}")
                                    << QByteArray("{}") << "Not signed in";
        // Success without a user is a failure as well, with the general message.
        QTest::newRow("me without a user") << QByteArray(R"({"success":true})") << QByteArray("{}") << QByteArray("{}")
                                           << QByteArray("{}") << "Could not load creator dashboard";
    }
    void olderDashboard()
    {
        QFETCH(QByteArray, me);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, subStats);
        QFETCH(QByteArray, liveCheck);
        QFETCH(QString, read);
        olderSite(me, status, subStats, R"({"success":true,"balance":2600,"total_earned":3400,"total_paid":800})", liveCheck);
        // The scripted replies come with status 200, which readOf() may add to a failure; it is
        // cut so the rows hold the message alone.
        QCOMPARE(readOf(service().fetchDashboard()).remove(QStringLiteral(" [200]")), read);
        // The failure rows end here, as the requests below are expected only for a dashboard that
        // was put together.
        if (!read.startsWith(QLatin1String("stream")))
            return;
        // Three partner reads and the live check, with the site's headers.
        for (const QString &action : {QStringLiteral("status"), QStringLiteral("sub_stats"), QStringLiteral("wallet")}) {
            const QList<RecordedRequest> calls = m_fx->callsTo(partnerPath, action);
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls[0].header("Referer"), (m_fx->siteUrl() + QStringLiteral("/dashboard")).toUtf8());
        }
        const QList<RecordedRequest> check = m_fx->callsTo(streamsPath, QStringLiteral("check_live"));
        // Looks for the key in the raw "me" text: the one dashboard row without a user name must
        // not ask for a live check.
        if (!me.contains("username")) {
            QCOMPARE(check.size(), 0);
            return;
        }
        QCOMPARE(check.size(), 1);
        // The first row has the name with spaces around it, so this also checks that it is trimmed
        // before it goes into the query and the Referer.
        QCOMPARE(check[0].queryValue(QStringLiteral("username")), QStringLiteral("sarasoltani"));
        QCOMPARE(check[0].header("Referer"), (m_fx->siteUrl() + QStringLiteral("/sarasoltani/live")).toUtf8());
    }

    // The service's machine code decides; the message shown in Persian never hides it, nor fakes it.
    void fallbackDecision_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<bool>("older");
        QTest::newRow("code alone") << QByteArray(R"({"success":false,"error":"unknown_action"})") << true;
        QTest::newRow("code under a Persian message") << QByteArray(R"({"success":false,"error":"unknown_action","error_fa":"عملیات پشتیبانی نمی‌شود"})") << true;
        // Upper and lower case do not matter, and text may follow the code: "Unknown_Action:
        // creator_dashboard" still counts.
        QTest::newRow("code under an English message") << QByteArray(R"({"success":false,"error":"Unknown_Action: creator_dashboard","error_fa":"Not supported"})") << true;
        // Only "error" is looked at. The same word in "error_fa" is a message and must not start
        // the older road.
        QTest::newRow("message names it, code does not") << QByteArray(R"({"success":false,"error":"forbidden","error_fa":"unknown_action"})") << false;
        // The underscore matters: "Unknown action" with a space is an ordinary refusal.
        QTest::newRow("English words, no code") << QByteArray(R"({"success":false,"error":"Unknown action"})") << false;
        QTest::newRow("no code") << QByteArray(R"({"success":false,"error_fa":"unknown_action"})") << false;
    }
    void fallbackDecision()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(bool, older);
        // The decision is first checked by itself, then through a read and a write that depend on
        // it.
        QCOMPARE(CreatorService::isUnknownAction(parsed(refusal)), older);
        // olderSite() scripts a creator_dashboard refusal of its own, so the row's refusal must be
        // set after it to take its place.
        olderSite(R"({"success":true,"user":{"username":"u"}})", "{}", "{}", "{}", "{}");
        m_fx->mobile(QStringLiteral("creator_dashboard"), jsonText(refusal, 400));
        // The read may well fail on these bare replies. What counts is whether "me" was asked for,
        // the sign that the older road was taken.
        try {
            runSync(service().fetchDashboard());
        } catch (const ApiException &) {
        }
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("me")).size(), older ? 1 : 0);

        // The writes with an older road decide the same way.
        m_fx->mobile(QStringLiteral("creator_save_settings"), jsonText(refusal, 400));
        // Scripted for every row, so that a save wrongly sent over the older road would succeed
        // and show up in both checks below.
        m_fx->site().on("POST", streamsPath, jsonText(R"({"success":true})"));
        // With the code, the save goes over the older road and succeeds; without it, the mobile
        // refusal comes out as the failure.
        const QString failure = failureOf(service().saveSettings(4, QStringLiteral("d"), std::nullopt, QStringLiteral("t")));
        QCOMPARE(failure == QLatin1String("no failure"), older);
        QCOMPARE(m_fx->callsTo(streamsPath, QStringLiteral("save_settings")).size(), older ? 1 : 0);
    }

    void startsAtInUtc_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("sent");
        // 21:00 less 3 h 30 min is 17:30 UTC.
        QTest::newRow("Tehran evening") << QDateTime(QDate(2026, 12, 18), QTime(21, 0), QTimeZone(12600)) << "2026-12-18T17:30:00.000Z";
        // 01:15 less 3 h 30 min is 21:45 on the day before, which here also steps back a month and
        // a year.
        QTest::newRow("past midnight, back a day") << QDateTime(QDate(2027, 1, 1), QTime(1, 15), QTimeZone(12600)) << "2026-12-31T21:45:00.000Z";
        // The zone itself needs no change, but the text still gets three digits of milliseconds
        // and a Z.
        QTest::newRow("UTC already") << QDateTime(QDate(2026, 6, 1), QTime(8, 5, 9), QTimeZone::utc()) << "2026-06-01T08:05:09.000Z";
    }
    void startsAtInUtc()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, sent);
        QCOMPARE(CreatorService::startsAtText(start), sent);
        m_fx->mobile(QStringLiteral("creator_schedule_create"), jsonText(R"({"success":true})"));
        runSync(service().createSchedule(std::nullopt, QStringLiteral("Chill"), start, QStringLiteral("Night")));
        const QJsonObject body = m_fx->mobileCalls(QStringLiteral("creator_schedule_create")).last().json();
        QCOMPARE(body.value("starts_at").toString(), sent);
        // isNull() is false for a missing key, so the category must be there as an explicit null.
        QVERIFY(body.value("category_id").isNull());
        // The caller gives no 18+ value, yet a schedule sends false, unlike saveSettings(), which
        // leaves an unknown flag out.
        QCOMPARE(body.value("mature_18"), QJsonValue(false));
        QCOMPARE(body.value("title").toString(), QStringLiteral("Night"));
        // The token has two names in the body, and both must hold the same value.
        QCOMPARE(body.value("csrf_token").toString(), body.value("zelvane_csrf").toString());
    }

    // The older goal save goes step by step; when one is refused, the failure names the steps saved.
    void olderGoalSave_data()
    {
        // Counted from 1, in the order the steps are sent.
        QTest::addColumn<int>("refusedStep"); // 0: none
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("all four") << 0 << QStringList{"settings", "follow", "sub", "zelo"};
        QTest::newRow("first refused") << 1 << QStringList{};
        QTest::newRow("third refused") << 3 << QStringList{"settings", "follow"};
    }
    void olderGoalSave()
    {
        QFETCH(int, refusedStep);
        QFETCH(QStringList, saved);
        // Makes updateGoal() leave the single mobile action for the older endpoint, which takes
        // one kind of setting per request.
        refuseMobile(QStringLiteral("creator_goal_update"));
        // Counts the POSTs. The handler holds it by reference, so it must outlive the call below.
        int step = 0;
        m_fx->site().on("POST", userPath, [&](const RecordedRequest &) {
            ++step;
            return step == refusedStep ? jsonText(R"({"success":false,"error":"Invalid target"})", 400) : jsonText(R"({"success":true})");
        });
        try {
            runSync(service().updateGoal(true, 1000, 50, 5000, QStringLiteral("1k")));
            // Reached only if nothing was thrown, which is right just for the row without a
            // refusal.
            QCOMPARE(refusedStep, 0);
        } catch (const GoalSaveIncomplete &e) {
            QCOMPARE(e.saved(), saved);
            // Steps count from 1 and the list from 0: a refused step 3 is index 2, "sub".
            QCOMPARE(e.failed(), QStringList({"settings", "follow", "sub", "zelo"}).at(refusedStep - 1));
            QCOMPARE(e.error(), QStringLiteral("Invalid target"));
        }
        const QList<RecordedRequest> sent = m_fx->callsTo(userPath, QStringLiteral("save_stream_goals"));
        // The save stops at the refused step: with step 3 refused three requests are sent, and
        // "zelo" is not tried.
        QCOMPARE(sent.size(), refusedStep == 0 ? 4 : refusedStep);
        QStringList kinds;
        // The count above ensures at least one request, as even a refused first step was sent.
        const QByteArray token = sent[0].header("X-CSRF-Token");
        QVERIFY(token.startsWith('s'));
        for (const RecordedRequest &r : sent) {
            kinds << r.json().value("kind").toString();
            // One token from the site's pages for the whole run, and the older app header.
            QCOMPARE(r.header("X-CSRF-Token"), token);
            // The same token goes in the header and in the body.
            QCOMPARE(r.json().value("csrf_token").toString().toUtf8(), token);
            QCOMPARE(r.header("X-ZV-App"), QByteArray("zelvane-qt/legacy"));
            QCOMPARE(r.header("Referer"), (m_fx->siteUrl() + QStringLiteral("/dashboard")).toUtf8());
        }
        // The kinds sent must be the start of the full list, up to and including the refused one.
        QCOMPARE(kinds, QStringList({"settings", "follow", "sub", "zelo"}).mid(0, sent.size()));
        // The first step, "settings", carries the switch and the title; the targets follow in
        // steps of their own.
        QCOMPARE(sent[0].json().value("enabled"), QJsonValue(true));
        QCOMPARE(sent[0].json().value("title").toString(), QStringLiteral("1k"));
        if (sent.size() == 4)
            QCOMPARE(sent[3].json().value("zelo_target").toInteger(), 5000);
    }

    // A switch the user left alone and the service did not report goes out as nothing, on either road.
    void untouchedFlagNotSent_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<std::optional<bool>>("mature");
        // An empty optional stands for a setting that is not known. It differs from false, which
        // the last row expects to be sent.
        QTest::newRow("mobile, unknown") << false << std::optional<bool>();
        QTest::newRow("mobile, set") << false << std::optional<bool>(true);
        QTest::newRow("older, unknown") << true << std::optional<bool>();
        QTest::newRow("older, cleared") << true << std::optional<bool>(false);
    }
    void untouchedFlagNotSent()
    {
        QFETCH(bool, older);
        QFETCH(std::optional<bool>, mature);
        if (older)
            refuseMobile(QStringLiteral("creator_save_settings"));
        else
            m_fx->mobile(QStringLiteral("creator_save_settings"), jsonText(R"({"success":true})"));
        // Not needed on the mobile road, where the save is answered by its own action.
        m_fx->site().on("POST", streamsPath, jsonText(R"({"success":true})"));
        runSync(service().saveSettings(std::nullopt, QStringLiteral("Chill"), mature, QStringLiteral("Night")));
        const QJsonObject body = older ? m_fx->callsTo(streamsPath, QStringLiteral("save_settings")).last().json()
                                       : m_fx->mobileCalls(QStringLiteral("creator_save_settings")).last().json();
        // The two roads name the fields differently: the older one puts "stream_" in front.
        const QString flag = older ? QStringLiteral("stream_mature_18") : QStringLiteral("mature_18");
        QCOMPARE(body.contains(flag), mature.has_value());
        if (mature)
            QCOMPARE(body.value(flag), QJsonValue(*mature));
        QCOMPARE(body.value(older ? "stream_title" : "title").toString(), QStringLiteral("Night"));
        // Unlike the flag, a category that is not set is sent, as an explicit null; a missing key
        // would fail this check.
        QVERIFY(body.value(older ? "stream_category_id" : "category_id").isNull());
    }

    void writesRefused()
    {
        // No older road for these: the code is raised like any refusal.
        refuseMobile(QStringLiteral("creator_publish_session"));
        // The text raised is the code and not the Persian message sent with it, and it carries no
        // HTTP status, though the reply had 400.
        QCOMPARE(failureOf(service().createPublishSession(std::nullopt, {}, std::nullopt, {})), QStringLiteral("unknown_action"));
        m_fx->mobile(QStringLiteral("creator_end_live"), jsonText(R"({"success":false})", 400));
        // With neither a code nor a message in the reply, a general text is raised.
        QCOMPARE(failureOf(service().endLive(77)), QStringLiteral("Request failed"));
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_end_live")).last().json().value("stream_id").toInteger(), 77);
        // Stream 0 (an older dashboard without the stream's id) goes out as 0.
        m_fx->mobile(QStringLiteral("creator_end_live"), jsonText(R"({"success":true})"));
        QCOMPARE(failureOf(service().endLive(0)), QStringLiteral("no failure"));
        // The refused call and this one. It shows that stream 0 was really sent and not held back
        // by the service.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("creator_end_live")).size(), 2);
        const QJsonValue sent = m_fx->mobileCalls(QStringLiteral("creator_end_live")).last().json().value("stream_id");
        // A missing or null stream_id would also read as 0, so it must first be a number.
        QVERIFY(sent.isDouble());
        QCOMPARE(sent.toInteger(), 0);
        m_fx->mobile(QStringLiteral("creator_publish_session"), jsonText("{\"success\":true,\"publish_url\":\" rtmp://h/live/k \",\"publish_token\":\"k\"}"));
        // The spaces around the URL in the reply are trimmed.
        QCOMPARE(runSync(service().createPublishSession(3, {}, true, {})).publishUrl, QStringLiteral("rtmp://h/live/k"));
    }

    void clipFromLive()
    {
        m_fx->site().on("POST", QStringLiteral("/api/clips.php"), jsonText(R"({"success":true,"clip_id":57})"));
        // Gives back the clip_id of the reply.
        QCOMPARE(runSync(service().createClipFromLive(77, QStringLiteral("Night clip"))), 57);
        const RecordedRequest sent = m_fx->callsTo(QStringLiteral("/api/clips.php"), QStringLiteral("create")).last();
        const QUrlQuery form(QString::fromUtf8(sent.body));
        QCOMPARE(form.queryItemValue(QStringLiteral("stream_id")), QStringLiteral("77"));
        // The caller names no length: the service adds 45 itself.
        QCOMPARE(form.queryItemValue(QStringLiteral("duration")), QStringLiteral("45"));
        // The form and the header must carry the same token.
        QCOMPARE(sent.header("X-CSRF-Token"), form.queryItemValue(QStringLiteral("csrf_token")).toUtf8());
        // Replaces the reply set above. The Persian message is preferred to the English one, and
        // the 404 does not show in the text.
        m_fx->site().on("POST", QStringLiteral("/api/clips.php"), jsonText(R"({"success":false,"error":"Stream is not live","error_fa":"این استریم در حال پخش نیست"})", 404));
        QCOMPARE(failureOf(service().createClipFromLive(77, QStringLiteral("x"))), QStringLiteral("این استریم در حال پخش نیست"));
    }
};

// Runs with QCoreApplication and so without a display, as the service has no GUI part.
QTEST_GUILESS_MAIN(TestCreatorService)
#include "tst_creatorservice.moc"
