// Engine.IO and Socket.IO packets from the chat's push server, one text frame a line of the input:
// each input is read by a client in each state (fresh, handshaken, connected), with its events parsed
// and with them handed to the chat's reader.
#include "chat/chateventreader.h"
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
    const QStringList openings[] = {{}, {QStringLiteral("0{\"sid\":\"e\"}")}, {QStringLiteral("0{\"sid\":\"e\",\"pingInterval\":100}"), QStringLiteral("40{\"sid\":\"s\"}")}};
    // Events parsed by the client, and events handed as text to the chat's reader.
    for (const bool reader : {false, true})
        for (const QStringList &opening : openings) {
            FakeClock clock;
            PushSocketOptions options;
            options.url = QStringLiteral("http://127.0.0.1:9/");
            // A reconnection or two is the same path as a hundred, each a real socket to open: a few
            // keep an input quick.
            options.reconnectionAttempts = 2;
            SocketIoClient client(options, {clock.factory(), [] { return 0.5; }});
            QObject::connect(&client, &PushSocket::event, [](const QString &, const QJsonArray &) {});
            if (reader)
                client.setEventReader([](QByteArrayView json) {
                    return ChatEventReader::read(json).kind != ChatEventReader::Kind::Refused;
                });
            for (const QString &text : opening)
                SocketIoFrameFeed::frame(client, text);
            for (const QString &text : frames)
                SocketIoFrameFeed::frame(client, text);
            // Whatever the server said, the heartbeat stays a finite wait.
            clock.advance(2 * (SocketIoClient::heartbeatCap + 1s));
        }
    return 0;
}
