#pragma once

#include <QTcpServer>
#include <QWebSocketServer>
#include <QJsonObject>
#include <QTimer>
#include <memory>
#include <unordered_map>

class Catalog;
class QWebSocket;

// The chat server: a Socket.IO 5 / Engine.IO 4 endpoint over WebSockets at /socket.io/ that pushes
// each channel's new lines (event "zv") to the sockets that asked for it in their "channel" query,
// with a heartbeat; its bots keep the sample channels talking. GET /__sockets answers {joined, accepted}
// (sockets in the main namespace now, sockets ever accepted); any other plain request answers "ok".
class ChatServer
{
public:
    // Seeded: the bots say the same lines in the same order every run.
    // `rate` above 0: every channel gets that many lines a second (a busy chat), instead of the
    // readable pace.
    ChatServer(const Catalog &catalog, quint64 seed, bool seeded, double rate = 0);
    ~ChatServer();
    quint16 listen(quint16 port); // 0 picks a free port; returns the port, 0 on failure

    // The fault switch of the chat socket: "drop" closes every socket now (as a restart would),
    // "refuse" does and also turns new ones away, "none" serves again.
    void setFault(const QString &fault);

    static constexpr int pingIntervalMs = 25000;
    static constexpr int pingTimeoutMs = 20000;

private:
    struct Client
    {
        std::unique_ptr<QWebSocket> socket;
        qint64 channelId = 0;
        bool joined = false; // the namespace connect is done
        QString sid;
    };

    void sortOut(QTcpSocket *socket);
    void accept();
    void onText(QWebSocket *socket, const QString &text);
    void push(qint64 channelId, const QJsonObject &event);
    void scheduleBot();
    double m_rate = 0;

    // One port for both: WebSocket upgrades go to the socket server, any other request gets "ok".
    QTcpServer m_tcp;
    QWebSocketServer m_sockets{QStringLiteral("zelvane-devservice chat"), QWebSocketServer::NonSecureMode};
    std::unordered_map<QWebSocket *, Client> m_clients;
    QTimer m_ping;
    QTimer m_bots;
    int m_nextSid = 1;
    bool m_refusing = false;
};
