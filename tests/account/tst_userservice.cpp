/*
 * Checks how UserService turns the site's replies into values, exceptions and cached lists, and
 * what it sends to get them. Tests script a reply for a method and path, or for a mobile action,
 * run one call to its end with runSync, then read the recorded requests. service() makes a new
 * UserService on each use, so between calls only the fixture, the AuthService and the cache keep
 * state. Scripting the same method and path again replaces the earlier reply, which the cache
 * tests use to change the site's answer midway.
 */
#include "account/channelprofile.h"
#include "account/substatus.h"
#include "account/userservice.h"
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "session/localcacheservice.h"
#include "support/servicefixture.h"
#include "support/provided.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes raw bytes, so a test can send broken or oddly typed JSON that still claims to be
// application/json.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

// The envelope a profile reply needs: success as a real true and the user as an object.
QJsonObject userReply(const QJsonObject &user)
{
    return {{"success", true}, {"user", user}};
}

// A row as the followed list keeps it. Title and category are the ones followedRow gives to a row
// that has no title.
StreamPreview card(const QString &name, qint64 id)
{
    return StreamPreview({.username = name, .title = QStringLiteral("Offline"), .category = QStringLiteral("Following"), .isZelvane = true, .userId = id});
}

} // namespace

// init and cleanup run around every data row, so each row starts with a new fixture and its first
// token is "t1" again.
class TestUserService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it is made after m_fx and reset before it.
    std::unique_ptr<AuthService> m_auth;
    // The app's cache, where the followed list is kept for use without a connection.
    Provided<LocalCacheService> m_cache{nullptr};

    // The temporary lives until the end of the full expression, so in runSync(service().call()) it
    // outlasts the call. A list that turns up again later can only have come from the cache.
    UserService service() { return UserService(m_fx->client(), *m_auth); }
    FakeService &site() { return m_fx->site(); }
    QString origin() const { return m_fx->siteUrl(); }
    QList<RecordedRequest> calls(const QString &path, const QString &action) const { return m_fx->callsTo(path, action); }

    // Hands back a copy of the exception, so the caller can check both message and status.
    // Exceptions of another type pass through and fail the test. QVERIFY cannot be used here,
    // since it returns without a value; qFatal ends the whole run instead.
    template<typename F>
    ApiException apiFailure(F &&call)
    {
        try {
            call();
        } catch (const ApiException &e) {
            return e;
        }
        qFatal("no ApiException raised");
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        // Tokens are numbered as they are handed out, "t1" then "t2", which lets the write tests
        // see whether one was used twice.
        m_fx->freshTokenPerBootstrap();
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // ---- fetchChannel ----------------------------------------------------------------------------

    void fetchChannelRoads_data()
    {
        // Both endpoints are scripted in every row, and the name tells which one was believed:
        // "Sara M" from mobile, "Sara Old" from the older one. The mobile answer counts only with
        // status 200, success true and a user object that can be read; anything else leads to the
        // older endpoint.
        QTest::addColumn<int>("mobileStatus");
        QTest::addColumn<QByteArray>("mobileBody");
        QTest::addColumn<int>("olderStatus");
        QTest::addColumn<QByteArray>("olderBody");
        QTest::addColumn<QString>("expected"); // the display name read, "" for none
        QTest::addColumn<bool>("olderAsked");

        const QByteArray mobileUser = R"({"success":true,"user":{"id":7,"username":"sara","display_name":"Sara M","is_following":true,"follower_count":41,"donate_link":"pay.example/sara"}})";
        // The follow flag is the number 1 here and a real true in the mobile user; both must read
        // as following.
        const QByteArray olderUser = R"({"success":true,"user":{"id":7,"username":"sara","display_name":"Sara Old","is_following":1,"follower_count":40}})";
        QTest::newRow("mobile answers") << 200 << mobileUser << 200 << olderUser << "Sara M" << false;
        QTest::newRow("mobile success false") << 200 << QByteArray(R"({"success":false,"user":{"id":7}})") << 200 << olderUser << "Sara Old" << true;
        // The body is complete, yet status 201 is not accepted in place of 200.
        QTest::newRow("mobile 201 with a user") << 201 << mobileUser << 200 << olderUser << "Sara Old" << true;
        QTest::newRow("mobile user not an object") << 200 << QByteArray(R"({"success":true,"user":[1]})") << 200 << olderUser << "Sara Old" << true;
        QTest::newRow("mobile absent (404)") << 404 << QByteArray(R"({"error":"Not found"})") << 200 << olderUser << "Sara Old" << true;
        QTest::newRow("mobile broken (500)") << 500 << QByteArray("oops") << 200 << olderUser << "Sara Old" << true;
        // The id is text, so reading the user fails. That failure leads on to the older endpoint
        // and does not reach the caller.
        QTest::newRow("mobile user of the wrong shape") << 200 << QByteArray(R"({"success":true,"user":{"id":"seven"}})") << 200 << olderUser << "Sara Old" << true;
        // A user the site does not know gives an empty result, not an exception.
        QTest::newRow("older 404 with an error body") << 404 << QByteArray("{}") << 404 << QByteArray(R"({"success":false,"error":"User not found"})") << "" << true;
        // The older reply is judged by its body: a readable user is taken even under 403.
        QTest::newRow("older 403 with a user") << 404 << QByteArray("{}") << 403 << olderUser << "Sara Old" << true;
        // With status 200, a body that is not JSON counts as no user. The same kind of body under
        // 503 raises, as fetchChannelRaisesWhenTheOlderEndpointFails shows.
        QTest::newRow("older not JSON") << 404 << QByteArray("{}") << 200 << QByteArray("<html>") << "" << true;
    }

    void fetchChannelRoads()
    {
        QFETCH(int, mobileStatus);
        QFETCH(QByteArray, mobileBody);
        QFETCH(int, olderStatus);
        QFETCH(QByteArray, olderBody);
        QFETCH(QString, expected);
        QFETCH(bool, olderAsked);
        m_fx->mobile(QStringLiteral("profile"), jsonText(mobileBody, mobileStatus));
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(olderBody, olderStatus));

        const std::optional<ChannelProfile> profile = runSync(service().fetchChannel(QStringLiteral("sara")));
        QCOMPARE(profile.has_value(), !expected.isEmpty());
        if (profile) {
            QCOMPARE(profile->user().displayName(), expected);
            QVERIFY(profile->isFollowing());
            // The profile repeats these two values from its user, and the copies must not drift
            // apart: 41 followers by the mobile road, 40 by the older one.
            QCOMPARE(profile->followerCount(), profile->user().followerCount());
            QCOMPARE(profile->donateLink(), profile->user().donateLink());
        }
        // Holds for every row: the mobile endpoint is asked first, even when the older one gives
        // the answer.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("profile")).first().queryValue(QStringLiteral("username")), QStringLiteral("sara"));
        const QList<RecordedRequest> older = calls(QStringLiteral("/api/user.php"), QStringLiteral("profile"));
        // One request at most, and none when the mobile answer was good.
        QCOMPARE(older.size(), olderAsked ? 1 : 0);
        if (olderAsked) {
            QCOMPARE(older.first().queryValue(QStringLiteral("username")), QStringLiteral("sara"));
            QCOMPARE(older.first().header("Origin"), origin().toUtf8());
            QCOMPARE(older.first().header("Accept"), QByteArray("application/json"));
            QVERIFY(!older.first().header("X-ZV-App").isEmpty());
        }
    }

    // Sent raw, the & would end the value and the + would be read as a space. The name must come
    // back whole, and the action beside it must stay intact.
    void fetchChannelSendsAnOddNameAsOneQueryValue()
    {
        m_fx->mobile(QStringLiteral("profile"), ScriptedReply::json(userReply({{"id", 3}, {"username", "a&b"}})));
        runSync(service().fetchChannel(QStringLiteral("a&b c+d")));
        const RecordedRequest sent = m_fx->mobileCalls(QStringLiteral("profile")).first();
        QCOMPARE(sent.queryValue(QStringLiteral("username")), QStringLiteral("a&b c+d"));
        QCOMPARE(sent.queryValue(QStringLiteral("action")), QStringLiteral("profile"));
    }

    // A failing server raises, so a caller can tell "could not ask" from the empty result that
    // means "no such user".
    void fetchChannelRaisesWhenTheOlderEndpointFails()
    {
        m_fx->mobile(QStringLiteral("profile"), jsonText("{}", 404));
        site().on("GET", QStringLiteral("/api/user.php"), jsonText("down", 503));
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().fetchChannel(QStringLiteral("sara"))));
    }

    // ---- fetchFollowing --------------------------------------------------------------------------

    void followedRows_data()
    {
        // Each row changes one or two fields and expects defaults for the rest: title "Offline",
        // not live, no flags, no pictures, user id 0.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("flags"); // partner verified streamer as "pvs" letters
        QTest::addColumn<QString>("avatar"); // after the site address
        QTest::addColumn<QString>("thumb"); // after the site address; "-" for none
        QTest::addColumn<qint64>("userId");

        // Text "TRUE" counts as live whatever its case, stream_title goes before title, and both
        // the name and the title are trimmed.
        QTest::newRow("live text TRUE with a stream title")
            << QByteArray(R"({"username":" sara ","is_live":"TRUE","stream_title":" Night talk ","title":"old"})")
            << "Night talk" << true << ""
            << "-"
            << "-" << qint64(0);
        // The live flag alone is not enough: without any title the row ends as "Offline" and not
        // live.
        QTest::newRow("live without any title")
            << QByteArray(R"({"username":"sara","is_live":"TRUE"})") << "Offline" << false << ""
            << "-"
            << "-" << qint64(0);
        // Two spaces are trimmed to nothing, so stream_title counts as missing and title is used.
        QTest::newRow("blank stream title falls to title")
            << QByteArray(R"({"username":"sara","is_live":1,"stream_title":"  ","title":"Chess"})") << "Chess" << true << ""
            << "-"
            << "-" << qint64(0);
        // The text "yes" does not count as live; the title is still kept.
        QTest::newRow("live text 1, yes is not")
            << QByteArray(R"({"username":"sara","is_live":"yes","title":"Chess"})") << "Chess" << false << ""
            << "-"
            << "-" << qint64(0);
        // A partner is also verified and a streamer, though the row says neither.
        QTest::newRow("partner alone is verified and streamer")
            << QByteArray(R"({"username":"sara","is_partner":1})") << "Offline" << false << "pvs"
            << "-"
            << "-" << qint64(0);
        // The approved status has the same effect as is_partner 1.
        QTest::newRow("partner status approved")
            << QByteArray(R"({"username":"sara","partner_status":"approved"})") << "Offline" << false << "pvs"
            << "-"
            << "-" << qint64(0);
        // These flags are stricter than is_live, which accepts the text "TRUE": here text is
        // ignored and all three stay off.
        QTest::newRow("text 1 flags do not count")
            << QByteArray(R"({"username":"sara","is_partner":"1","is_verified":"1","is_streamer":"true"})") << "Offline" << false << ""
            << "-"
            << "-" << qint64(0);
        // Gives verified and streamer, but does not make the channel a partner.
        QTest::newRow("site verified streamer")
            << QByteArray(R"({"username":"sara","site_verified_streamer":true})") << "Offline" << false << "vs"
            << "-"
            << "-" << qint64(0);
        // A bare file name gets the site address and the folder for its kind: s.png goes under
        // avatars, and the trimmed b.jpg under banners. With no thumbnail field, the banner serves
        // as thumbnail.
        QTest::newRow("bare avatar and offline banner")
            << QByteArray(R"({"username":"sara","avatar":"s.png","offline_banner":" b.jpg ","id":12})")
            << "Offline" << false << ""
            << "/uploads/avatars/s.png"
            << "/uploads/banners/b.jpg" << qint64(12);
        // The thumbnail field is present but empty, and that already settles it as none; the
        // banner is tried only when the field is missing. A full avatar address is kept as it is,
        // and user_id serves when there is no id.
        QTest::newRow("empty thumbnail keeps none, banner not tried")
            << QByteArray("{\"username\":\"sara\",\"thumbnail\":\"\",\"offline_banner\":\"b.jpg\",\"avatar_url\":\"https://cdn.example/a.png\",\"user_id\":9}")
            << "Offline" << false << ""
            << "https://cdn.example/a.png"
            << "-" << qint64(9);
    }

    void followedRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, title);
        QFETCH(bool, live);
        QFETCH(QString, flags);
        QFETCH(QString, avatar);
        QFETCH(QString, thumb);
        QFETCH(qint64, userId);
        const StreamPreview p = UserService::followedRow(QJsonDocument::fromJson(row).object());
        QCOMPARE(p.username(), QStringLiteral("sara"));
        QCOMPARE(p.title(), title);
        QCOMPARE(p.isLive(), live);
        QCOMPARE(p.isPartner(), flags.contains(QLatin1Char('p')));
        QCOMPARE(p.isVerified(), flags.contains(QLatin1Char('v')));
        QCOMPARE(p.isStreamer(), flags.contains(QLatin1Char('s')));
        // Builds the expected address: "-" becomes none, text starting with http stays, and a tail
        // such as /uploads/avatars/s.png gets the site address in front.
        const auto full = [this](const QString &tail) -> std::optional<QString> {
            if (tail == QLatin1String("-"))
                return std::nullopt;
            return tail.startsWith(QLatin1String("http")) ? tail : origin() + tail;
        };
        QCOMPARE(p.avatarUrl(), full(avatar));
        QCOMPARE(p.thumbnailUrl(), full(thumb));
        QCOMPARE(p.userId(), userId);
        QCOMPARE(p.category(), QStringLiteral("Following"));
        QVERIFY(p.isZelvane());
        // The id in a row belongs to the account, so it goes to userId; streamId stays 0 even in
        // the row with id 12.
        QCOMPARE(p.streamId(), qint64(0));
        QVERIFY(!p.hlsUrl());
    }

    // The slash and the space are encoded, so the name stays one part of the path. Left raw, "../a
    // b" would change which page the address leads to.
    void followedRowEncodesTheNameInItsWatchAddress()
    {
        const StreamPreview p = UserService::followedRow({{"username", "../a b"}});
        QCOMPARE(p.watchUrl(), origin() + QStringLiteral("/..%2Fa%20b/live"));
    }

    // A number sent as text raises instead of being read as 0 or 12. fetchFollowing depends on
    // this, treating such a list as failed and turning to the cache.
    void followedRowOfTheWrongKindFails()
    {
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, UserService::followedRow({{"username", "sara"}, {"viewer_count", "12"}}));
    }

    void fetchFollowingReadsTheList_data()
    {
        // The list is looked for under following, then streams, then data, and a null is passed
        // over like a missing field.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        // The blank name and the bare 7 are dropped without failing the rows around them.
        QTest::newRow("following") << QByteArray(R"({"following":[{"username":"a"},{"username":" "},7,{"username":"b"}]})") << QStringList{"a", "b"};
        QTest::newRow("streams") << QByteArray(R"({"streams":[{"username":"s"}]})") << QStringList{"s"};
        QTest::newRow("null following, streams") << QByteArray(R"({"following":null,"streams":[{"username":"s"}],"data":[{"username":"d"}]})") << QStringList{"s"};
        QTest::newRow("data") << QByteArray(R"({"success":true,"data":[{"username":"d"}]})") << QStringList{"d"};
        // A value that is not a list gives an empty result, not a failure.
        QTest::newRow("not a list") << QByteArray(R"({"following":{"username":"a"}})") << QStringList{};
    }

    void fetchFollowingReadsTheList()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(body));
        QStringList got;
        // Id 0 stands for no known user: the request then carries no user_id and the cache plays
        // no part.
        for (const StreamPreview &p : runSync(service().fetchFollowing(0)))
            got << p.username();
        QCOMPARE(got, names);
        const RecordedRequest sent = calls(QStringLiteral("/api/user.php"), QStringLiteral("following")).first();
        QCOMPARE(sent.queryValue(QStringLiteral("limit")), QStringLiteral("120"));
        QCOMPARE(sent.header("Referer"), (origin() + QStringLiteral("/following")).toUtf8());
        QVERIFY(sent.queryValue(QStringLiteral("user_id")).isEmpty());
    }

    void fetchFollowingFailures_data()
    {
        // Only 401 has its own message and keeps its status. The other failures carry none, even
        // the one that came with 403.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("errorStatus"); // -1: none
        QTest::newRow("401") << 401 << QByteArray("{}") << "Sign in to see following" << 401;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << "Could not load following" << -1;
        QTest::newRow("success false with error") << 200 << QByteArray(R"({"success":false,"error":"Banned"})") << "Banned" << -1;
        QTest::newRow("success false") << 403 << QByteArray(R"({"success":false})") << "Could not load following" << -1;
    }

    // Without an id, or with an empty cache, the failure reaches the caller; with cached channels the
    // cache answers instead.
    void fetchFollowingFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, errorStatus);
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(body, status));

        // Nothing is cached for user 5 yet, so the failure has to come through. This must run
        // before saveFollowing, after which the same call succeeds.
        const ApiException e = apiFailure([&] { runSync(service().fetchFollowing(5)); });
        QCOMPARE(e.error(), message);
        QCOMPARE(e.status().value_or(-1), errorStatus);

        m_cache->saveFollowing(5, {card("a", 1), card("b", 2), card("c", 3)});
        const QList<StreamPreview> cached = runSync(service().fetchFollowing(5));
        // The cached list comes back whole and in the order it was saved, with "c" still third.
        QCOMPARE(cached.size(), 3);
        QCOMPARE(cached.at(2).username(), QStringLiteral("c"));
        // Another user's cache is not theirs.
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().fetchFollowing(6)));
    }

    void fetchFollowingKeepsTheLastListForOfflineUse()
    {
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(R"({"following":[{"username":"a","id":1},{"username":"b","id":2}]})"));
        // A good answer does two things: it is returned and it is saved under id 5.
        QCOMPARE(runSync(service().fetchFollowing(5)).size(), 2);
        QCOMPARE(m_cache->loadFollowing(5).size(), 2);

        // An empty list replaces the cache too.
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(R"({"following":[]})"));
        // If an empty answer left the cache alone, channels the user no longer follows would come
        // back at the next failure.
        QVERIFY(runSync(service().fetchFollowing(5)).isEmpty());
        QVERIFY(m_cache->loadFollowing(5).isEmpty());

        // Transport failures and rows of the wrong kind fall back as well.
        m_cache->saveFollowing(5, {card("a", 1)});
        site().on("GET", QStringLiteral("/api/user.php"), jsonText("down", 502));
        QCOMPARE(runSync(service().fetchFollowing(5)).size(), 1);
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(R"({"following":[{"username":"a","id":"1"}]})"));
        // The size alone cannot tell the cached card from the row just sent. The next check
        // settles it: without an id the same reply raises, so the row was not the one read here.
        QCOMPARE(runSync(service().fetchFollowing(5)).size(), 1);
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().fetchFollowing(0)));
    }

    // Without an id nothing is written and nothing is read: the list of user 5 still holds "a"
    // after a good answer, and a 401 raises although that list exists.
    void fetchFollowingWithoutAnIdLeavesTheCacheAlone()
    {
        m_cache->saveFollowing(5, {card("a", 1)});
        site().on("GET", QStringLiteral("/api/user.php"), jsonText(R"({"following":[{"username":"z"}]})"));
        QCOMPARE(runSync(service().fetchFollowing(0)).size(), 1);
        QCOMPARE(m_cache->loadFollowing(5).first().username(), QStringLiteral("a"));
        site().on("GET", QStringLiteral("/api/user.php"), jsonText("{}", 401));
        QVERIFY_THROWS_EXCEPTION(ApiException, runSync(service().fetchFollowing(0)));
    }

    // ---- subStatus -------------------------------------------------------------------------------

    void subStatusReplies_data()
    {
        // The test sends every one of these bodies with status 403, so the rows also show that the
        // status is not looked at.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("subscribed");
        QTest::addColumn<qint64>("tier");
        QTest::newRow("subscribed, no tier") << QByteArray(R"({"subscribed":true})") << true << qint64(0);
        // A tier with a fraction is cut, not rounded: 2.7 gives 2.
        QTest::newRow("tier 2") << QByteArray(R"({"subscribed":true,"tier":2.7})") << true << qint64(2);
        // Only a real true means subscribed. The tier is read on its own and stays 1.
        QTest::newRow("subscribed 1 is not true") << QByteArray(R"({"subscribed":1,"tier":1})") << false << qint64(1);
        // A body that is not an object gives the defaults, not subscribed and tier 0, without
        // raising.
        QTest::newRow("not an object") << QByteArray("[true]") << false << qint64(0);
        // A success of false does not cancel the other fields.
        QTest::newRow("success false is not read") << QByteArray(R"({"success":false,"subscribed":true,"tier":3})") << true << qint64(3);
    }

    void subStatusReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, subscribed);
        QFETCH(qint64, tier);
        site().on("GET", QStringLiteral("/api/subscriptions.php"), jsonText(body, 403));
        const SubStatus status = runSync(service().subStatus(42));
        QCOMPARE(status.subscribed(), subscribed);
        QCOMPARE(status.tier(), tier);
        QCOMPARE(calls(QStringLiteral("/api/subscriptions.php"), QStringLiteral("status")).first().queryValue(QStringLiteral("streamer_id")),
                 QStringLiteral("42"));
    }

    // A missing tier becomes 0, but a tier sent as text raises, even though it looks like a
    // number.
    void subStatusWithATextTierFails()
    {
        site().on("GET", QStringLiteral("/api/subscriptions.php"), jsonText(R"({"subscribed":true,"tier":"2"})"));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().subStatus(42)));
    }

    // ---- follow and unfollow ---------------------------------------------------------------------

    void followAnswers_data()
    {
        // The answer is true only for a success that is a real true. All other replies here give a
        // plain false, and an error text such as "Nope" is not raised.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        QTest::newRow("follow ok") << "follow" << 200 << QByteArray(R"({"success":true})") << true;
        QTest::newRow("unfollow ok") << "unfollow" << 200 << QByteArray(R"({"success":true})") << true;
        QTest::newRow("403 with an error") << "follow" << 403 << QByteArray(R"({"success":false,"error":"Nope"})") << false;
        QTest::newRow("success 1") << "follow" << 200 << QByteArray(R"({"success":1})") << false;
        QTest::newRow("not JSON") << "unfollow" << 200 << QByteArray("ok") << false;
    }

    void followAnswers()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        site().on("POST", QStringLiteral("/api/user.php"), jsonText(body, status));
        UserService users = service();
        // Only the chosen branch is evaluated, so just one request goes out, which the size check
        // below relies on.
        const bool answer = runSync(action == QLatin1String("follow") ? users.follow(77) : users.unfollow(77));
        QCOMPARE(answer, expected);
        const QList<RecordedRequest> sent = calls(QStringLiteral("/api/user.php"), action);
        QCOMPARE(sent.size(), 1);
        const QJsonObject json = sent.first().json();
        QCOMPARE(json.value("user_id").toInteger(), 77);
        // The same token travels three times: under two names in the body and once in the header.
        QCOMPARE(json.value("csrf_token").toString(), QStringLiteral("t1"));
        QCOMPARE(json.value("zelvane_csrf").toString(), QStringLiteral("t1"));
        QCOMPARE(sent.first().header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(sent.first().header("Origin"), origin().toUtf8());
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    }

    // Both writes use the same UserService, so a token kept inside it would show up as a second
    // "t1".
    void eachWriteTakesAFreshToken()
    {
        site().on("POST", QStringLiteral("/api/user.php"), jsonText(R"({"success":true})"));
        UserService users = service();
        runSync(users.follow(1));
        runSync(users.unfollow(1));
        const QList<RecordedRequest> sent = site().requestsTo(QStringLiteral("/api/user.php"));
        QCOMPARE(sent.at(0).header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(sent.at(1).header("X-CSRF-Token"), QByteArray("t2"));
    }

    // ---- uploads and the profile update ----------------------------------------------------------

    void uploadAvatarSendsTheFileAndReadsTheAddress_data()
    {
        // url is preferred to avatar, and whichever is found is returned as sent, so "a.png" gets
        // no site address. A success with neither is still a success, with no address.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "-" for none
        QTest::newRow("url") << QByteArray("{\"success\":true,\"url\":\"https://cdn/a.png\",\"avatar\":\"a.png\"}") << "https://cdn/a.png";
        QTest::newRow("avatar only") << QByteArray(R"({"success":true,"avatar":"a.png"})") << "a.png";
        QTest::newRow("neither") << QByteArray(R"({"success":true})") << "-";
    }

    void uploadAvatarSendsTheFileAndReadsTheAddress()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        // Closing writes the buffered bytes out; without it the upload could read an empty file.
        file.close();
        site().on("POST", QStringLiteral("/api/user.php"), jsonText(body));

        const std::optional<QString> url = runSync(service().uploadAvatar(path));
        QCOMPARE(url.value_or(QStringLiteral("-")), expected);
        const RecordedRequest sent = calls(QStringLiteral("/api/user.php"), QStringLiteral("upload-avatar")).first();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // Searching for pieces keeps the test free of the boundary text. The part must carry the
        // file's own name, the type that fits .png, and the bytes unchanged after the blank line.
        QVERIFY(sent.body.contains("name=\"avatar\"; filename=\"me.png\"\r\nContent-Type: image/png\r\n\r\nPNGDATA"));
        // The file part comes before the token fields. A missing token field makes indexOf give
        // -1, so this check fails then too.
        QVERIFY(sent.body.indexOf("name=\"avatar\"") < sent.body.indexOf("name=\"csrf_token\"\r\n\r\nt1"));
        QVERIFY(sent.body.contains("name=\"zelvane_csrf\"\r\n\r\nt1"));
        QCOMPARE(sent.header("X-CSRF-Token"), QByteArray("t1"));
    }

    void uploadFailures_data()
    {
        // The site's error text is used when there is one; otherwise the message names the kind of
        // upload that failed.
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("avatar refused") << false << QByteArray(R"({"success":false,"error":"Too big"})") << "Too big";
        QTest::newRow("avatar not JSON") << false << QByteArray("<html>") << "Avatar upload failed";
        QTest::newRow("banner without error") << true << QByteArray(R"({"success":false})") << "Banner upload failed";
    }

    void uploadFailures()
    {
        QFETCH(bool, banner);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // No type is known for this ending, so the part must go out as application/octet-stream.
        const QString path = dir.filePath(QStringLiteral("pic.weird"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        site().on("POST", QStringLiteral("/api/user.php"), jsonText(body, 400));
        UserService users = service();
        const ApiException e = apiFailure([&] { runSync(banner ? users.uploadBanner(path) : users.uploadAvatar(path)); });
        QCOMPARE(e.error(), message);
        // The reply came with 400, but an upload failure carries no status, unlike a failed
        // updateProfile.
        QVERIFY(!e.status());
        QVERIFY(site().last().body.contains("Content-Type: application/octet-stream"));
    }

    void updateProfileAnswers_data()
    {
        // Success takes both status 200 and a real success true. A refusal under another status
        // keeps that status, such as 422, while one under 200 carries none.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // "" for success
        QTest::addColumn<int>("errorStatus");
        QTest::newRow("200 success true") << 200 << QByteArray(R"({"success":true})") << "" << -1;
        QTest::newRow("200 not JSON") << 200 << QByteArray("saved") << "Update failed" << -1;
        // A page of HTML under status 200, such as a sign-in page, must not pass for a saved
        // profile.
        QTest::newRow("200 HTML page") << 200 << QByteArray("<html><body>Sign in</body></html>") << "Update failed" << -1;
        // The error text is used even though the body has no success field.
        QTest::newRow("200 object without success") << 200 << QByteArray(R"({"error":"Session expired"})") << "Session expired" << -1;
        QTest::newRow("200 success as text") << 200 << QByteArray(R"({"success":"true"})") << "Update failed" << -1;
        QTest::newRow("422 with error") << 422 << QByteArray(R"({"error":"Bad email"})") << "Bad email" << 422;
        QTest::newRow("400 not JSON") << 400 << QByteArray("bad") << "Update failed" << 400;
        QTest::newRow("200 success false") << 200 << QByteArray(R"({"success":false})") << "Update failed" << -1;
    }

    void updateProfileAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, errorStatus);
        site().on("POST", QStringLiteral("/api/user.php"), jsonText(body, status));
        // The caller's own csrf_token must not survive: the service writes "t1" over "mine" before
        // sending.
        const QJsonObject fields{{"bio", "hi"}, {"csrf_token", "mine"}};
        if (message.isEmpty()) {
            // There is no value to compare on success; an exception here would fail the row.
            runSync(service().updateProfile(fields));
        } else {
            const ApiException e = apiFailure([&] { runSync(service().updateProfile(fields)); });
            QCOMPARE(e.error(), message);
            QCOMPARE(e.status().value_or(-1), errorStatus);
        }
        // Checked after failures too, since the request is the same whatever the site answers.
        const QJsonObject sent = site().last().json();
        QCOMPARE(sent.value("bio").toString(), QStringLiteral("hi"));
        QCOMPARE(sent.value("csrf_token").toString(), QStringLiteral("t1"));
        QCOMPARE(sent.value("zelvane_csrf").toString(), QStringLiteral("t1"));
    }
};

// These tests show no window, so an application object without a GUI is enough, and the event loop
// still runs for the network.
QTEST_GUILESS_MAIN(TestUserService)
#include "tst_userservice.moc"
