/*
 * Checks how moderation replies are read, how moderation requests are built and how typed slash
 * commands are matched. The service tests script a reply for one address, run a call to its end
 * with runSync, then look at the value, the exception or the request that was recorded. Reading is
 * lenient about missing fields and strict about wrong kinds, while a refused write surfaces as an
 * ApiException. Writes go out with a token fetched anew through the auth service, so the fixture
 * and that service are built in this order before each test and taken down in reverse.
 */
#include "chat/moderationservice.h"
#include "chat/slashcommands.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>

using Call = std::function<QCoro::Task<>(ModerationService &)>;
// Lets a callable travel through a test table: writes_data() stores whole service calls in a
// column and writes() fetches them back.
Q_DECLARE_METATYPE(Call)

namespace {

// Takes raw bytes, not a JSON object, so that a test can also send a list, a bare string or
// something that isn't JSON at all under a JSON content type.
ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

QJsonObject parse(const QByteArray &json)
{
    // Text that is broken or not an object comes back as an empty object, so a typo in a table row
    // would read like a reply without fields.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Tables come in pairs with the function that runs them. Channel 7 and user 42 are used
// throughout, so a mix-up of the two numbers shows in the recorded requests.
class TestModeration : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Built on the fixture's client, so it must go first; being declared last gives the same order
    // if cleanup() doesn't run.
    std::unique_ptr<AuthService> m_auth;

    // Makes a new service for each use. In runSync(service().userInfo(7, 42)) the temporary lives
    // until the whole expression is done, which covers the run of the task; storing the task for
    // later would outlive it.
    ModerationService service() { return ModerationService(m_fx->client(), *m_auth); }
    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(QStringLiteral("/api/moderation.php"), action); }
    // One reply serves all actions of that method, since they share the address and differ only in
    // the action. pinnedAndSettings() makes use of this.
    void answer(const QByteArray &method, ScriptedReply reply) { m_fx->site().on(method, QStringLiteral("/api/moderation.php"), std::move(reply)); }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        // Makes each bootstrap hand out a new token, t1, then t2 and so on, which lets writes()
        // tell a fresh token from a reused one.
        m_fx->freshTokenPerBootstrap();
    }

    void cleanup()
    {
        // The auth service uses the fixture's client and so has to be gone before it.
        m_auth.reset();
        m_fx.reset();
    }

    // ---- readers -----------------------------------------------------------------------------------

    void userInfoReads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Numbers are cut, not rounded: 42.9 gives 42.
        QTest::newRow("id decimal truncated") << QByteArray(R"({"id":42.9})") << "id" << QVariant(42);
        QTest::newRow("id absent") << QByteArray(R"({})") << "id" << QVariant(0);
        QTest::newRow("username trimmed") << QByteArray(R"({"username":"  sara "})") << "username" << QVariant("sara");
        // The fallback takes the trimmed username, not the raw one.
        QTest::newRow("display name absent falls back") << QByteArray(R"({"username":" sara "})") << "displayName" << QVariant("sara");
        QTest::newRow("display name null falls back") << QByteArray(R"({"username":"sara","display_name":null})") << "displayName" << QVariant("sara");
        // Only an absent or null display name falls back to the username. A name sent as empty
        // text is taken at its word.
        QTest::newRow("empty display name stays") << QByteArray(R"({"username":"sara","display_name":""})") << "displayName" << QVariant("");
        QTest::newRow("display name trimmed") << QByteArray(R"({"display_name":" Sara M "})") << "displayName" << QVariant("Sara M");
        QTest::newRow("is_mod true") << QByteArray(R"({"is_mod":true})") << "isMod" << QVariant(true);
        QTest::newRow("is_mod 1") << QByteArray(R"({"is_mod":1})") << "isMod" << QVariant(true);
        // Flags accept true and the number 1. Text is read as false without failing, unlike ids
        // and names, where a wrong kind throws.
        QTest::newRow("is_mod text 1") << QByteArray(R"({"is_mod":"1"})") << "isMod" << QVariant(false);
        QTest::newRow("is_mod text true") << QByteArray(R"({"is_mod":"true"})") << "isMod" << QVariant(false);
        QTest::newRow("is_chat_banned 1") << QByteArray(R"({"is_chat_banned":1})") << "isChatBanned" << QVariant(true);
        QTest::newRow("is_site_banned 0") << QByteArray(R"({"is_site_banned":0})") << "isSiteBanned" << QVariant(false);
        QTest::newRow("followers") << QByteArray(R"({"follower_count":12})") << "followerCount" << QVariant(12);
        // The default picture counts as having no avatar, so the caller gets no address for it.
        QTest::newRow("avatar default") << QByteArray(R"({"avatar":"default.png"})") << "avatarUrl" << QVariant("");
        QTest::newRow("avatar empty") << QByteArray(R"({"avatar":"  "})") << "avatarUrl" << QVariant("");
        QTest::newRow("avatar http kept") << QByteArray("{\"avatar\":\"https://cdn.example/a.png\"}") << "avatarUrl" << QVariant("https://cdn.example/a.png");
        // A bare name is placed under the site's upload folder and encoded, the space becoming
        // %20. SITE stands for the fixture's address, which is known only at run time.
        QTest::newRow("avatar bare name") << QByteArray(R"({"avatar":"a b.png"})") << "avatarUrl" << QVariant("SITE/uploads/avatars/a%20b.png");
        // A name that would lead out of the upload folder gives no address at all.
        QTest::newRow("avatar climbing out") << QByteArray(R"({"avatar":"../x.png"})") << "avatarUrl" << QVariant("");
    }

    void userInfoReads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const ModUserInfo u = ModUserInfo::fromJson(parse(reply));
        // Values are compared as text, so one table can hold numbers, flags and strings. A missing
        // avatar address becomes empty text here, and a mistyped field name would also read as
        // empty.
        const QHash<QString, QVariant> got{
            {"id", QVariant(qint64(u.id))}, {"username", u.username}, {"displayName", u.displayName}, {"isMod", u.isMod}, {"isChatBanned", u.isChatBanned}, {"isSiteBanned", u.isSiteBanned}, {"followerCount", QVariant(qint64(u.followerCount))}, {"avatarUrl", u.avatarUrl().value_or(QString())}};
        QString want = expected.toString();
        want.replace(QLatin1String("SITE"), m_fx->siteUrl());
        QCOMPARE(got.value(field).toString(), want);
    }

    void userInfoWrongShapeFails_data()
    {
        // Text that looks like a number is not converted: "7" as an id throws, where a missing id
        // simply reads as 0.
        QTest::addColumn<QByteArray>("user");
        QTest::newRow("id text") << QByteArray(R"({"id":"7"})");
        QTest::newRow("follower_count text") << QByteArray(R"({"follower_count":"7"})");
        QTest::newRow("username number") << QByteArray(R"({"username":7})");
        QTest::newRow("display_name list") << QByteArray(R"({"display_name":[]})");
    }

    void userInfoWrongShapeFails()
    {
        QFETCH(QByteArray, user);
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, ModUserInfo::fromJson(parse(user)));
    }

    void userInfoRequestAndRoles_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("role"); // "-" for none
        QTest::addColumn<bool>("canModerate");
        QTest::addColumn<bool>("isSiteAdmin");
        QTest::addColumn<bool>("isSelf");

        // The role keeps its capitals and loses its blanks. That canModerate is still true shows
        // that roles are compared without regard to case.
        QTest::newRow("moderator with blanks") << QByteArray(R"({"success":true,"user":{},"actor_role":"  Moderator "})") << "Moderator" << true << false << false;
        // The texts "0" and "false" count as having no role, the same as a value that isn't text.
        QTest::newRow("role 0") << QByteArray(R"({"success":true,"user":{},"actor_role":"0"})") << "-" << false << false << false;
        QTest::newRow("role false") << QByteArray(R"({"success":true,"user":{},"actor_role":"false"})") << "-" << false << false << false;
        QTest::newRow("role not text") << QByteArray(R"({"success":true,"user":{},"actor_role":1})") << "-" << false << false << false;
        QTest::newRow("viewer") << QByteArray(R"({"success":true,"user":{},"actor_role":"viewer"})") << "viewer" << false << false << false;
        // The reply's own flag can grant what the role doesn't: a viewer with can_moderate 1 may
        // moderate. As text the flag has no effect, as the next row shows.
        QTest::newRow("flag 1 wins") << QByteArray(R"({"success":true,"user":{},"actor_role":"viewer","can_moderate":1})") << "viewer" << true << false << false;
        QTest::newRow("flag text ignored") << QByteArray(R"({"success":true,"user":{},"can_moderate":"1"})") << "-" << false << false << false;
        QTest::newRow("site admin") << QByteArray(R"({"success":true,"user":{},"actor_role":"SITE_ADMIN"})") << "SITE_ADMIN" << true << true << false;
        QTest::newRow("streamer self") << QByteArray(R"({"success":true,"user":{},"actor_role":"streamer","is_self":true})") << "streamer" << true << false << true;
    }

    void userInfoRequestAndRoles()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, role);
        QFETCH(bool, canModerate);
        QFETCH(bool, isSiteAdmin);
        QFETCH(bool, isSelf);
        answer("GET", jsonText(reply));
        const ModUserPayload p = runSync(service().userInfo(7, 42));
        // A dash stands for no role, so that an empty role and a missing one would not look alike.
        QCOMPARE(p.actorRole.value_or(QStringLiteral("-")), role);
        QCOMPARE(p.canModerate(), canModerate);
        QCOMPARE(p.isSiteAdmin(), isSiteAdmin);
        QCOMPARE(p.isSelf, isSelf);
        // The address carries the user and the channel by name, which catches the two numbers of
        // the call being swapped.
        const RecordedRequest sent = calls(QStringLiteral("user_info")).first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.queryValue(QStringLiteral("user_id")), QStringLiteral("42"));
        QCOMPARE(sent.queryValue(QStringLiteral("channel_id")), QStringLiteral("7"));
        QCOMPARE(sent.header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent.header("Referer"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QVERIFY(!sent.header("User-Agent").isEmpty());
        // A read must not cost a token: the bootstrap call belongs to writes only.
        QCOMPARE(m_fx->mobileCalls(QStringLiteral("bootstrap")).size(), 0);
    }

    void userInfoFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message"); // "" for a parse failure
        // The body is read in spite of the 403, so the server's own words reach the user.
        QTest::newRow("refused with error") << 403 << QByteArray(R"({"success":false,"error":"Not allowed"})") << "Not allowed";
        QTest::newRow("no error") << 200 << QByteArray(R"({"success":false})") << "Could not load user";
        QTest::newRow("not an object") << 200 << QByteArray(R"([1])") << "Could not load user";
        // The reply reports success but the user has the wrong kind. That is a reading failure,
        // not a refusal, and the empty message marks it as such.
        QTest::newRow("user not an object") << 200 << QByteArray(R"({"success":true,"user":"x"})") << "";
    }

    void userInfoFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        answer("GET", jsonText(reply, status));
        try {
            runSync(service().userInfo(7, 42));
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), message);
            // Failed reads carry no status, not even for the 403 row. Failed writes do carry
            // theirs; see writeRefusals().
            QVERIFY(!e.status().has_value());
        } catch (const JsonReader::TypeError &) {
            // Accepts a reading failure only in the row that expects one; in a row with a message
            // it fails the test.
            QVERIFY(message.isEmpty());
        }
    }

    void listReads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("names"); // the `name` of each entry returned
        // The 3 in the middle is not an object and is skipped, while its neighbours are kept.
        QTest::newRow("bans") << "recent_bans" << QByteArray(R"({"bans":[{"name":"a"},3,{"name":"b"}]})") << QStringList{"a", "b"};
        // A null list counts as missing, so the items key is tried. A value of another kind, as in
        // the next row, counts as present and gives an empty list.
        QTest::newRow("bans null, items") << "recent_bans" << QByteArray(R"({"bans":null,"items":[{"name":"i"}]})") << QStringList{"i"};
        QTest::newRow("bans not a list") << "recent_bans" << QByteArray(R"({"bans":{"name":"a"},"items":[{"name":"i"}]})") << QStringList{};
        QTest::newRow("bans reply a list") << "recent_bans" << QByteArray(R"([{"name":"a"}])") << QStringList{};
        QTest::newRow("categories") << "slash_suggest_categories" << QByteArray(R"({"categories":[{"name":"Chess"}],"items":[{"name":"x"}]})") << QStringList{"Chess"};
        // Unlike bans, categories have no second key to fall back on.
        QTest::newRow("categories no items fallback") << "slash_suggest_categories" << QByteArray(R"({"items":[{"name":"x"}]})") << QStringList{};
        QTest::newRow("users items") << "slash_suggest_users" << QByteArray(R"({"items":[{"name":"u"}]})") << QStringList{"u"};
        // A refusal gives an empty list instead of an exception: suggestions come up while typing,
        // and the caller has no error to handle.
        QTest::newRow("users refused") << "slash_suggest_users" << QByteArray(R"({"success":false,"error":"no"})") << QStringList{};
    }

    void listReads()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, names);
        answer("GET", jsonText(reply, 200));
        QList<QJsonObject> got;
        if (action == QLatin1String("recent_bans"))
            got = runSync(service().recentBans(7));
        else if (action == QLatin1String("slash_suggest_categories"))
            got = runSync(service().slashSuggestCategories(QStringLiteral(" ch ")));
        else
            got = runSync(service().slashSuggestUsers(QStringLiteral(" sa "), 7));
        QStringList gotNames;
        for (const QJsonObject &o : got)
            gotNames << o.value(QLatin1String("name")).toString();
        QCOMPARE(gotNames, names);
        const RecordedRequest sent = calls(action).first();
        // The typed text was passed with blanks around it and must arrive trimmed, " sa " as "sa".
        // Bans take no search text, so they have nothing to compare.
        if (action != QLatin1String("recent_bans"))
            QCOMPARE(sent.queryValue(QStringLiteral("q")), action.contains("users") ? QStringLiteral("sa") : QStringLiteral("ch"));
    }

    void suggestionQueries()
    {
        // The reply fits only the categories call. The users call is made for its request, and its
        // result is not looked at.
        answer("GET", jsonText(R"({"categories":[]})"));
        runSync(service().slashSuggestCategories(QStringLiteral("  ")));
        runSync(service().slashSuggestUsers(QStringLiteral(" "), 7));
        runSync(service().slashSuggestCategories(QStringLiteral("a&b+c")));
        const QList<RecordedRequest> cats = calls(QStringLiteral("slash_suggest_categories"));
        // Blank text is handled in two ways: categories leave the parameter out, while users send
        // it empty, as checked below.
        QVERIFY(!cats.first().rawQuery.contains(QLatin1String("q=")));
        QCOMPARE(cats.last().queryValue(QStringLiteral("q")), QStringLiteral("a&b+c"));
        // The ampersand must be encoded or it would end the parameter, and the plus sign because
        // servers commonly read a bare one as a space.
        QVERIFY(cats.last().rawQuery.contains(QLatin1String("a%26b%2Bc")));
        const RecordedRequest users = calls(QStringLiteral("slash_suggest_users")).first();
        // Two forms are accepted so that the check doesn't depend on whether another parameter
        // follows.
        QVERIFY(users.rawQuery.contains(QLatin1String("q=&")) || users.rawQuery.endsWith(QLatin1String("q=")));
        QCOMPARE(users.queryValue(QStringLiteral("channel_id")), QStringLiteral("7"));
    }

    void pinnedAndSettings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<int>("minutes"); // -1 for none
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("subOnly");
        QTest::newRow("all set") << QByteArray(R"({"success":true,"pinned":{"id":5},"follow_only_minutes":30.7,"chat_locked":1,"chat_sub_only":true})") << true << 30 << true << true;
        // The same reply is judged differently by the two calls: a false success means no pinned
        // message, but the settings are still read. A lock sent as text is false.
        QTest::newRow("success ignored by settings") << QByteArray(R"({"success":false,"pinned":{"id":5},"follow_only_minutes":10,"chat_locked":"1"})") << false << 10 << false << false;
        QTest::newRow("pinned null") << QByteArray(R"({"success":true,"pinned":null})") << false << -1 << false << false;
        // A reply that isn't an object gives the defaults here and throws nothing.
        QTest::newRow("not an object") << QByteArray(R"("x")") << false << -1 << false << false;
    }

    void pinnedAndSettings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, pinned);
        QFETCH(int, minutes);
        QFETCH(bool, locked);
        QFETCH(bool, subOnly);
        answer("GET", jsonText(reply));
        // Both calls in this function get the one scripted reply, so each must pick out its own
        // part.
        const std::optional<QJsonObject> pin = runSync(service().getPinned(7));
        QCOMPARE(pin.has_value(), pinned);
        if (pin)
            QCOMPARE(pin->value(QLatin1String("id")).toInt(), 5);
        const ChatSettingsInfo s = runSync(service().getChatSettings(7));
        // -1 marks that no minutes were sent, which has to stay apart from a real 0.
        QCOMPARE(s.followOnlyMinutes.value_or(-1), minutes);
        QCOMPARE(s.chatLocked, locked);
        QCOMPARE(s.chatSubOnly, subOnly);
        QCOMPARE(calls(QStringLiteral("get_pinned")).first().queryValue(QStringLiteral("channel_id")), QStringLiteral("7"));
        QCOMPARE(calls(QStringLiteral("get_chat_settings")).first().queryValue(QStringLiteral("channel_id")), QStringLiteral("7"));
    }

    // Minutes follow the strict rule for numbers. A flag sent as text in the same reply would only
    // read as false.
    void settingsMinutesOfTheWrongKindFail()
    {
        answer("GET", jsonText(R"({"follow_only_minutes":"10"})"));
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, runSync(service().getChatSettings(7)));
    }

    // ---- writes ------------------------------------------------------------------------------------

    void writes_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body"); // with TOKEN for the fresh token

        // Bodies are compared byte for byte, so the order of the keys counts: ids, then the token
        // under both names, then the extras. This isn't the alphabetical order a QJsonObject would
        // write, so building the body with one would fail these rows.
        QTest::newRow("timeout") << Call([](ModerationService &m) { return m.action("timeout", 7, 42, 10); }) << "timeout"
                                 << QByteArray(R"({"channel_id":7,"user_id":42,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN","duration":10})");
        // A user or message id of 0 means none, and its key is left out instead of being sent as
        // 0.
        QTest::newRow("pin with message 0, user 0") << Call([](ModerationService &m) { return m.action("pin_message", 7, 0, std::nullopt, 0); }) << "pin_message"
                                                    << QByteArray(R"({"channel_id":7,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN"})");
        QTest::newRow("delete") << Call([](ModerationService &m) { return m.action("delete_message", 7, 42, std::nullopt, 99); }) << "delete_message"
                                << QByteArray(R"({"channel_id":7,"user_id":42,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN","message_id":99})");
        QTest::newRow("unpin") << Call([](ModerationService &m) { return m.unpinMessage(7); }) << "unpin_message"
                               << QByteArray(R"({"channel_id":7,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN"})");
        // An empty optional passed on purpose sends null, which turns the rule off. Leaving the
        // argument out, as in the next row, sends no key and leaves the setting alone.
        QTest::newRow("followers-only off") << Call([](ModerationService &m) { return m.updateChatSettings(7, std::nullopt, std::nullopt, std::optional<int>()); })
                                            << "update_chat_settings" << QByteArray(R"({"channel_id":7,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN","follow_only_minutes":null})");
        QTest::newRow("lock only") << Call([](ModerationService &m) { return m.updateChatSettings(7, true, std::nullopt); })
                                   << "update_chat_settings" << QByteArray(R"({"channel_id":7,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN","chat_locked":true})");
        QTest::newRow("all settings") << Call([](ModerationService &m) { return m.updateChatSettings(7, false, true, std::optional<int>(30)); })
                                      << "update_chat_settings" << QByteArray(R"({"channel_id":7,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN","chat_locked":false,"chat_sub_only":true,"follow_only_minutes":30})");
        // The title comes before the tokens, and its quotes have to be escaped inside the JSON
        // text.
        QTest::newRow("title trimmed, quoted") << Call([](ModerationService &m) { return m.changeTitle(7, QStringLiteral("  Say \"hi\" ")); }) << "change_title"
                                               << QByteArray("{\"channel_id\":7,\"title\":\"Say \\\"hi\\\"\",\"csrf_token\":\"TOKEN\",\"zelvane_csrf\":\"TOKEN\"}");
        // The category comes first in this call and the channel second, the reverse of the order
        // in the body.
        QTest::newRow("category") << Call([](ModerationService &m) { return m.changeCategory(12, 7); }) << "change_category"
                                  << QByteArray(R"({"channel_id":7,"category_id":12,"csrf_token":"TOKEN","zelvane_csrf":"TOKEN"})");
    }

    void writes()
    {
        QFETCH(Call, call);
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        answer("POST", jsonText(R"({"success":true})"));
        // One service is kept for both calls, so a token remembered inside it would be noticed. It
        // needs a name because the stored call takes it by reference.
        ModerationService mod = service();
        runSync(call(mod));
        runSync(call(mod));
        const QList<RecordedRequest> sent = calls(action);
        QCOMPARE(sent.size(), 2);
        // Each write fetches its own fresh token.
        for (int i = 0; i < 2; ++i) {
            const QByteArray token = QStringLiteral("t%1").arg(i + 1).toUtf8();
            QCOMPARE(sent[i].method, QByteArray("POST"));
            // Works on a copy, so the TOKEN mark is still there for the second round. Both places
            // in the body are replaced.
            QCOMPARE(sent[i].body, QByteArray(body).replace("TOKEN", token));
            QCOMPARE(sent[i].header("X-CSRF-Token"), token);
            QCOMPARE(sent[i].header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(sent[i].header("Origin"), m_fx->siteUrl().toUtf8());
            QCOMPARE(sent[i].header("Accept"), QByteArray("application/json"));
            // The single query item leaves no room for ids or a token in the address; they belong
            // in the body and the header.
            QCOMPARE(sent[i].query.size(), 1);
        }
    }

    void writeRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("403 no error") << 403 << QByteArray(R"({"success":false})") << "Action failed";
        // A 401 is reported like other refusals: the call is not sent again with a new sign-in, as
        // the count at the end of the test confirms.
        QTest::newRow("401 with error") << 401 << QByteArray(R"({"success":false,"error":"Sign in first"})") << "Sign in first";
        QTest::newRow("200 error text in Persian") << 200 << QByteArray(R"({"success":false,"error":"اجازه ندارید"})") << QString::fromUtf8("اجازه ندارید");
        // Success must be the JSON value true. The text "true" is a refusal even with status 200.
        QTest::newRow("200 success text") << 200 << QByteArray(R"({"success":"true"})") << "Action failed";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "Action failed";
    }

    void writeRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        answer("POST", jsonText(reply, status));
        try {
            runSync(service().action(QStringLiteral("ban"), 7, 42));
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), message);
            // The status is kept even when it is 200, so a caller can tell a refusal in the body
            // from one by status.
            QCOMPARE(e.status(), std::optional<int>(status));
        }
        QCOMPARE(calls(QStringLiteral("ban")).size(), 1); // never repeated
    }

    void serverErrorPassesThrough()
    {
        answer("POST", jsonText("oops", 502));
        // A 502 leaves as a NetworkError, not an ApiException, so callers that want to show both
        // need to catch both.
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(service().action(QStringLiteral("ban"), 7, 42)));
    }

    void failedTokenSendsNothing()
    {
        // Both places a token might come from are made to fail: the bootstrap call and the site's
        // front page.
        m_fx->mobile(QStringLiteral("bootstrap"), ScriptedReply::json({{"success", false}}, 500));
        m_fx->site().on("GET", QStringLiteral("/"), jsonText("no token here", 500));
        bool failed = false;
        // Any exception will do. What counts is that the call doesn't end well and that no ban
        // request went out without a token.
        try {
            runSync(service().action(QStringLiteral("ban"), 7, 42));
        } catch (...) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(calls(QStringLiteral("ban")).size(), 0);
    }

    // ---- slash commands ----------------------------------------------------------------------------

    void slashFilter_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("not a command") << "hi /ban" << QStringList{};
        // Case is ignored, and the matches keep the order of the command table.
        QTest::newRow("un") << "/UN" << QStringList{"/unmod", "/unban", "/untime", "/unvip"};
        // Matching is from the start of the command, so "/t" doesn't find "/untime".
        QTest::newRow("t") << "/t" << QStringList{"/time", "/title"};
        QTest::newRow("on") << "/on" << QStringList{"/onlysubon", "/onlysuboff"};
        QTest::newRow("chat") << "/chat" << QStringList{"/chatoff", "/chaton"};
        QTest::newRow("ban prefix") << "/ban" << QStringList{"/ban"};
        // Once a space is typed, the first word has to be a whole command. "/ban " matches, and
        // "/bam sara" below finds nothing.
        QTest::newRow("ban and a space") << "/ban " << QStringList{"/ban"};
        QTest::newRow("BAN and a name") << "/BAN sara" << QStringList{"/ban"};
        QTest::newRow("bam and a name") << "/bam sara" << QStringList{};
        QTest::newRow("leading blanks") << "   /title" << QStringList{"/title"};
        // With no space in the input the tab stays part of the prefix, and no command begins that
        // way. When a space follows later, as in the next row, the word is cut at the tab and
        // "/ban" is found.
        QTest::newRow("tab is no space") << "/ban\t" << QStringList{};
        QTest::newRow("tab then space") << "/ban\tsara x" << QStringList{"/ban"};
        // The spaces switch to whole-word matching, so "/b" no longer finds "/ban" as a prefix.
        QTest::newRow("trailing blank kept, no match") << "/b  " << QStringList{};
    }

    void slashFilter()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, commands);
        QStringList got;
        for (const SlashCommand &c : filterSlashCommands(input))
            got << c.command;
        QCOMPARE(got, commands);
    }

    void slashTable()
    {
        // A lone slash is a prefix of each command, so the filter must return the full table in
        // its own order.
        const QList<SlashCommand> all = filterSlashCommands(QStringLiteral("/"));
        QCOMPARE(all, slashCommands());
        // Adding or removing a command means changing this count, and the first or last name too
        // if an end of the table moves.
        QCOMPARE(all.size(), 15);
        QCOMPARE(all.first().command, QStringLiteral("/mod"));
        QCOMPARE(all.last().command, QStringLiteral("/chaton"));
        // U+200C is the invisible non-joiner used in Persian spelling, easily lost when text is
        // copied or edited.
        QVERIFY(all[4].descriptionFa.contains(QChar(0x200C)));
        // The number is written in Persian digits; plain 10 would not match.
        QVERIFY(all[4].descriptionFa.contains(QString::fromUtf8("۱۰")));
        QVERIFY(all[5].descriptionFa.contains(QChar(0x200C)));
    }
};

// Starts an application without a GUI, as these tests need an event loop for the requests but draw
// nothing.
QTEST_GUILESS_MAIN(TestModeration)
#include "tst_moderation.moc"
