#pragma once

#include "pushsocket.h"
#include "core/async/zvtimer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// A small Socket.IO 5 client over Engine.IO 4 on a WebSocket: namespace connect with an optional auth
// payload, the server's heartbeat (pong to every ping, and a drop when pings stop), events both ways
// with acknowledgements, and reconnection with randomised exponential back-off. Text packets only;
// no long-polling transport and no binary attachments.
class SocketIoClient : public PushSocket
{
    Q_OBJECT
public:
    struct Dependencies
    {
        ZvTimerFactory timers; // the real timers when empty
        std::function<double()> random; // in [0, 1); the global generator when empty
    };

    explicit SocketIoClient(PushSocketOptions options, Dependencies deps = {}, QObject *parent = nullptr);
    ~SocketIoClient() override;

    void open() override;
    void close() override;
    bool isConnected() const override { return m_state == State::Connected; }

    // Sent with the namespace connect; none by default.
    void setAuth(std::optional<QJsonObject> auth) { m_auth = std::move(auth); }

    using Ack = std::function<void(const QJsonArray &args)>;
    // Sends an event now; false when not connected (nothing is queued). With `ack`, the server's
    // acknowledgement is handed to it.
    bool emitEvent(const QString &name, const QJsonArray &args = {}, Ack ack = nullptr);

    // The handshake address: ws(s)://host/path/?EIO=4&transport=websocket&<query>.
    QUrl handshakeUrl() const;
    // The session id the server gave the namespace, empty while not connected.
    const QString &sessionId() const { return m_sid; }
    int reconnectAttempts() const { return m_attempts; }

    // The wait before reconnect attempt `attempt` (0 for the first).
    static std::chrono::milliseconds backoff(const PushSocketOptions &options, int attempt, double random);

    // The server's heartbeat from its handshake: how often it pings and how long past that a ping may be
    // late. A value that is no number or not above zero takes Engine.IO's default (25 s, 20 s); each is
    // capped at heartbeatCap, so no server can switch the dead-link check off or overflow the timer.
    struct Heartbeat
    {
        std::chrono::milliseconds interval;
        std::chrono::milliseconds timeout;
    };
    static constexpr std::chrono::milliseconds heartbeatCap{10 * 60 * 1000};
    static Heartbeat heartbeat(const QJsonObject &handshake);

private:
    // Hands frames to the packet reader without a socket (the packet fuzz target).
    friend struct SocketIoFrameFeed;

    enum class State {
        Closed,
        Opening,
        Handshaken,
        Connected,
        Waiting
    };

    void startAttempt();
    void onText(const QString &text);
    void onEnginePacket(QChar type, QStringView data);
    void onSocketPacket(QStringView packet);
    void onDropped(const QString &reason);
    void failAttempt(const QString &message);
    void scheduleReconnect();
    void armHeartbeat();
    void sendRaw(const QString &text);
    QString nspPrefix() const;
    void teardownSocket();

    PushSocketOptions m_options;
    Dependencies m_deps;
    std::optional<QJsonObject> m_auth;
    State m_state = State::Closed;
    QWebSocket *m_ws = nullptr;
    std::unique_ptr<ZvOneShotTimer> m_connectTimer;
    std::unique_ptr<ZvOneShotTimer> m_heartbeatTimer;
    std::unique_ptr<ZvOneShotTimer> m_reconnectTimer;
    Heartbeat m_heartbeat{std::chrono::milliseconds(25000), std::chrono::milliseconds(20000)};
    QString m_sid;
    int m_attempts = 0;
    int m_nextAckId = 0;
    QHash<int, Ack> m_acks;
};
