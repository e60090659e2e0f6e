// Engine.IO and Socket.IO packets from the chat's push server, one text frame a line of the input:
// each input is read by a client in each state (fresh, handshaken, connected).
#include "fuzzsupport.h"
#include "platform/socket/socketioclient.h"
#include "support/fakeclock.h"

using namespace std::chrono_literals;

struct SocketIoFrameFeed
{
    static void frame(SocketIoClient &client, const QString &text) { client.onText(text); }
};

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    const QStringList frames = QString::fromUtf8(Fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    const QStringList openings[] = {{}, {QStringLiteral("0{\"sid\":\"e\"}")},
                                    {QStringLiteral("0{\"sid\":\"e\",\"pingInterval\":100}"), QStringLiteral("40{\"sid\":\"s\"}")}};
    for (const QStringList &opening : openings) {
        FakeClock clock;
        PushSocketOptions options;
        options.url = QStringLiteral("http://127.0.0.1:9/");
        SocketIoClient client(options, {clock.factory(), [] { return 0.5; }});
        QObject::connect(&client, &PushSocket::event, [](const QString &, const QJsonArray &) {});
        for (const QString &text : opening)
            SocketIoFrameFeed::frame(client, text);
        for (const QString &text : frames)
            SocketIoFrameFeed::frame(client, text);
        // Whatever the server said, the heartbeat stays a finite wait.
        clock.advance(2 * (SocketIoClient::heartbeatCap + 1s));
    }
    return 0;
}
