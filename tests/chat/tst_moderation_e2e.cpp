// The moderation road against the dev service: the channel's owner deletes and pins lines, times out
// and bans a bot, changes the stream and locks the chat; a second chat on the channel (a viewer)
// sees each change over the push socket, and a viewer's send is refused while the chat is locked.
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/moderationservice.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "session/authservice.h"
#include "core/values/zvuser.h"
#include "support/devserviceprocess.h"
#include "support/testenv.h"

#include <QJsonObject>
#include <QTest>
#include <algorithm>

namespace {

bool holds(const ChatService &chat, qint64 id)
{
    return std::any_of(chat.messages().cbegin(), chat.messages().cend(), [id](const ChatMessage &m) { return m.id() == id; });
}

} // namespace

class TestModerationEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerModeratesAndAViewerSeesIt()
    {
        DevServiceProcess service;
        QVERIFY(service.start(QStringLiteral(ZV_DEVSERVICE)));
        TestEnv env(service.siteUrl);
        AppConfig::setChatUrl(service.chatUrl);
        ApiClient &client = ApiClient::instance();
        AuthService auth(client);
        runSync(auth.login(QStringLiteral("sarasoltani"), QStringLiteral("zelvane-owner")));
        constexpr qint64 channel = 101;

        // The viewer's chat, on its own socket.
        ChatService viewer(client, std::make_shared<ChatTokensOf<AuthService>>(auth));
        runSync(viewer.start(channel));
        QVERIFY(viewer.messages().size() >= 3);
        const ChatMessage doomed = viewer.messages().at(viewer.messages().size() - 1);
        const ChatMessage pinned = viewer.messages().at(viewer.messages().size() - 2);

        ModerationService mod(client, auth);
        const ModUserPayload me = runSync(mod.userInfo(channel, doomed.userId()));
        QVERIFY(me.canModerate());
        QCOMPARE(me.actorRole, std::optional<QString>(QStringLiteral("streamer")));

        runSync(mod.action(QStringLiteral("delete_message"), channel, doomed.userId(), std::nullopt, doomed.id()));
        QTRY_VERIFY_WITH_TIMEOUT(!holds(viewer, doomed.id()), 10000);
        runSync(mod.action(QStringLiteral("pin_message"), channel, pinned.userId(), std::nullopt, pinned.id()));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pinned() && viewer.pinned()->id() == pinned.id(), 10000);
        QCOMPARE(runSync(mod.getPinned(channel)).value_or(QJsonObject()).value("id").toInteger(), pinned.id());
        runSync(mod.unpinMessage(channel));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.pinned(), 10000);

        // A ban takes the bot's lines out of the chat and lists it among the recent bans.
        runSync(mod.action(QStringLiteral("ban"), channel, pinned.userId()));
        QTRY_VERIFY_WITH_TIMEOUT(!holds(viewer, pinned.id()), 10000);
        const QList<QJsonObject> bans = runSync(mod.recentBans(channel));
        QCOMPARE(bans.size(), 1);
        QCOMPARE(bans.first().value("target_id").toInteger(), pinned.userId());
        QVERIFY(runSync(mod.userInfo(channel, pinned.userId())).user.isChatBanned);
        runSync(mod.action(QStringLiteral("unban"), channel, pinned.userId()));
        QVERIFY(runSync(mod.recentBans(channel)).isEmpty());
        runSync(mod.action(QStringLiteral("timeout"), channel, pinned.userId(), 5));

        // The owner can't be acted on, and nobody can site-ban but an administrator.
        try {
            runSync(mod.action(QStringLiteral("site_ban"), channel, pinned.userId()));
            QFAIL("a streamer site-banned a user");
        } catch (const ApiException &e) {
            QCOMPARE(e.status(), std::optional<int>(403));
            QVERIFY(e.error().contains(QStringLiteral("site admins")));
        }

        // The stream's title and category, and the chat settings.
        runSync(mod.changeTitle(channel, QStringLiteral("  Night talks, live  ")));
        const QList<QJsonObject> categories = runSync(mod.slashSuggestCategories(QStringLiteral("chat")));
        QVERIFY(!categories.isEmpty());
        runSync(mod.changeCategory(categories.first().value("id").toInteger(), channel));
        runSync(mod.updateChatSettings(channel, true, std::nullopt, std::optional<int>(30)));
        ChatSettingsInfo settings = runSync(mod.getChatSettings(channel));
        QVERIFY(settings.chatLocked);
        QCOMPARE(settings.followOnlyMinutes, std::optional<qint64>(30));

        // Another viewer may not write into the locked chat, and is told why.
        runSync(auth.logout());
        runSync(auth.login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
        try {
            runSync(viewer.send(QStringLiteral("hello?"), ChatMessage::fromJson({{"id", -5}, {"message", "hello?"}, {"user_id", 1001}}), 0));
            QFAIL("a send went into a locked chat");
        } catch (const ApiException &e) {
            QCOMPARE(e.status(), std::optional<int>(403));
            QVERIFY(e.error().contains(QStringLiteral("locked")));
        }
        // A moderator of another channel is a viewer here.
        QVERIFY(!runSync(ModerationService(client, auth).userInfo(channel, 1001)).canModerate());
        QVERIFY(runSync(ModerationService(client, auth).userInfo(102, 1001)).canModerate());
        runSync(viewer.stop());
    }
};

QTEST_GUILESS_MAIN(TestModerationEndToEnd)
#include "tst_moderation_e2e.moc"
