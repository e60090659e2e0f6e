#pragma once

#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatcomposer.h"
#include "chat/ui/livechatlist.h"
#include "core/net/apiclient.h"
#include "core/values/zvuser.h"
#include "support/fakeclock.h"
#include "support/fakepushsocket.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <memory>

// The world of a test of the chat column's view-models: a fake site, a chat of the channel 12 on it
// with the history made to order and a push socket that is up, a clock the test moves, and a viewer
// who may be signed in. Made in init(), dropped in cleanup().
class LiveChatWorld
{
public:
    class NoTokens : public ChatTokens
    {
    public:
        QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
        QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
    };

    // The column's three view-models over one chat, as the live screen makes them.
    struct Column
    {
        std::unique_ptr<EmojiCatalogue> emojis;
        std::unique_ptr<LiveChatList> list;
        std::unique_ptr<LiveChatComposer> composer;

        void bind(ChatService *chat)
        {
            emojis->bind(chat);
            list->bind(chat);
        }
    };

    std::unique_ptr<FakeService> site = std::make_unique<FakeService>();
    std::unique_ptr<TestEnv> env = std::make_unique<TestEnv>(site->baseUrl());
    std::unique_ptr<ApiClient> client = std::make_unique<ApiClient>();
    std::shared_ptr<NoTokens> tokens = std::make_shared<NoTokens>();
    // What a send gets.
    ScriptedReply sendReply = ScriptedReply::json({{"success", true}});
    std::optional<ZvUser> viewer;
    FakeClock clock;
    QList<FakePushSocket *> sockets;
    std::unique_ptr<ChatService> chat;

    LiveChatWorld()
    {
        runSync(client->init());
        site->on("POST", "/api/chat.php", [this](const RecordedRequest &) { return sendReply; });
    }
    ~LiveChatWorld()
    {
        chat.reset();
        client.reset();
        env.reset();
        site.reset();
    }

    // A chat started on `history`, with a push socket that is up.
    void start(const QJsonArray &history, const QJsonValue &pinned = QJsonValue::Null)
    {
        site->on("GET", "/api/chat.php", ScriptedReply::json({{"messages", history}, {"pinned", pinned}}));
        ChatService::Dependencies deps;
        deps.timers = clock.factory();
        deps.sockets = [this](const PushSocketOptions &options) {
            auto socket = std::make_unique<FakePushSocket>(options);
            sockets << socket.get();
            return socket;
        };
        chat = std::make_unique<ChatService>(*client, tokens, std::move(deps));
        runSync(chat->start(12));
        if (!sockets.isEmpty())
            sockets.last()->goUp();
    }
    // The view-models, sending as whoever `viewer` is, at a fixed time.
    Column column(ChatPrefsState *prefs = nullptr)
    {
        Column made;
        auto who = [this] { return viewer; };
        made.emojis = std::make_unique<EmojiCatalogue>(EmojiCatalogue::Dependencies{.viewer = who, .emojis = {}});
        made.list = std::make_unique<LiveChatList>(
            LiveChatList::Dependencies{.viewer = who, .emojis = made.emojis.get(), .prefs = prefs});
        made.composer = std::make_unique<LiveChatComposer>(
            *made.list, LiveChatComposer::Dependencies{.viewer = who, .wallClock = [] { return qint64(5000); }});
        return made;
    }
    QList<RecordedRequest> sends() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : site->requestsTo(QStringLiteral("/api/chat.php")))
            if (r.method == "POST")
                out << r;
        return out;
    }
    // A line or event over the socket, reported once the update is due.
    void push(const QJsonObject &payload)
    {
        sockets.last()->push(payload);
        clock.advance(ChatService::updateDelay);
    }

    static QJsonObject row(qint64 id, const QString &text)
    {
        return {{"id", id}, {"message", text}, {"user_id", 3}, {"username", "sara"}};
    }
    static QList<qint64> ids(const LiveChatList &list)
    {
        QList<qint64> out;
        for (int i = 0; i < list.rowCount(); ++i)
            out << list.data(list.index(i), LiveChatList::IdRole).toLongLong();
        return out;
    }
};
