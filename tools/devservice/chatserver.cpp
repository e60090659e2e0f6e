/*
 * Accepts local TCP connections, answers plain HTTP requests itself and passes WebSocket upgrades
 * to a socket server that shares the port. An accepted socket becomes a client tied to one
 * channel, and receives events only after its namespace connect. Bot timers drive the shared
 * ChatStore, whose onPush callback leads back to push, which sends each event to the joined
 * clients of its channel. The disconnected handler is what removes clients from the map, so code
 * that closes sockets must not be iterating over it.
 */
#include "chatserver.h"

#include "catalog.h"
#include "chatstore.h"

#include <algorithm>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QTcpSocket>
#include <QWebSocket>

ChatServer::ChatServer(const Catalog &catalog, quint64 seed, bool seeded, double rate)
{
    QObject::connect(&m_tcp, &QTcpServer::newConnection, &m_tcp, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { sortOut(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    QObject::connect(&m_sockets, &QWebSocketServer::newConnection, &m_sockets, [this] { accept(); });

    QList<std::pair<qint64, QString>> channels;
    for (const Channel &c : catalog.channels()) {
        // The channel list is taken once, here; the store isn't told of later catalog changes by
        // this class.
        if (c.isZelvane() && c.live)
            channels.append({c.userId, c.username});
    }
    ChatStore &store = ChatStore::shared();
    store.configure(channels, seed, seeded);
    // The callback captures this, so the destructor has to clear it: the store is shared and can
    // outlive the server.
    store.onPush = [this](qint64 channelId, const QJsonObject &event) { push(channelId, event); };

    m_ping.setInterval(pingIntervalMs);
    QObject::connect(&m_ping, &QTimer::timeout, [this] {
        // "2" is the Engine.IO ping, sent to clients that have not joined yet as well.
        for (const auto &[socket, client] : m_clients)
            socket->sendTextMessage(QStringLiteral("2"));
    });
    m_ping.start();

    m_rate = rate;
    if (m_rate > 0) {
        m_bots.setTimerType(Qt::PreciseTimer);
        // A rate of 4 gives a tick every 250 ms. Rates above 1000 would round down to 0, so the
        // interval is held at 1 ms or more.
        m_bots.setInterval(std::max(1, int(1000 / m_rate)));
        QObject::connect(&m_bots, &QTimer::timeout, [] { ChatStore::shared().botTickAll(); });
        m_bots.start();
        return;
    }
    // Single shot, because scheduleBot picks a new random delay after each line.
    m_bots.setSingleShot(true);
    QObject::connect(&m_bots, &QTimer::timeout, [this] {
        ChatStore::shared().botTick();
        scheduleBot();
    });
    scheduleBot();
}

ChatServer::~ChatServer()
{
    ChatStore::shared().onPush = nullptr;
    // This is QObject's disconnect, which drops the signal handlers rather than the connection.
    // Otherwise a socket closing while the map is destroyed would run the handler that searches
    // and erases in it.
    for (auto &[socket, client] : m_clients)
        socket->disconnect();
}

quint16 ChatServer::listen(quint16 port)
{
    return m_tcp.listen(QHostAddress::LocalHost, port) ? m_tcp.serverPort() : 0;
}

void ChatServer::sortOut(QTcpSocket *socket)
{
    // peek leaves the bytes in place, so the WebSocket handshake can still read the whole request.
    const QByteArray head = socket->peek(16384);
    if (!head.contains("\r\n\r\n"))
        return; // the headers are not all in yet
    // The request is sorted once; later data must not bring it back here.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Header names ignore case, hence toLower; the leading line break ties the match to the start
    // of a header line.
    if (head.toLower().contains("\r\nupgrade: websocket")) {
        // From here the WebSocket owns the connection and its end.
        QObject::disconnect(socket, &QTcpSocket::disconnected, nullptr, nullptr);
        m_sockets.handleConnection(socket);
        return;
    }
    socket->readAll();
    if (head.startsWith("GET /__sockets ")) {
        // Who is connected, for tests that wait for a reconnect: the sockets in the main namespace now,
        // and every socket ever accepted.
        const auto joined = std::count_if(m_clients.begin(), m_clients.end(), [](const auto &c) { return c.second.joined; });
        // m_nextSid starts at 1 and rises per accepted client: after three it is 4, so 3 is
        // reported. Connections turned away don't count.
        const QByteArray body = QJsonDocument(QJsonObject{{"joined", qint64(joined)}, {"accepted", m_nextSid - 1}}).toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
    } else {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    }
    // Closes after the pending reply is written; disconnected then deletes the socket.
    socket->disconnectFromHost();
}

void ChatServer::setFault(const QString &fault)
{
    m_refusing = fault == QLatin1String("refuse");
    if (fault == QLatin1String("none"))
        return;
    // abort can emit disconnected at once, which erases from m_clients, so the sockets are
    // collected before any is closed.
    std::vector<QWebSocket *> open;
    for (const auto &[socket, client] : m_clients)
        open.push_back(socket);
    for (QWebSocket *socket : open)
        socket->abort();
}

void ChatServer::scheduleBot()
{
    // A lively but readable chat: a line every 0.8 to 3 s across the channels.
    m_bots.start(800 + int(QRandomGenerator::global()->bounded(2200)));
}

void ChatServer::accept()
{
    while (m_sockets.hasPendingConnections()) {
        // Owned here until moved into a Client, so a socket turned away by continue is destroyed
        // at the end of its pass.
        std::unique_ptr<QWebSocket> socket(m_sockets.nextPendingConnection());
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        QWebSocket *raw = socket.get();
        if (m_refusing) {
            raw->abort();
            continue;
        }
        // Only Engine.IO 4 straight over WebSocket is served; there is no long polling to upgrade
        // from.
        if (!url.path().startsWith(QLatin1String("/socket.io")) || query.queryItemValue(QStringLiteral("EIO")) != QLatin1String("4")
            || query.queryItemValue(QStringLiteral("transport")) != QLatin1String("websocket")) {
            raw->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unsupported transport"));
            continue;
        }
        Client client;
        // A missing or non-numeric channel becomes 0.
        client.channelId = query.queryItemValue(QStringLiteral("channel")).toLongLong();
        client.sid = QStringLiteral("dev-%1").arg(m_nextSid++);
        client.socket = std::move(socket);
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [this, raw](const QString &text) { onText(raw, text); });
        QObject::connect(raw, &QWebSocket::disconnected, raw, [this, raw] {
            if (auto it = m_clients.find(raw); it != m_clients.end()) {
                // This runs inside the socket's own signal, so deletion is put off; erasing the
                // entry while it still owned the socket would delete it mid-call.
                it->second.socket.release()->deleteLater();
                m_clients.erase(it);
            }
        });
        // The Engine.IO open packet: type "0" followed by the session settings. It reads
        // client.sid, so it must come before client is moved into the map.
        const QJsonObject open{{"sid", client.sid}, {"upgrades", QJsonArray()}, {"pingInterval", pingIntervalMs}, {"pingTimeout", pingTimeoutMs}, {"maxPayload", 1000000}};
        raw->sendTextMessage(QStringLiteral("0") + QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact)));
        m_clients.emplace(raw, std::move(client));
    }
}

void ChatServer::onText(QWebSocket *socket, const QString &text)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    // "40" is an Engine.IO message (4) holding a Socket.IO connect (0). A request "40/admin,{}"
    // names another namespace and gets a "44/admin," error back.
    if (text.startsWith(QLatin1String("40"))) {
        // Only the main namespace lives here.
        if (text.size() > 2 && text.at(2) == QLatin1Char('/')) {
            socket->sendTextMessage(QStringLiteral("44") + text.mid(2).section(QLatin1Char(','), 0, 0)
                                    + QStringLiteral(",{\"message\":\"Invalid namespace\"}"));
            return;
        }
        // From here on push includes this client.
        it->second.joined = true;
        socket->sendTextMessage(QStringLiteral("40{\"sid\":\"") + it->second.sid + QStringLiteral("\"}"));
    } else if (text == QLatin1String("41") || text == QLatin1String("1")) {
        socket->close();
    }
    // Pongs ("3") and client events need no answer: the app only listens.
}

void ChatServer::push(qint64 channelId, const QJsonObject &event)
{
    // Gives 42["zv",{...}], an Engine.IO message holding a Socket.IO event, built once for all
    // receivers.
    const QString packet = QStringLiteral("42")
        + QString::fromUtf8(QJsonDocument(QJsonArray{QStringLiteral("zv"), event}).toJson(QJsonDocument::Compact));
    for (const auto &[socket, client] : m_clients) {
        if (client.joined && client.channelId == channelId)
            socket->sendTextMessage(packet);
    }
}
