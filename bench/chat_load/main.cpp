// 200 chat lines a second for 60 s of the chat's clock, pushed as the chat server pushes them, into the
// chat service and the chat column's list model. Every simulated second it prints the rows in the model,
// the resident memory, and how long the second's 200 lines took to take in (the UI thread's time: far
// under a frame per line keeps the window responsive). Run: bench_chat_load [seconds] [rate]
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/ui/livechatmodel.h"
#include "support/fakeclock.h"
#include "support/fakepushsocket.h"
#include "support/servicefixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

struct NoTokens : ChatTokens
{
    QCoro::Task<QString> bootstrapCsrf(bool) override { co_return QStringLiteral("t"); }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return QStringLiteral("t"); }
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 200;

    ServiceFixture fixture;
    fixture.site().on("GET", "/api/chat.php", ScriptedReply::json({{"success", true}, {"messages", QJsonArray()}}));
    FakeClock clock;
    FakePushSocket *socket = nullptr;
    ChatService::Dependencies deps;
    deps.timers = clock.factory();
    deps.sockets = [&socket](const PushSocketOptions &options) {
        auto made = std::make_unique<FakePushSocket>(options);
        socket = made.get();
        return made;
    };
    ChatService chat(fixture.client(), std::make_shared<NoTokens>(), std::move(deps));
    LiveChatModel model;
    model.bind(&chat);
    runSync(chat.start(12));
    socket->goUp();

    const QStringList texts{QStringLiteral("سلام به همه! امشب چه خبره؟"), QStringLiteral("GG that clutch was insane"),
                            QStringLiteral("😂😂😂"), QStringLiteral("کی بعدی رو می‌بره؟ fr fr")};
    qint64 id = 1;
    long firstRss = 0;
    qint64 worstSecond = 0;
    int largest = 0;
    std::printf("second rows rss_kib ms_for_%d_lines\n", rate);
    for (int s = 1; s <= seconds; ++s) {
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < rate; ++i) {
            socket->push(QJsonObject{{"type", "message"}, {"id", id}, {"message", texts[id % texts.size()]},
                                     {"user_id", 100 + id % 37}, {"username", QStringLiteral("u%1").arg(id % 37)}});
            ++id;
            clock.advance(std::chrono::milliseconds(1000 / rate));
            QCoreApplication::processEvents();
        }
        const qint64 ms = took.elapsed();
        worstSecond = std::max(worstSecond, ms);
        largest = std::max(largest, model.rowCount());
        const long rss = residentKiB();
        if (s == 5)
            firstRss = rss; // after the list has filled up to its cap
        if (s % 5 == 0 || s == 1)
            std::printf("%d %d %ld %lld\n", s, model.rowCount(), rss, ms);
    }
    std::printf("lines %lld, most rows %d (cap %d), rss after 5 s %ld KiB, at the end %ld KiB, worst second %lld ms\n",
                id - 1, largest, ChatService::capTrigger, firstRss, residentKiB(), worstSecond);
    return 0;
}
