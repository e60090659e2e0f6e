// A busy chat on one core: lines as the socket delivers them (JSON text) taken in by the chat
// service (id order, the 200-row cap), reported after the 100 ms coalescing, and turned into the
// list model's rows, and the rows that come into the column's view read as its delegates read them
// (rich pieces, clock text); against parsing the same JSON alone.
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/emojiservice.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatlist.h"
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

// `count` socket events as their JSON text (the event's name and its line), ids from `firstId`.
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
        out << QJsonDocument(QJsonArray{"zv", row}).toJson(QJsonDocument::Compact);
    }
    return out;
}

// Socket lines made ahead in large pools, outside the timed part (pausing the clock for every small
// batch would cost more than the one line being measured).
class Feed
{
public:
    explicit Feed(qint64 firstId)
        : m_nextId(firstId)
    {
    }
    // The next `count` lines; a new pool is made (untimed) when this one is used up.
    QList<QByteArray> take(benchmark::State &state, int count)
    {
        if (m_at + count > m_pool.size()) {
            state.PauseTiming();
            m_pool = events(poolSize, m_nextId);
            m_nextId += poolSize;
            m_at = 0;
            state.ResumeTiming();
        }
        const QList<QByteArray> out = m_pool.mid(m_at, count);
        m_at += count;
        return out;
    }

private:
    static constexpr int poolSize = 5000;
    QList<QByteArray> m_pool;
    qsizetype m_at = 0;
    qint64 m_nextId;
};

// Lines a coalescing window: 50 is a 500-lines-a-second chat, 1 a quiet one where every line is an
// update of its own (it must not cost a rebuild of the whole list).

struct World
{
    ServiceFixture fx;
    FakeClock clock;
    FakePushSocket *socket = nullptr;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<EmojiCatalogue> emojis;
    std::unique_ptr<LiveChatList> model;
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
        emojis = std::make_unique<EmojiCatalogue>();
        model = std::make_unique<LiveChatList>(LiveChatList::Dependencies{.viewer = {}, .emojis = emojis.get()});
        emojis->bind(chat.get());
        model->bind(chat.get());
        runSync(emojis->emojiService()->ensureLoaded());
        runSync(chat->start(12));
        if (socket)
            socket->goUp();
    }
};

// What the chat column reads once an update is laid out: every role a row's delegate binds, for the
// rows that came into view. At its end the column shows the newest `shownRows` lines, so of a batch
// only the newest ones are ever drawn.
constexpr int shownRows = 20;
void readShown(const LiveChatList &model, int added)
{
    static const QList<int> roles = model.roleNames().keys();
    const int count = model.rowCount();
    for (int row = std::max(0, count - std::min(added, shownRows)); row < count; ++row) {
        const QModelIndex at = model.index(row);
        for (int role : roles)
            benchmark::DoNotOptimize(model.data(at, role));
    }
}

void chatIntake(benchmark::State &state)
{
    const int perBatch = int(state.range(0));
    World world;
    // A full list from the start: the cost of a busy chat that runs at the cap.
    for (const QByteArray &text : events(ChatMessageStore::capKeep, world.nextId))
        world.socket->pushText(text);
    world.nextId += ChatMessageStore::capKeep;
    world.clock.advance(std::chrono::milliseconds(100));
    Feed feed(world.nextId);
    qint64 lines = 0;
    for (auto _ : state) {
        for (const QByteArray &text : feed.take(state, perBatch))
            world.socket->pushText(text);
        world.clock.advance(std::chrono::milliseconds(100));
        readShown(*world.model, perBatch);
        lines += perBatch;
    }
    benchmark::DoNotOptimize(world.model->rowCount());
    state.SetItemsProcessed(lines);
    state.counters["rows"] = world.model->rowCount();
}

// The bare reference: the same JSON parsed and nothing else.
void parseOnly(benchmark::State &state)
{
    const int perBatch = int(state.range(0));
    Feed feed(1);
    qint64 lines = 0;
    for (auto _ : state) {
        for (const QByteArray &text : feed.take(state, perBatch))
            benchmark::DoNotOptimize(QJsonDocument::fromJson(text).array().size());
        lines += perBatch;
    }
    state.SetItemsProcessed(lines);
}

} // namespace

// Interleaved, so both sides of a ratio come from the same state of the machine.
BENCHMARK(parseOnly)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatIntake)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseOnly)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatIntake)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
