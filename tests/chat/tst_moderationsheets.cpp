/*
 * Drives the chat's moderation models (row buttons, pinned bar, user card, mod tools) against a
 * scripted HTTP site, a fake push socket and a fake clock, and checks both what they show and what
 * they send. A test scripts the replies first, then acts on a model, waits for a snack bar message
 * or a state change, and reads the recorded requests back. Network replies need the event loop to
 * run, while delays inside the code under test pass only when the test advances the fake clock.
 * Tests that need a live chat must call startChat before binding a list or pushing an event; the
 * card and tools tests run without one.
 */
#include "chat/chatmessage.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/ui/chatmoderator.h"
#include "chat/ui/chatusersheetmodel.h"
#include "chat/ui/livechatlist.h"
#include "chat/ui/modtoolsmodel.h"
#include "core/net/apiclient.h"
#include "core/settings/localestate.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "core/values/zvuser.h"
#include "support/fakeclock.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/provided.h"
#include "support/testenv.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace std::chrono_literals;

namespace {

// Gives the chat service a fixed token without any request. The value "t" differs from the "tok"
// that the fake site hands out, so a "tok" in a recorded moderation body shows that it came from
// the site's answer and not from the chat's token source.
class NoTokens : public ChatTokens
{
public:
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

// The username follows the id, so person(50) is "me50". Channel 7 is used throughout, so person(7)
// is the channel's owner and person(50) is somebody else.
ZvUser person(qint64 id, bool admin = false)
{
    ZvUser::Details d;
    d.isAdmin = admin;
    return ZvUser(id, QStringLiteral("me%1").arg(id), QStringLiteral("Me"), d);
}

// Builds the line a user taps on. The fixed names "bot" and "Bot" are what a card must fall back
// to when it has no answer about the user, and a userId of 0 makes a line that has no author.
ChatMessage line(qint64 id, qint64 userId, const QString &type = QStringLiteral("chat"))
{
    return ChatMessage::fromJson({{"id", id}, {"message", "hello"}, {"user_id", userId}, {"username", "bot"}, {"display_name", "Bot"}, {"message_type", type}, {"is_mod", 0}});
}

// Returns raw JSON rather than a ChatMessage, because it feeds the fake service's replies (history
// and pinned) and so goes through the real parsing.
QJsonObject row(qint64 id, qint64 userId)
{
    return {{"id", id}, {"message", QStringLiteral("line %1").arg(id)}, {"user_id", userId}, {"username", "u"}};
}

// Reads the ids through the model's role, so a comparison covers what a view would get, in row
// order, and not merely what the chat service holds.
QList<qint64> ids(const LiveChatList &model)
{
    QList<qint64> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), LiveChatList::IdRole).toLongLong();
    return out;
}

// Waits for the event loop until `done` holds (replies of the fake site are real sockets).
template<typename F>
bool settle(F done)
{
    // Returns at once when the condition already holds, and false after five seconds, so the
    // result has to be checked. It can't prove that something does not happen: for that, tests
    // wait for a later event or await the task first.
    return QTest::qWaitFor(done, 5000);
}

} // namespace

// The fixture shared by the tests: init builds it anew before a test function or data row runs,
// and cleanup takes it down afterwards. Models are locals of the tests, so they are gone before
// the service and the account they point to.
class TestModerationSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<AuthService> m_auth;
    // Empty means signed out. Models get it through viewer(), which reads it at the time of the
    // call, so a test can sign the user out after the model was built.
    std::optional<ZvUser> m_viewer;
    // Reads by action; writes all answer m_write.
    QHash<QString, ScriptedReply> m_reads;
    // The handler reads this when a request arrives, so a test can change the answer between two
    // actions of the same model.
    ScriptedReply m_write = ScriptedReply::json({{"success", true}});
    FakeClock m_clock;
    // Not owned: the sockets belong to the chat service that asked for them, and the pointers are
    // good only while it keeps them. The last one is the current connection.
    QList<FakePushSocket *> m_sockets;
    std::unique_ptr<ChatService> m_chat;

    // Matches the action in the URL's query, which writes carry as well as reads; their bodies
    // hold only the parameters. The count therefore tells how often an action reached the site,
    // whether it was accepted or refused.
    QList<RecordedRequest> calls(const QString &action) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_site->requestsTo(QStringLiteral("/api/moderation.php")))
            if (r.queryValue(QStringLiteral("action")) == action)
                out << r;
        return out;
    }
    // Hands out a getter instead of a value, so that a change of m_viewer is seen by models that
    // already exist.
    std::function<std::optional<ZvUser>()> viewer()
    {
        return [this] { return m_viewer; };
    }
    std::function<AuthService *()> auth()
    {
        return [this] { return m_auth.get(); };
    }

    // Loads the history over HTTP, then brings the push socket up. The reply must be scripted
    // before start, and goUp needs the socket that start asks the factory for, so the order of
    // these steps is fixed.
    void startChat(const QJsonArray &history)
    {
        m_site->on("GET", "/api/chat.php", ScriptedReply::json({{"messages", history}, {"pinned", QJsonValue::Null}}));
        ChatService::Dependencies deps;
        deps.timers = m_clock.factory();
        // Keeps a raw pointer before ownership passes to the service, which gives the test a hand
        // on the socket to raise it and to push events through it.
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            m_sockets << socket.get();
            return socket;
        };
        m_chat = std::make_unique<ChatService>(ApiClient::instance(), std::make_shared<NoTokens>(), std::move(deps));
        // The channel is 7 here and in every setChannelId and open call below, so the chat and the
        // models talk about the same one.
        runSync(m_chat->start(7));
        m_sockets.last()->goUp();
    }
    // Delivers an event and lets the service's update delay pass on the fake clock, so the bound
    // list can be checked as soon as this returns. Without the advance the change would still be
    // waiting.
    void push(const QByteArray &json)
    {
        m_sockets.last()->push(QJsonDocument::fromJson(json).object());
        m_clock.advance(ChatService::updateDelay);
    }

private Q_SLOTS:
    // The site comes first because the environment needs its address. The fields a test may have
    // changed are set back here, so that a data row does not inherit the scripts or the signed-out
    // viewer of the one before.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        m_viewer = person(50);
        m_reads.clear();
        m_write = ScriptedReply::json({{"success", true}});
        m_sockets.clear();
        // Answers any method on this path with the token "tok", the one that the expected bodies
        // and the X-CSRF-Token header contain.
        m_site->on("*", QStringLiteral("/api/mobile.php"), [](const RecordedRequest &) {
            return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
        });
        // Looks the action up at request time. An action nobody scripted gets success false, so a
        // test has to script the reads whose answers it relies on.
        m_site->on("GET", QStringLiteral("/api/moderation.php"), [this](const RecordedRequest &r) {
            return m_reads.value(r.queryValue(QStringLiteral("action")), ScriptedReply::json({{"success", false}}));
        });
        m_site->on("POST", QStringLiteral("/api/moderation.php"), [this](const RecordedRequest &) { return m_write; });
    }

    // Takes things down in the reverse order of their making: the chat before the account and the
    // environment, and the site last, so nothing is left talking to a server that is gone.
    void cleanup()
    {
        m_chat.reset();
        m_auth.reset();
        m_env.reset();
        m_site.reset();
    }

    // ---- the row buttons and the pinned bar ---------------------------------------------------------

    void rowActions_data()
    {
        // The bodies are compared byte for byte, so the order of the keys counts too. Only delete
        // and pin carry message_id, and only timeout carries duration; 0 minutes stands for an
        // action without one. Timeout and ban leave rows 1, 2 and 3 in place, because the fake
        // site pushes no event that would remove the user's lines.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QList<qint64>>("rowsAfter");
        QTest::newRow("delete") << "delete_message" << 0
                                << QByteArray(R"({"channel_id":7,"user_id":9,"csrf_token":"tok","zelvane_csrf":"tok","message_id":2})")
                                << "Message deleted" << QList<qint64>{1, 3};
        QTest::newRow("pin") << "pin_message" << 0
                             << QByteArray(R"({"channel_id":7,"user_id":9,"csrf_token":"tok","zelvane_csrf":"tok","message_id":2})")
                             << "Message pinned" << QList<qint64>{1, 2, 3};
        QTest::newRow("timeout 1h") << "timeout" << 60
                                    << QByteArray(R"({"channel_id":7,"user_id":9,"csrf_token":"tok","zelvane_csrf":"tok","duration":60})")
                                    << "Timed out for 60 min" << QList<qint64>{1, 2, 3};
        QTest::newRow("ban") << "ban" << 0 << QByteArray(R"({"channel_id":7,"user_id":9,"csrf_token":"tok","zelvane_csrf":"tok"})")
                             << "User banned from chat" << QList<qint64>{1, 2, 3};
    }

    void rowActions()
    {
        QFETCH(QString, action);
        QFETCH(int, minutes);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QList<qint64>, rowsAfter);
        startChat({row(1, 9), row(2, 9), row(3, 4)});
        // The answer to the pin itself holds just success, and no push follows in this test. The
        // pinned line is made readable here, so that the pinned bar has something to show.
        m_reads.insert("get_pinned", ScriptedReply::json({{"success", true}, {"pinned", row(2, 9)}}));
        LiveChatList chat;
        // Attached before bind, so it also watches the first fill. It fails the test if the
        // model's insert and remove signals don't fit its row counts, which a comparison of the
        // final ids would miss.
        QAbstractItemModelTester tester(&chat);
        chat.bind(m_chat.get());
        ChatModerator mod({.viewer = viewer(), .auth = auth()});
        mod.setList(&chat);
        mod.setChannelId(7);
        mod.setCanModerate(true);
        QSignalSpy told(&mod, &ChatModerator::snackBar);

        // Returns before the request is done; the snack bar message is the sign that the answer
        // came, after which the recorded request can be read.
        mod.modAction(action, line(2, 9), minutes);
        QVERIFY(settle([&] { return told.size() == 1; }));
        QCOMPARE(told.first().first().toString(), expected);
        const RecordedRequest sent = calls(action).first();
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("X-CSRF-Token"), QByteArray("tok"));
        // The moderator's own deletion and pin show without waiting for the chat's push.
        if (action == QLatin1String("pin_message"))
            QVERIFY(settle([&] { return chat.hasPinned(); }));
        // The deletion reaches the list through the delayed update as well, so the clock has to
        // move before the rows are compared: 1, 2, 3 becomes 1, 3.
        m_clock.advance(ChatService::updateDelay);
        QCOMPARE(ids(chat), rowsAfter);
        if (action == QLatin1String("pin_message"))
            QCOMPARE(chat.pinnedOrEmpty().id(), 2);
    }

    // The service's own error text must come out unchanged, whatever its language, and the line
    // must stay because the deletion was refused.
    void refusedRowActionSaysWhyAndChangesNothing()
    {
        startChat({row(1, 9), row(2, 9)});
        LiveChatList chat;
        chat.bind(m_chat.get());
        ChatModerator mod({.viewer = viewer(), .auth = auth()});
        mod.setList(&chat);
        mod.setChannelId(7);
        mod.setCanModerate(true);
        QSignalSpy told(&mod, &ChatModerator::snackBar);
        m_write = ScriptedReply::json({{"success", false}, {"error", QStringLiteral("شما مدیر این چت نیستید")}}, 403);
        mod.modAction(QStringLiteral("delete_message"), line(2, 9));
        QVERIFY(settle([&] { return told.size() == 1; }));
        QCOMPARE(told.first().first().toString(), QStringLiteral("شما مدیر این چت نیستید"));
        // Lets a pending update land before the check. Otherwise a line removed by mistake would
        // still be in the list and the comparison would pass.
        m_clock.advance(ChatService::updateDelay);
        QCOMPARE(ids(chat), (QList<qint64>{1, 2}));

        // Signed out: the buttons do nothing.
        m_viewer.reset();
        // The awaited form is used here because no message is expected to wait for. Once it has
        // returned, the action is over, and a count of zero requests means something.
        runSync(mod.runModAction(QStringLiteral("ban"), line(2, 9), 0));
        QCOMPARE(calls(QStringLiteral("ban")).size(), 0);
    }

    // Here nobody acts locally; the pushed events alone change the list. Deleting 2 from 1, 2, 3,
    // 4 leaves 1, 3, 4, and the purge of user 9 with ids 1 and 3 leaves 4.
    void pushedModerationReachesTheList()
    {
        startChat({row(1, 9), row(2, 4), row(3, 9), row(4, 5)});
        LiveChatList chat;
        QAbstractItemModelTester tester(&chat);
        chat.bind(m_chat.get());
        push(R"({"type":"delete_message","message_id":2})");
        QCOMPARE(ids(chat), (QList<qint64>{1, 3, 4}));
        push(R"({"type":"purge_user_messages","user_id":9,"message_ids":[1,3]})");
        QCOMPARE(ids(chat), (QList<qint64>{4}));
        push(R"({"type":"pin_message","pinned":{"id":4,"message":"rules","user_id":5,"username":"u"}})");
        QCOMPARE(chat.pinnedOrEmpty().id(), 4);
        push(R"({"type":"pin_message","pinned":{"id":8,"message":"new rules","user_id":5,"username":"u"}})");
        QCOMPARE(chat.pinnedOrEmpty().message(), QStringLiteral("new rules"));
        push(R"({"type":"pin_message","pinned":null})");
        QVERIFY(!chat.hasPinned());
    }

    // Closing the bar means two things. A viewer hides it locally and sends nothing; a moderator
    // asks the service to unpin for everyone, so the bar stays until the chat reports it. A
    // moderator who is signed out can do neither, and the bar stays.
    void pinnedBarClose_data()
    {
        QTest::addColumn<bool>("canModerate");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("unpinsSent");
        QTest::addColumn<bool>("stillPinned");
        QTest::newRow("viewer hides it here") << false << true << 0 << false;
        QTest::newRow("moderator asks the service") << true << true << 1 << true;
        QTest::newRow("moderator signed out") << true << false << 0 << true;
    }

    void pinnedBarClose()
    {
        QFETCH(bool, canModerate);
        QFETCH(bool, signedIn);
        QFETCH(int, unpinsSent);
        QFETCH(bool, stillPinned);
        startChat({row(1, 9)});
        LiveChatList chat;
        chat.bind(m_chat.get());
        push(R"({"type":"pin_message","pinned":{"id":1,"message":"rules","user_id":9,"username":"u"}})");
        QVERIFY(chat.hasPinned());
        // Signing out comes after the chat is up and the line is pinned, so the three cases start
        // from the same visible bar.
        if (!signedIn)
            m_viewer.reset();
        ChatModerator mod({.viewer = viewer(), .auth = auth()});
        mod.setList(&chat);
        mod.setChannelId(7);
        mod.setCanModerate(canModerate);
        mod.dismissPinned();
        // dismissPinned returns before its request reaches the site, so the count is waited for
        // when one is expected.
        if (unpinsSent)
            QVERIFY(settle([&] { return calls(QStringLiteral("unpin_message")).size() == unpinsSent; }));
        QCOMPARE(calls(QStringLiteral("unpin_message")).size(), unpinsSent);
        // A moderator's bar goes when the chat reports the change, not before.
        QCOMPARE(chat.hasPinned(), stillPinned);
    }

    // The slash commands are offered to moderators, the channel's owner and site administrators, once
    // signed in (the composer's palette then follows the typed line).
    void whoIsOfferedTheCommands_data()
    {
        // The owner is recognised by the viewer's id being the channel's id: 7 on channel 7, with
        // canModerate false. The signed-out row has canModerate true, to show that the flag alone
        // is not enough without an account.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<qint64>("viewerId");
        QTest::addColumn<bool>("canModerate");
        QTest::addColumn<bool>("shown");
        QTest::newRow("moderator") << true << false << qint64(50) << true << true;
        QTest::newRow("owner") << true << false << qint64(7) << false << true;
        QTest::newRow("site admin") << true << true << qint64(50) << false << true;
        QTest::newRow("viewer") << true << false << qint64(50) << false << false;
        QTest::newRow("signed out") << false << false << qint64(0) << true << false;
    }

    void whoIsOfferedTheCommands()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, admin);
        QFETCH(qint64, viewerId);
        QFETCH(bool, canModerate);
        QFETCH(bool, shown);
        m_viewer = signedIn ? std::optional<ZvUser>(person(viewerId, admin)) : std::nullopt;
        ChatModerator mod({.viewer = viewer(), .auth = auth()});
        mod.setChannelId(7);
        mod.setCanModerate(canModerate);
        QCOMPARE(mod.canShowSlashPalette(), shown);
    }

    // The time-outs' labels: short in English, in words in Persian (no English left in its menus).
    void timeoutLabels_data()
    {
        // In English 60 minutes turns into an hour, while 90 stays "90m", as it is no whole number
        // of hours.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("label");
        QTest::newRow("30 en") << 30 << false << QStringLiteral("30m");
        QTest::newRow("60 en") << 60 << false << QStringLiteral("1h");
        QTest::newRow("90 en") << 90 << false << QStringLiteral("90m");
        QTest::newRow("30 fa") << 30 << true << QString::fromUtf8("30 دقیقه");
        QTest::newRow("60 fa") << 60 << true << QString::fromUtf8("1 ساعت");
    }
    void timeoutLabels()
    {
        QFETCH(int, minutes);
        QFETCH(bool, persian);
        QFETCH(QString, label);
        Provided<LocaleState> locale{nullptr};
        S::instance();
        locale->setPersianNow(persian);
        QCOMPARE(ChatModerator::minutesLabel(minutes), label);
        // Back to English before the test ends, since the other tests compare English texts.
        locale->setPersianNow(false);
    }
    // The followers-only drop-down speaks as the time-outs do.
    void followOnlyLabels_data()
    {
        // Joined with commas, so the order and the number of the choices are checked along with
        // their words. The last one, 24h, is the 1440 minutes that normalizeFollowMins can return.
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("labels");
        QTest::newRow("en") << false << QStringLiteral("Off,10m,30m,1h,24h");
        QTest::newRow("fa") << true << QString::fromUtf8("خاموش,10 دقیقه,30 دقیقه,1 ساعت,24 ساعت");
    }
    void followOnlyLabels()
    {
        QFETCH(bool, persian);
        QFETCH(QString, labels);
        Provided<LocaleState> locale{nullptr};
        S::instance();
        locale->setPersianNow(persian);
        QStringList shown;
        for (const QVariant &choice : ModToolsModel::followOnlyChoices())
            shown << choice.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(shown.join(QLatin1Char(',')), labels);
        locale->setPersianNow(false);
    }

    // ---- the user card -----------------------------------------------------------------------------

    void userCardRules_data()
    {
        // The signed-in user is 50 and the channel is 7 in these rows. The controls shown depend
        // on the reply's actor_role, on who wrote the line and on whether the local account is an
        // administrator; the "follow" column says whether the look-up succeeded.
        QTest::addColumn<bool>("viewerAdmin");
        QTest::addColumn<QByteArray>("reply"); // "" for a failed lookup
        QTest::addColumn<qint64>("authorId");
        QTest::addColumn<qint64>("messageId");
        QTest::addColumn<bool>("modControls");
        QTest::addColumn<bool>("messageActions");
        QTest::addColumn<bool>("siteBan");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("badges");

        const QByteArray mod = R"({"success":true,"actor_role":"moderator","user":{"id":9,"username":"bot","display_name":"Bot B","follower_count":3}})";
        QTest::newRow("moderator on a viewer") << false << mod << qint64(9) << qint64(5) << true << true << false << true << "";
        // A negative id belongs to a line the service has not numbered yet. It can't be named in a
        // delete or pin request, so the message actions go, while those on its author stay.
        QTest::newRow("optimistic line") << false << mod << qint64(9) << qint64(-3) << true << false << false << true << "";
        // Author 7 is the owner of channel 7, and a moderator gets no controls over the owner. The
        // reply still speaks of user 9, so it is the tapped line's author that decides.
        QTest::newRow("the owner's line") << false << mod << qint64(7) << qint64(5) << false << false << false << true << "";
        // The answer says is_self, and that outweighs the moderator role: nobody gets controls
        // over their own account.
        QTest::newRow("the viewer themself") << false
                                             << QByteArray(R"({"success":true,"actor_role":"moderator","is_self":true,"user":{"id":9}})") << qint64(9) << qint64(5)
                                             << false << false << false << true << "";
        // can_moderate is set in this reply, and the controls are still absent on an author who is
        // an administrator.
        QTest::newRow("admin with badge shown") << false
                                                << QByteArray(R"({"success":true,"can_moderate":1,"user":{"id":9,"is_admin":1,"show_admin_badge":true}})") << qint64(9) << qint64(5)
                                                << false << false << false << true << "Special";
        QTest::newRow("plain viewer") << false << QByteArray(R"({"success":true,"actor_role":"viewer","user":{"id":9,"is_vip":1}})")
                                      << qint64(9) << qint64(5) << false << false << false << true << "VIP";
        // An author who is already banned keeps the controls, as the ban has to be liftable from
        // the same card. The flags arrive as 1 or as true, and both count as set; the badges come
        // in a fixed order, Mod before Banned.
        QTest::newRow("banned author") << false
                                       << QByteArray(R"({"success":true,"actor_role":"streamer","user":{"id":9,"is_chat_banned":1,"is_mod":true}})") << qint64(9) << qint64(5)
                                       << true << true << false << true << "Mod,Banned";
        // The service calls this user a plain viewer, but the local account is an administrator's,
        // and that opens the full set including the site ban. The next row gets the same from the
        // reply's role with an ordinary local account.
        QTest::newRow("site admin, not a mod") << true << QByteArray(R"({"success":true,"actor_role":"viewer","user":{"id":9}})")
                                               << qint64(9) << qint64(5) << true << true << true << true << "";
        QTest::newRow("site admin role") << false << QByteArray(R"({"success":true,"actor_role":"site_admin","user":{"id":9}})")
                                         << qint64(9) << qint64(5) << true << true << true << true << "";
        // Without an answer the card falls back on what the local account says: an administrator
        // keeps the controls, and an ordinary user in the next row has none. Neither can follow,
        // because that needs the loaded user.
        QTest::newRow("lookup failed, admin") << true << QByteArray() << qint64(9) << qint64(5) << true << true << true << false << "";
        QTest::newRow("lookup failed, viewer") << false << QByteArray() << qint64(9) << qint64(5) << false << false << false << false << "";
    }

    void userCardRules()
    {
        QFETCH(bool, viewerAdmin);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, authorId);
        QFETCH(qint64, messageId);
        QFETCH(bool, modControls);
        QFETCH(bool, messageActions);
        QFETCH(bool, siteBan);
        QFETCH(bool, follow);
        QFETCH(QString, badges);
        m_viewer = person(50, viewerAdmin);
        m_reads.insert("user_info", reply.isEmpty() ? ScriptedReply::json({{"success", false}, {"error", "no"}}, 404) : ScriptedReply::text(reply, 200, "application/json"));
        ChatUserSheetModel card({.viewer = viewer(), .auth = auth(), .follow = {}});
        card.open(7, line(messageId, authorId));
        // open starts the look-up itself, so the card is loading as soon as the call returns.
        QVERIFY(card.loading());
        // Waits for loading to end and not for loaded, which stays false when the look-up fails.
        QVERIFY(settle([&] { return !card.loading(); }));
        QCOMPARE(card.showModControls(), modControls);
        QCOMPARE(card.showMessageActions(), messageActions);
        QCOMPARE(card.showSiteBan(), siteBan);
        QCOMPARE(card.loaded(), follow);
        QStringList shown;
        for (const QVariant &b : card.badges())
            shown << b.toMap().value("label").toString();
        QCOMPARE(shown.join(','), badges);
        // Three cases: the reply's display name if it has one, an empty name if the look-up worked
        // but gave none, and the tapped line's "Bot" if the look-up failed.
        QCOMPARE(card.name(), reply.contains("Bot B") ? QStringLiteral("Bot B") : (follow ? QString() : QStringLiteral("Bot")));
        const RecordedRequest asked = calls(QStringLiteral("user_info")).first();
        QCOMPARE(asked.queryValue("channel_id"), QStringLiteral("7"));
        QCOMPARE(asked.queryValue("user_id"), QString::number(authorId));
    }

    // Two reasons not to ask the service: nobody is signed in, which brings up the sign-in button,
    // or the line has user id 0 and so no author to look up, where signing in would not help.
    void userCardWithoutARequest_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("authorId");
        QTest::addColumn<bool>("signInShown");
        QTest::newRow("signed out") << false << qint64(9) << true;
        QTest::newRow("system line") << true << qint64(0) << false;
    }

    void userCardWithoutARequest()
    {
        QFETCH(bool, signedIn);
        QFETCH(qint64, authorId);
        QFETCH(bool, signInShown);
        if (!signedIn)
            m_viewer.reset();
        ChatUserSheetModel card({.viewer = viewer(), .auth = auth(), .follow = {}});
        card.open(7, line(5, authorId));
        QVERIFY(!card.loading());
        QCOMPARE(card.showSignIn(), signInShown);
        QVERIFY(!card.loaded());
        // With no request made, the names can come only from the tapped line.
        QCOMPARE(card.name(), QStringLiteral("Bot"));
        QCOMPARE(card.username(), QStringLiteral("bot"));
        QCOMPARE(calls(QStringLiteral("user_info")).size(), 0);
    }

    void userCardActionsReloadOnlyForTheAuthor()
    {
        int bannedAfter = 0;
        m_site->on("GET", QStringLiteral("/api/moderation.php"), [&](const RecordedRequest &) {
            // The site's ban state follows from its own record: once a ban request has been
            // received, later look-ups report the user as banned. The card can then show the ban
            // only by loading again.
            const bool banned = calls(QStringLiteral("ban")).size() > bannedAfter;
            return ScriptedReply::json({{"success", true}, {"actor_role", "moderator"}, {"user", QJsonObject{{"id", 9}, {"is_chat_banned", banned}}}});
        });
        ChatUserSheetModel card({.viewer = viewer(), .auth = auth(), .follow = {}});
        QSignalSpy told(&card, &ChatUserSheetModel::snackBar);
        card.open(7, line(5, 9));
        QVERIFY(settle([&] { return card.loaded(); }));
        runSync(card.runAction(QStringLiteral("pin_message"), 0));
        // A pin changes the message and not its author, so the count stays at the one look-up made
        // by open. The ban below changes the author and raises it to 2.
        QCOMPARE(calls(QStringLiteral("user_info")).size(), 1);
        QCOMPARE(calls(QStringLiteral("pin_message")).first().json().value("message_id").toInt(), 5);
        runSync(card.runAction(QStringLiteral("ban"), 0));
        QCOMPARE(calls(QStringLiteral("user_info")).size(), 2);
        QVERIFY(card.chatBanned());
        QCOMPARE(told.last().first().toString(), QStringLiteral("User banned from chat"));
        QVERIFY(!card.busy());
        // The site ban button lifts a site ban the author has.
        m_site->on("GET", QStringLiteral("/api/moderation.php"), ScriptedReply::json({{"success", true}, {"actor_role", "site_admin"}, {"user", QJsonObject{{"id", 9}, {"is_site_banned", 1}}}}));
        // The card must know of the site ban before the button is used: the same "site_ban" action
        // is sent as site_unban when the loaded author already has one.
        runSync(card.load());
        runSync(card.runAction(QStringLiteral("site_ban"), 0));
        QCOMPARE(calls(QStringLiteral("site_unban")).size(), 1);
        QCOMPARE(told.last().first().toString(), QStringLiteral("Site ban removed"));
        // A refusal says the service's words and leaves the card.
        m_write = ScriptedReply::json({{"success", false}}, 403);
        // The refusal has no error text, so the general "Action failed" is shown.
        runSync(card.runAction(QStringLiteral("timeout"), 5));
        QCOMPARE(told.last().first().toString(), QStringLiteral("Action failed"));
        QCOMPARE(calls(QStringLiteral("timeout")).first().json().value("duration").toInt(), 5);
    }

    void userCardFollow()
    {
        QList<std::pair<qint64, bool>> asked;
        bool answers = true;
        m_reads.insert("user_info", ScriptedReply::json({{"success", true}, {"user", QJsonObject{{"id", 9}, {"is_following", false}}}}));
        // The lambda captures the two locals by reference and may run as long as the card lives.
        // They are declared before the card, so they outlast it.
        ChatUserSheetModel card({.viewer = viewer(), .auth = auth(), .follow = [&](qint64 id, bool follow) -> QCoro::Task<bool> {
                                     asked << std::make_pair(id, follow);
                                     co_return answers;
                                 }});
        card.open(7, line(5, 9));
        QVERIFY(settle([&] { return card.loaded(); }));
        runSync(card.runFollow());
        // The loaded user has is_following false, so the button asks for true: the request is the
        // opposite of the state the card last loaded. Success then causes the second look-up.
        QCOMPARE(asked, (QList<std::pair<qint64, bool>>{{9, true}}));
        QCOMPARE(calls(QStringLiteral("user_info")).size(), 2);
        answers = false; // a failed request: no reload
        runSync(card.runFollow());
        QCOMPARE(calls(QStringLiteral("user_info")).size(), 2);
        QVERIFY(!card.busy());
        // The reply gave an id and no username, so the profile page gets an empty username and has
        // to find the user by the seed's id 9.
        const QVariantMap args = card.profileArguments();
        QCOMPARE(args.value("username").toString(), QString());
        QCOMPARE(args.value("seedUser").value<ZvUser>().id(), 9);
    }

    // Reloads overlap (after an action, a follow, a sign-in): the card shows the latest load's answer,
    // whichever order the answers land in.
    void userCardShowsItsLatestLoad_data()
    {
        // The numbers are positions in the list of held requests, which shrinks as they are
        // released. After the older one is let go at 0 the newer one moves to 0, hence {0, 0}; {1,
        // 0} lets the newer one through first.
        QTest::addColumn<QList<int>>("landing"); // the order the held answers are let through
        QTest::newRow("in order") << QList<int>{0, 0};
        QTest::newRow("the newer first") << QList<int>{1, 0};
    }

    void userCardShowsItsLatestLoad()
    {
        QFETCH(QList<int>, landing);
        int asked = 0;
        m_site->on("GET", QStringLiteral("/api/moderation.php"), [&](const RecordedRequest &) {
            static const char *const names[] = {"Opened", "Older", "Newer"};
            const ScriptedReply answer = ScriptedReply::json({{"success", true}, {"actor_role", "moderator"}, {"user", QJsonObject{{"id", 9}, {"display_name", names[std::min(asked, 2)]}}}});
            // The first look-up is answered at once so that the card opens; later ones wait for
            // release. The name is picked before the counter goes up, so the requests get
            // "Opened", "Older" and "Newer" in that order.
            return ++asked == 1 ? answer : ScriptedReply::held(answer);
        });
        ChatUserSheetModel card({.viewer = viewer(), .auth = auth(), .follow = {}});
        card.open(7, line(5, 9));
        QVERIFY(settle([&] { return card.loaded(); }));
        // Neither task is awaited here, so both look-ups are under way together. They are kept in
        // variables because the test asks them later whether they are done.
        QCoro::Task<> older = card.load();
        QCoro::Task<> newer = card.load();
        // Both requests must have arrived before any is released, or the positions in "landing"
        // would point at the wrong one.
        QVERIFY(settle([&] { return m_site->heldRequests().size() == 2; }));
        for (const int index : landing)
            QVERIFY(m_site->release(index));
        QVERIFY(settle([&] { return older.isReady() && newer.isReady(); }));
        QCOMPARE(card.name(), QStringLiteral("Newer"));
        QVERIFY(!card.loading());
    }

    // ---- the mod tools -----------------------------------------------------------------------------

    void followOnlyNormalised_data()
    {
        // The value goes to the nearest of 0, 10, 30, 60 and 1440, and a tie goes to the smaller:
        // 20 lies midway between 10 and 30 and gives 10, and 750 lies midway between 60 and 1440
        // and gives 60, while 751 gives 1440. Values below 0 or above 1440 end at the nearest end.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("shown");
        for (const auto &[in, out] : QList<std::pair<int, int>>{{0, 0}, {-4, 0}, {5, 0}, {10, 10}, {15, 10}, {20, 10}, {45, 30}, {750, 60}, {751, 1440}, {1440, 1440}, {9999, 1440}})
            QTest::addRow("%d", in) << in << out;
    }

    void followOnlyNormalised()
    {
        QFETCH(int, minutes);
        QFETCH(int, shown);
        QCOMPARE(ModToolsModel::normalizeFollowMins(minutes), shown);
    }

    void modToolsOpen_data()
    {
        // Owners and administrators get a fourth tab. The minutes are rounded to a choice before
        // they are shown: 15 becomes "10 min", 45 becomes "30 min", and 5 becomes "Off". Empty
        // settings stand for a failed read.
        QTest::addColumn<bool>("ownerOrAdmin");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("locked");
        QTest::newRow("moderator, 15 min") << false << QByteArray(R"({"follow_only_minutes":15,"chat_locked":1})") << 3 << 10 << "10 min" << true;
        QTest::newRow("owner, 45 min") << true << QByteArray(R"({"follow_only_minutes":45})") << 4 << 30 << "30 min" << false;
        QTest::newRow("5 min is off") << true << QByteArray(R"({"follow_only_minutes":5})") << 4 << 0 << "Off" << false;
        QTest::newRow("settings fail") << true << QByteArray() << 4 << 0 << "Off" << false;
    }

    void modToolsOpen()
    {
        QFETCH(bool, ownerOrAdmin);
        QFETCH(QByteArray, settings);
        QFETCH(int, tabs);
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(bool, locked);
        m_reads.insert("get_chat_settings", settings.isEmpty() ? ScriptedReply::text("oops", 500) : ScriptedReply::text(settings, 200, "application/json"));
        // The entries differ in what they know about the user: a name gives "@bot", an id alone
        // "@4", and an empty entry a bare "@". Entries with gaps still keep their row.
        m_reads.insert("recent_bans", ScriptedReply::json({{"bans", QJsonArray{QJsonObject{{"target_username", "bot"}, {"target_id", 9}}, QJsonObject{{"user_id", 4}}, QJsonObject{}}}}));
        m_reads.insert("slash_suggest_categories", ScriptedReply::json({{"categories", QJsonArray{QJsonObject{{"id", 3}, {"name", "Chess"}}}}}));
        ModToolsModel tools({.auth = auth(), .timers = m_clock.factory()});
        tools.open(7, QStringLiteral(" Art "), QStringLiteral("Hi"), ownerOrAdmin);
        QCOMPARE(tools.tabCount(), tabs);
        QCOMPARE(tools.openingCategory(), QStringLiteral("Art"));
        // A good start is over once the category rows are in, and the settings and bans are
        // checked right after. A failed one never fills those rows, so there the test waits for
        // the settings request instead.
        if (!settings.isEmpty())
            QVERIFY(settle([&] { return !tools.categoryRows().isEmpty(); }));
        else
            QVERIFY(settle([&] { return calls(QStringLiteral("get_chat_settings")).size() == 1; }));
        QCOMPARE(tools.followOnlyChoice(), choice);
        QCOMPARE(tools.followOnlyText(), text);
        QCOMPARE(tools.chatLocked(), locked);
        if (!settings.isEmpty()) {
            QStringList bans;
            for (const QVariant &b : tools.recentBanRows())
                bans << b.toMap().value("label").toString();
            QCOMPARE(bans, (QStringList{"@bot", "@4", "@"}));
        } else {
            QVERIFY(tools.recentBanRows().isEmpty()); // a failed start leaves the defaults, silently
        }
    }

    void userField_data()
    {
        // What is typed may be an id or a name. Spaces around it and a leading @ are dropped;
        // digits are taken as an id with no look-up, and other text is looked up unless it can't
        // be a username.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("users"); // the lookup's answer
        QTest::addColumn<qint64>("sentUser"); // 0: nothing sent
        QTest::addColumn<bool>("looked");
        QTest::newRow("an id") << "42" << QByteArray() << qint64(42) << false;
        QTest::newRow("an id with @") << " @42 " << QByteArray() << qint64(42) << false;
        // 0 is no user's id: nothing is sent, and it is not looked up as a name either.
        QTest::newRow("id 0") << "0" << QByteArray() << qint64(0) << false;
        QTest::newRow("a name") << "@reza_plays" << QByteArray(R"({"users":[{"id":9102,"username":"reza_plays"},{"id":3,"username":"reza_plays2"}]})")
                                << qint64(9102) << true;
        // The suggestions are the names that start with the text: only the one that is the text counts.
        QTest::newRow("a longer name only") << "sara" << QByteArray(R"({"users":[{"id":9101,"username":"sara.gamer"}]})") << qint64(0) << true;
        QTest::newRow("the exact one, not the first") << "SARA"
                                                      << QByteArray(R"({"users":[{"id":9101,"username":"sara.gamer"},{"id":55,"username":"Sara"}]})") << qint64(55) << true;
        // The service may also answer with "items" and "name" in place of "users" and "username".
        // The comparison ignores case, so "mina" finds "Mina".
        QTest::newRow("named by name") << "mina" << QByteArray(R"({"items":[{"id":8,"name":"Mina"}]})") << qint64(8) << true;
        // Entries that name nobody: the service's first pick is the one.
        QTest::newRow("entries without names") << "reza" << QByteArray(R"({"users":[{"id":9102},{"id":3}]})") << qint64(9102) << true;
        // The first entry has a name and it is another one, so it is passed over. The second has
        // no name to contradict the text, and its id 56 is taken.
        QTest::newRow("a longer name, then an unnamed entry")
            << "sara" << QByteArray(R"({"users":[{"id":9101,"username":"sara.gamer"},{"id":56}]})") << qint64(56) << true;
        QTest::newRow("nobody") << "ghost" << QByteArray(R"({"users":[]})") << qint64(0) << true;
        QTest::newRow("entry without id") << "ghost" << QByteArray(R"({"users":[{"username":"ghost"}]})") << qint64(0) << true;
        // The scripted reply would yield user 1, so the test fails if text with such characters is
        // sent to the look-up at all.
        QTest::newRow("not a name") << "a&b=c" << QByteArray(R"({"users":[{"id":1}]})") << qint64(0) << false;
        QTest::newRow("empty") << " @ " << QByteArray() << qint64(0) << false;
    }

    void userField()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, users);
        QFETCH(qint64, sentUser);
        QFETCH(bool, looked);
        m_reads.insert("slash_suggest_users", ScriptedReply::text(users, 200, "application/json"));
        ModToolsModel tools({.auth = auth(), .timers = m_clock.factory()});
        tools.open(7, QString(), QString(), false);
        QSignalSpy told(&tools, &ModToolsModel::snackBar);
        tools.timeoutUser(typed, 10);
        // Either outcome gives exactly one message, which makes it a common point to wait for
        // before counting requests.
        QVERIFY(settle([&] { return told.size() == 1; }));
        QCOMPARE(told.first().first().toString(), sentUser ? QStringLiteral("Timed out for 10 min") : QStringLiteral("User not found"));
        const QList<RecordedRequest> sent = calls(QStringLiteral("timeout"));
        QCOMPARE(sent.size(), sentUser ? 1 : 0);
        if (sentUser)
            QCOMPARE(sent.first().json().value("user_id").toInteger(), sentUser);
        QCOMPARE(calls(QStringLiteral("slash_suggest_users")).size(), looked ? 1 : 0);
    }

    void titleAndBans()
    {
        ModToolsModel tools({.auth = auth(), .timers = m_clock.factory()});
        // Row 0 has a name and no id, and row 1 has an id and no name. The two unban attempts
        // below use them by position.
        m_reads.insert("recent_bans", ScriptedReply::json({{"bans", QJsonArray{QJsonObject{{"username", "x"}}, QJsonObject{{"user_id", 4}}}}}));
        m_reads.insert("slash_suggest_categories", ScriptedReply::json({{"categories", QJsonArray{}}}));
        m_reads.insert("get_chat_settings", ScriptedReply::json({}));
        tools.open(7, QString(), QString(), true);
        QVERIFY(settle([&] { return tools.recentBanRows().size() == 2; }));
        // The spies are made after the opening reads are in, so the counts below cover the actions
        // alone.
        QSignalSpy told(&tools, &ModToolsModel::snackBar);
        QSignalSpy titled(&tools, &ModToolsModel::titleChanged);
        // An empty title or category sends nothing, and nothing is said to be done.
        tools.changeTitle(QStringLiteral("   "));
        QVERIFY(settle([&] { return !tools.busy(); }));
        tools.applyCategory(QStringLiteral(" "));
        QVERIFY(settle([&] { return !tools.busy(); }));
        QCOMPARE(told.size(), 0);
        QCOMPARE(calls(QStringLiteral("change_title")).size(), 0);
        QCOMPARE(calls(QStringLiteral("change_category")).size(), 0);
        tools.changeTitle(QStringLiteral(" New night "));
        QVERIFY(settle([&] { return titled.size() == 1; }));
        QVERIFY(settle([&] { return told.size() == 1; }));
        // The signal and the stored title carry the trimmed text, the same in both places, so the
        // page and the sheet agree.
        QCOMPARE(titled.first().first().toString(), QStringLiteral("New night"));
        QCOMPARE(tools.openingTitle(), QStringLiteral("New night"));
        QCOMPARE(told.last().first().toString(), QStringLiteral("Action completed"));
        // A recent ban without an id sends nothing and says why; one with an id unbans and reads again.
        tools.unbanRecent(0);
        QVERIFY(settle([&] { return told.size() == 2; }));
        QCOMPARE(calls(QStringLiteral("unban")).size(), 0);
        QCOMPARE(told.last().first().toString(), QStringLiteral("User not found"));
        tools.unbanRecent(1);
        QVERIFY(settle([&] { return told.size() == 3; }));
        QCOMPARE(calls(QStringLiteral("unban")).first().json().value("user_id").toInt(), 4);
        // One read from opening and one after the unban. The attempt on row 0 stopped before any
        // request and so added none.
        QCOMPARE(calls(QStringLiteral("recent_bans")).size(), 2);
        // A ban by a typed id shows in the recent bans while the sheet is still open.
        m_reads.insert("recent_bans", ScriptedReply::json({{"bans", QJsonArray{QJsonObject{{"target_username", "arash"}, {"target_id", 42}}}}}));
        tools.banUser(QStringLiteral("42"));
        QVERIFY(settle([&] { return told.size() == 4; }));
        QCOMPARE(told.last().first().toString(), S::bannedFromChat());
        QCOMPARE(calls(QStringLiteral("ban")).first().json().value("user_id").toInt(), 42);
        QCOMPARE(calls(QStringLiteral("recent_bans")).size(), 3);
        QCOMPARE(tools.recentBanRows().size(), 1);
        QCOMPARE(tools.recentBanRows().first().toMap().value("label").toString(), QStringLiteral("@arash"));
    }

    void oneActionAtATime()
    {
        ModToolsModel tools({.auth = auth(), .timers = m_clock.factory()});
        tools.open(7, QString(), QString(), true);
        // The write is held back, which keeps the first action running for as long as the test
        // needs to try a second one.
        m_write = ScriptedReply::held(ScriptedReply::json({{"success", true}}));
        QSignalSpy told(&tools, &ModToolsModel::snackBar);
        tools.setLocked(true);
        tools.banUser(QStringLiteral("42")); // ignored: the lock still runs
        QVERIFY(settle([&] { return m_site->heldRequests().size() == 1; }));
        QVERIFY(tools.busy());
        m_site->release();
        QVERIFY(settle([&] { return told.size() == 1; }));
        // The switch is read once the answer has arrived, and the ban that was asked for in the
        // meantime was dropped, not queued: its count stays 0 after the lock has finished.
        QVERIFY(tools.chatLocked());
        QCOMPARE(calls(QStringLiteral("ban")).size(), 0);
        QCOMPARE(calls(QStringLiteral("update_chat_settings")).first().body,
                 QByteArray(R"({"channel_id":7,"csrf_token":"tok","zelvane_csrf":"tok","chat_locked":true})"));
        // A refused switch keeps its old position.
        m_write = ScriptedReply::json({{"success", false}, {"error", "Only the streamer"}}, 403);
        tools.setSubOnly(true);
        QVERIFY(settle([&] { return told.size() == 2; }));
        QCOMPARE(told.last().first().toString(), QStringLiteral("Only the streamer"));
        QVERIFY(!tools.chatSubOnly());
        // Off sends null and shows Off.
        m_write = ScriptedReply::json({{"success", true}});
        tools.setFollowOnly(30);
        QVERIFY(settle([&] { return told.size() == 3; }));
        QCOMPARE(tools.followOnlyText(), QStringLiteral("30 min"));
        tools.setFollowOnly(0);
        QVERIFY(settle([&] { return told.size() == 4; }));
        // Looks at the raw bytes because a parsed toInt() would give 0 for null, for 0 and for a
        // missing key alike.
        QVERIFY(calls(QStringLiteral("update_chat_settings")).last().body.endsWith(R"("follow_only_minutes":null})"));
        QCOMPARE(tools.followOnlyText(), QStringLiteral("Off"));
    }

    void categories()
    {
        m_reads.insert("get_chat_settings", ScriptedReply::json({}));
        m_reads.insert("recent_bans", ScriptedReply::json({}));
        // Replaces the general handler with one that looks at the search text; other actions still
        // go through m_reads. An empty text gives both categories, "chat" one, "retro games" two,
        // and other text none. "slow" is held back so that its empty answer can land late.
        m_site->on("GET", QStringLiteral("/api/moderation.php"), [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action != QLatin1String("slash_suggest_categories"))
                return m_reads.value(action, ScriptedReply::json({{"success", false}}));
            const QString q = r.queryValue(QStringLiteral("q"));
            QJsonArray all{QJsonObject{{"id", 3}, {"name", "Chess"}}, QJsonObject{{"id", 5}, {"name", "Just Chatting"}}};
            if (q.toLower() == QLatin1String("chat"))
                all = {QJsonObject{{"id", 5}, {"name", "Just Chatting"}}};
            else if (q.toLower() == QLatin1String("retro games"))
                all = {QJsonObject{{"id", 11}, {"name", "Retro Games Live"}}, QJsonObject{{"id", 12}, {"name", "Retro Games"}}};
            else if (!q.isEmpty())
                all = {};
            const ScriptedReply answer = ScriptedReply::json({{"categories", all}});
            return q == QLatin1String("slow") ? ScriptedReply::held(answer) : answer;
        });
        ModToolsModel tools({.auth = auth(), .timers = m_clock.factory()});
        QSignalSpy told(&tools, &ModToolsModel::snackBar);
        QSignalSpy changed(&tools, &ModToolsModel::categoryChanged);
        tools.open(7, QStringLiteral("Art"), QString(), true);
        QVERIFY(settle([&] { return tools.categoryRows().size() == 2; }));

        // Typing waits for the pause: only the last text is searched.
        tools.categoryTyped(QStringLiteral("ch"));
        tools.categoryTyped(QStringLiteral("zzz"));
        // The pause passes on the fake clock, and a single search goes out. The total of 2 is the
        // list read at opening plus "zzz", so "ch" was never sent.
        m_clock.advance(220ms);
        QVERIFY(settle([&] { return !tools.searching(); }));
        QCOMPARE(calls(QStringLiteral("slash_suggest_categories")).last().queryValue("q"), QStringLiteral("zzz"));
        QCOMPARE(calls(QStringLiteral("slash_suggest_categories")).size(), 2);
        QCOMPARE(tools.categoryRows().size(), 2); // an empty answer shows the full list

        // Searches that overlap: the older answer, landing last, does not replace the newer one.
        tools.categoryTyped(QStringLiteral("slow"));
        m_clock.advance(220ms);
        // The slow search must have reached the site before the next text is typed, so that two
        // searches really overlap.
        QVERIFY(settle([&] { return m_site->heldRequests().size() == 1; }));
        tools.categoryTyped(QStringLiteral("chat"));
        m_clock.advance(220ms);
        QVERIFY(settle([&] { return tools.categoryRows().size() == 1; }));
        QVERIFY(m_site->release());
        QVERIFY(settle([&] { return m_site->heldRequests().isEmpty(); }));
        // The release only means that the site has let the answer go; the client still needs the
        // event loop to receive it. No change is expected, so there is no condition to wait for.
        // Had the late empty answer been taken, the full list of two would be back.
        QTest::qWait(50);
        QCOMPARE(tools.categoryRows().size(), 1);
        QCOMPARE(tools.categoryRows().first().toMap().value("name").toString(), QStringLiteral("Just Chatting"));
        QVERIFY(!tools.searching());
        tools.categoryTyped(QString());
        m_clock.advance(220ms);
        QVERIFY(settle([&] { return tools.categoryRows().size() == 2; }));

        // A tapped row is what is sent, and what the stream then shows, though the field was edited.
        tools.pickCategory(0);
        QVERIFY(tools.categoryRows().first().toMap().value("selected").toBool());
        // Row 0 is Chess with id 3. The picked row wins over the text in the field, so 3 is sent
        // and "Chess" is reported, not "Chess, edited".
        tools.applyCategory(QStringLiteral("Chess, edited"));
        QVERIFY(settle([&] { return changed.size() == 1; }));
        QCOMPARE(calls(QStringLiteral("change_category")).last().json().value("category_id").toInt(), 3);
        QCOMPARE(changed.last().first().toString(), QStringLiteral("Chess"));
        // The sheet's current category follows.
        QCOMPARE(tools.openingCategory(), QStringLiteral("Chess"));

        // Only a name of a new search that is the text itself: one that merely holds it is another.
        ModToolsModel fresh({.auth = auth(), .timers = m_clock.factory()});
        QSignalSpy freshTold(&fresh, &ModToolsModel::snackBar);
        QSignalSpy freshChanged(&fresh, &ModToolsModel::categoryChanged);
        // A separate model has no picked row, so applyCategory has to find the category from the
        // text alone.
        fresh.open(7, QString(), QString(), true);
        QVERIFY(settle([&] { return fresh.categoryRows().size() == 2; }));
        // The search returns "Retro Games Live" (11) before "Retro Games" (12). The exact name
        // wins over the first place, without regard to case, so 12 is sent, and the name reported
        // is the service's spelling.
        fresh.applyCategory(QStringLiteral("retro GAMES"));
        QVERIFY(settle([&] { return freshTold.size() == 1; }));
        QCOMPARE(calls(QStringLiteral("change_category")).last().json().value("category_id").toInt(), 12);
        QCOMPARE(freshChanged.last().first().toString(), QStringLiteral("Retro Games"));
        // The search finds "Just Chatting", which contains the text but is not equal to it, so
        // nothing is sent. The total stays at 2: Chess from the first model and Retro Games from
        // this one.
        fresh.applyCategory(QStringLiteral("CHAT"));
        QVERIFY(settle([&] { return freshTold.size() == 2; }));
        QCOMPARE(freshTold.last().first().toString(), QStringLiteral("Category not found"));
        QCOMPARE(calls(QStringLiteral("change_category")).size(), 2);
    }
};

// Creates the application object whose event loop the waits and the socket replies run on. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestModerationSheets)
#include "tst_moderationsheets.moc"
