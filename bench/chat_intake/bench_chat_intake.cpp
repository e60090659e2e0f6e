// A busy chat on one core: lines as the socket delivers them (JSON text) taken in by the chat
// service (id order, the 200-row cap), reported after the 100 ms coalescing, and turned into the
// list model's rows with their rich pieces; against parsing the same JSON alone.
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/emojiservice.h"
#include "chat/ui/livechatmodel.h"
#include "core/net/apiclient.h"
#include "support/fakeclock.h"
#include "support/fakepushsocket.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

class NoTokens : public ChatTokens
{
public:
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QString(); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QString(); }
};

const char *const texts[] = {
    ":zv_wave: سلام به همه! @reza_plays",
    "برنامه اینجاست: https://zelvane.example/schedule (جمعه‌ها هم).",
    "GG :zv_gg: :zv_party: 👏👏 #بازی_شب",
    "clips are up at www.zelvane.example/clips!",
    "family night 👨‍👩‍👧 #weekend @alex_k",
    "just a plain line of chat text, nothing else in it",
};

// `count` socket events as JSON text, ids from `firstId`.
QList<QByteArray> events(int count, qint64 firstId)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        QJsonObject row{{"type", "message"},
                        {"id", id},
                        {"message", QString::fromUtf8(texts[i % std::size(texts)])},
                        {"user_id", 9100 + i % 7},
                        {"username", QStringLiteral("bot_%1").arg(i % 7)},
                        {"display_name", i % 2 ? QStringLiteral("سارا") : QStringLiteral("Alex")},
                        {"is_mod", i % 5 == 0 ? 1 : 0},
                        {"is_subscriber", i % 3 == 0 ? 1 : 0},
                        {"created_at", "2026-01-01 20:00:00"},
                        {"message_type", "chat"}};
        if (i % 4 == 0) {
            row.insert("reply_to_id", id - 1);
            row.insert("reply_message", "the line before");
            row.insert("reply_username", "bot_1");
        }
        out << QJsonDocument(row).toJson(QJsonDocument::Compact);
    }
    return out;
}

constexpr int perBatch = 50; // one coalescing window of a 500-lines-a-second chat

struct World
{
    ServiceFixture fx;
    FakeClock clock;
    FakePushSocket *socket = nullptr;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<LiveChatModel> model;
    qint64 nextId = 1;

    World()
    {
        QJsonObject map;
        for (const char *name : {"zv_wave", "zv_gg", "zv_fire", "zv_lol"})
            map.insert(QLatin1String(name), QJsonObject{{"url", QStringLiteral("https://cdn.example/%1.png").arg(QLatin1String(name))}});
        map.insert("zv_party", QJsonObject{{"url", "https://cdn.example/zv_party.gif"}});
        fx.site().on("GET", "/api/emojis.php", ScriptedReply::json({{"emojis", map}}));
        fx.site().on("GET", "/api/chat.php", ScriptedReply::json({{"messages", QJsonArray{}}}));
        ChatService::Dependencies deps;
        deps.timers = clock.factory();
        deps.sockets = [this](const PushSocketOptions &options) {
            auto s = std::make_unique<FakePushSocket>(options);
            socket = s.get();
            return s;
        };
        chat = std::make_unique<ChatService>(fx.client(), std::make_shared<NoTokens>(), deps);
        model = std::make_unique<LiveChatModel>(LiveChatModel::Dependencies{});
        model->bind(chat.get());
        runSync(model->emojiService()->ensureLoaded());
        runSync(chat->start(12));
        if (socket)
            socket->goUp();
    }
};

void chatIntake(benchmark::State &state)
{
    World world;
    const QList<QByteArray> batch0 = events(perBatch, 1);
    qint64 lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<QByteArray> batch = events(perBatch, world.nextId);
        world.nextId += perBatch;
        state.ResumeTiming();
        for (const QByteArray &text : batch)
            world.socket->push(QJsonDocument::fromJson(text).object());
        world.clock.advance(std::chrono::milliseconds(100));
        lines += perBatch;
    }
    benchmark::DoNotOptimize(world.model->rowCount());
    state.SetItemsProcessed(lines);
    state.counters["rows"] = world.model->rowCount();
}

// The bare reference: the same JSON parsed and nothing else.
void parseOnly(benchmark::State &state)
{
    qint64 nextId = 1;
    qint64 lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<QByteArray> batch = events(perBatch, nextId);
        nextId += perBatch;
        state.ResumeTiming();
        for (const QByteArray &text : batch)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(text).object().size());
        lines += perBatch;
    }
    state.SetItemsProcessed(lines);
}

} // namespace

BENCHMARK(parseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatIntake)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
