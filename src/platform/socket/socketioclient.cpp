/*
 * Speaks Socket.IO over one WebSocket at a time, moving through the states Closed, Opening,
 * Handshaken, Connected and, between attempts, Waiting. Incoming text runs from onText through
 * onEnginePacket to onSocketPacket, each peeling off one layer, and ends as a signal, a call of
 * the event reader or an acknowledgement callback. A drop or failed attempt tears the socket down,
 * signals, and then lets scheduleReconnect arm the next startAttempt. The state changes before the
 * signal for it goes out, because a handler may call open() or close() from inside it.
 */
#include "socketioclient.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <cmath>

using namespace std::chrono;

namespace {

QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// QJsonDocument takes only an object or an array at the top level, so a bare scalar gives nullopt
// just as broken text does.
std::optional<QJsonValue> parseJson(QStringView text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

} // namespace

SocketIoClient::SocketIoClient(PushSocketOptions options, Dependencies deps, QObject *parent)
    : PushSocket(parent)
    , m_options(std::move(options))
    , m_deps(std::move(deps))
{
    if (!m_deps.timers)
        m_deps.timers = zvQtTimerFactory();
    if (!m_deps.random)
        m_deps.random = [] { return QRandomGenerator::global()->generateDouble(); };
    // onSocketPacket reads an absent namespace as "/" and compares as text, so the main one needs
    // this single spelling. Any other must start with a slash to match incoming packets.
    if (m_options.nsp.isEmpty())
        m_options.nsp = QStringLiteral("/");
}

SocketIoClient::~SocketIoClient()
{
    m_state = State::Closed;
    teardownSocket();
}

QUrl SocketIoClient::handshakeUrl() const
{
    QUrl url(m_options.url);
    url.setScheme(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss")
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));
    QString path = m_options.path;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path);
    // Fully encoded, so a value cannot add parameters of its own.
    QString query = QStringLiteral("EIO=4&transport=websocket");
    for (const auto &[name, value] : m_options.query) {
        query += QLatin1Char('&') + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

milliseconds SocketIoClient::backoff(const PushSocketOptions &o, int attempt, double random)
{
    // As socket.io-client: base * 2^attempt, moved up or down by up to `randomizationFactor` of
    // itself, then capped.
    double ms = double(o.reconnectionDelay.count()) * std::pow(2.0, std::min(attempt, 30));
    if (o.randomizationFactor > 0) {
        // One random number sets both the size and the direction of the shift: an even first
        // decimal subtracts, an odd one adds. With a base of 1000 ms, factor 0.5 and attempt 0,
        // random 0.5 gives 1000 + 250 = 1250 ms and random 0.25 gives 1000 - 125 = 875 ms.
        const double deviation = std::floor(random * o.randomizationFactor * ms);
        ms = (int(std::floor(random * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    // The cap comes after the shift: by default, attempt 3 with random 0.25 gives 8000 - 1000 =
    // 7000 ms, cut to 5000 ms.
    return milliseconds(qint64(std::min(ms, double(o.reconnectionDelayMax.count()))));
}

void SocketIoClient::open()
{
    // Waiting counts as open too: a call during back-off neither hurries the pending attempt nor
    // resets the count.
    if (m_state != State::Closed)
        return;
    m_attempts = 0;
    startAttempt();
}

void SocketIoClient::close()
{
    if (m_state == State::Closed)
        return;
    const bool wasConnected = m_state == State::Connected;
    if (wasConnected)
        sendRaw(QStringLiteral("41") + nspPrefix());
    m_state = State::Closed;
    m_reconnectTimer.reset();
    teardownSocket();
    if (wasConnected)
        Q_EMIT disconnected(QStringLiteral("io client disconnect"));
}

void SocketIoClient::startAttempt()
{
    m_reconnectTimer.reset();
    teardownSocket();
    m_state = State::Opening;
    m_ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_ws->setMaxAllowedIncomingFrameSize(m_options.maxMessageBytes);
    m_ws->setMaxAllowedIncomingMessageSize(m_options.maxMessageBytes);
    connect(m_ws, &QWebSocket::textMessageReceived, this, &SocketIoClient::onText);
    // One failure can raise both error and disconnected. The first to arrive unhooks the socket,
    // so the loss is handled once.
    connect(m_ws, &QWebSocket::disconnected, this, [this] {
        onDropped(m_ws ? m_ws->closeReason() : QString());
    });
    connect(m_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
        onDropped(m_ws ? m_ws->errorString() : QString());
    });
    // Runs until the namespace connect is answered, not just until the WebSocket is up, so a
    // server that falls silent halfway still counts as a failed attempt.
    m_connectTimer = m_deps.timers(m_options.timeout, [this] { failAttempt(QStringLiteral("timeout")); });
    m_ws->open(handshakeUrl());
}

void SocketIoClient::teardownSocket()
{
    m_connectTimer.reset();
    m_heartbeatTimer.reset();
    m_sid.clear();
    // Callbacks still waiting for an acknowledgement are dropped without being called.
    m_acks.clear();
    // m_ws is emptied and its signals are cut before abort(), which could otherwise come back as
    // another drop. deleteLater() is needed because this can run inside one of the socket's own
    // signals.
    if (QWebSocket *ws = std::exchange(m_ws, nullptr)) {
        ws->disconnect(this);
        ws->abort();
        ws->deleteLater();
    }
}

void SocketIoClient::sendRaw(const QString &text)
{
    if (m_ws)
        m_ws->sendTextMessage(text);
}

QString SocketIoClient::nspPrefix() const
{
    return m_options.nsp == QLatin1String("/") ? QString() : m_options.nsp + QLatin1Char(',');
}

void SocketIoClient::onText(const QString &text)
{
    if (text.isEmpty())
        return;
    // For example, 42["msg",1] splits into engine type 4, a message, and 2["msg",1], which
    // onSocketPacket reads as an event.
    onEnginePacket(text.at(0), QStringView(text).mid(1));
}

void SocketIoClient::onEnginePacket(QChar type, QStringView data)
{
    switch (type.unicode()) {
    case '0': { // open: the engine's handshake
        const auto handshake = parseJson(data);
        if (!handshake || !handshake->isObject()) {
            failAttempt(QStringLiteral("bad handshake"));
            return;
        }
        const QJsonObject o = handshake->toObject();
        m_heartbeat = heartbeat(o);
        m_state = State::Handshaken;
        armHeartbeat();
        // With namespace /chat and auth {"t":1} this sends 40/chat,{"t":1}. Only the server's own
        // connect packet then moves the state to Connected.
        sendRaw(QStringLiteral("40") + nspPrefix() + (m_auth ? compact(*m_auth) : QString()));
        return;
    }
    case '1': // close
        onDropped(QStringLiteral("transport close"));
        return;
    case '2': // ping: answer, and expect the next one in time
        sendRaw(QStringLiteral("3"));
        armHeartbeat();
        return;
    case '4':
        onSocketPacket(data);
        return;
    default: // pong, upgrade, noop: nothing for a WebSocket-only client
        return;
    }
}

void SocketIoClient::onSocketPacket(QStringView packet)
{
    if (packet.isEmpty())
        return;
    const QChar type = packet.at(0);
    QStringView rest = packet.mid(1);
    // The namespace, when not the main one, comes as "/name," before the rest.
    QString nsp = QStringLiteral("/");
    if (rest.startsWith(QLatin1Char('/'))) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        nsp = (comma < 0 ? rest : rest.left(comma)).toString();
        rest = comma < 0 ? QStringView() : rest.mid(comma + 1);
    }
    if (nsp != m_options.nsp)
        return;
    // Digits before the payload are the acknowledgement id: 2/chat,7["msg",1] gives id 7 and
    // payload ["msg",1].
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit())
        ++digits;
    const std::optional<int> ackId = digits > 0 ? std::optional<int>(rest.left(digits).toInt()) : std::nullopt;
    const QStringView payload = rest.mid(digits);
    if (type == QLatin1Char('2') && eventReader()) {
        // The reader parses the event itself; the answer waits for its word that it was one.
        if (m_state != State::Connected)
            return;
        // The reader is outside code that may close or even delete this client, so both are
        // checked before answering.
        const QPointer<SocketIoClient> self(this);
        const bool wasEvent = eventReader()(payload.toUtf8());
        if (self && wasEvent && ackId && m_state == State::Connected)
            sendRaw(QStringLiteral("43") + nspPrefix() + QString::number(*ackId) + QStringLiteral("[]"));
        return;
    }
    // A packet such as a bare disconnect has no payload, which parseJson would refuse. A null
    // value stands in, and toObject() on it yields an empty object.
    const std::optional<QJsonValue> json = payload.isEmpty() ? std::optional<QJsonValue>(QJsonValue()) : parseJson(payload);
    if (!json)
        return;

    switch (type.unicode()) {
    case '0': // connect
        if (m_state != State::Handshaken)
            return;
        m_connectTimer.reset();
        m_state = State::Connected;
        m_sid = json->toObject().value(QLatin1String("sid")).toString();
        m_attempts = 0;
        Q_EMIT connected();
        return;
    case '1': // disconnect by the server: it does not want us back
        if (m_state != State::Connected)
            return;
        // Closed rather than Waiting, so nothing reconnects until open() is called again.
        m_state = State::Closed;
        teardownSocket();
        Q_EMIT disconnected(QStringLiteral("io server disconnect"));
        return;
    case '2': { // event
        if (m_state != State::Connected || !json->isArray())
            return;
        QJsonArray args = json->toArray();
        if (args.isEmpty() || !args.first().isString())
            return;
        const QString name = args.takeAt(0).toString();
        // The server asked for an answer: an empty one, since nobody here replies to server events.
        if (ackId)
            sendRaw(QStringLiteral("43") + nspPrefix() + QString::number(*ackId) + QStringLiteral("[]"));
        Q_EMIT event(name, args);
        return;
    }
    case '3': { // acknowledgement of one of ours
        if (!ackId || !json->isArray())
            return;
        // take() moves the entry out before the call, so a repeated acknowledgement does nothing
        // and a callback that closes the client is not destroyed while it runs. An unknown id
        // gives an empty Ack.
        if (Ack ack = m_acks.take(*ackId))
            ack(json->toArray());
        return;
    }
    case '4': // connect refused
        // A refusal is a failed attempt like any other, so it is retried while the options allow.
        failAttempt(json->toObject().value(QLatin1String("message")).toString(QStringLiteral("connect refused")));
        return;
    default: // binary packets are not spoken here
        return;
    }
}

bool SocketIoClient::emitEvent(const QString &name, const QJsonArray &args, Ack ack)
{
    if (m_state != State::Connected)
        return false;
    QJsonArray packet{name};
    for (const QJsonValue &v : args)
        packet.append(v);
    QString text = QStringLiteral("42") + nspPrefix();
    if (ack) {
        // The first event sent with an acknowledgement takes id 0: "msg" with argument 1 goes out
        // as 420["msg",1] in the main namespace. Ids keep counting across reconnects.
        const int id = m_nextAckId++;
        m_acks.insert(id, std::move(ack));
        text += QString::number(id);
    }
    sendRaw(text + compact(packet));
    return true;
}

SocketIoClient::Heartbeat SocketIoClient::heartbeat(const QJsonObject &handshake)
{
    auto read = [&handshake](QLatin1String key, milliseconds fallback) {
        const QJsonValue value = handshake.value(key);
        // Anything below 1 ms falls back too, so 0.5 gives the default instead of being cut to 0.
        // At the other end, 900000 is held to 600000.
        if (!value.isDouble() || !(value.toDouble() >= 1))
            return fallback;
        const double capped = std::min(value.toDouble(), double(heartbeatCap.count()));
        return milliseconds(qint64(capped));
    };
    return {read(QLatin1String("pingInterval"), milliseconds(25000)),
            read(QLatin1String("pingTimeout"), milliseconds(20000))};
}

// Each call replaces the running timer. Only the handshake and pings re-arm it, so other traffic
// does not keep the link alive; with the defaults it drops 25 + 20 = 45 s after the last ping.
void SocketIoClient::armHeartbeat()
{
    // The server pings every pingInterval; silence beyond pingTimeout more means the link is dead.
    m_heartbeatTimer = m_deps.timers(m_heartbeat.interval + m_heartbeat.timeout, [this] { onDropped(QStringLiteral("ping timeout")); });
}

// Decides which signal a loss becomes: disconnected if the namespace was up, connectError if it
// was not. In Closed and Waiting there is no live connection left to lose.
void SocketIoClient::onDropped(const QString &reason)
{
    if (m_state == State::Closed || m_state == State::Waiting)
        return;
    if (m_state != State::Connected) {
        failAttempt(reason.isEmpty() ? QStringLiteral("connection failed") : reason);
        return;
    }
    teardownSocket();
    m_state = State::Waiting;
    Q_EMIT disconnected(reason.isEmpty() ? QStringLiteral("transport close") : reason);
    scheduleReconnect();
}

void SocketIoClient::failAttempt(const QString &message)
{
    if (m_state == State::Closed || m_state == State::Waiting)
        return;
    teardownSocket();
    m_state = State::Waiting;
    Q_EMIT connectError(message);
    scheduleReconnect();
}

void SocketIoClient::scheduleReconnect()
{
    // A handler of the signal just sent may have closed us.
    if (m_state != State::Waiting)
        return;
    // With reconnectionAttempts at 3, counts 0, 1 and 2 each schedule a retry and 3 gives up; at 0
    // there is no retry at all.
    if (!m_options.reconnection
        || (m_options.reconnectionAttempts >= 0 && m_attempts >= m_options.reconnectionAttempts)) {
        // Giving up sends no further signal; open() can start again with a fresh count.
        m_state = State::Closed;
        return;
    }
    const milliseconds wait = backoff(m_options, m_attempts, m_deps.random());
    // Raised after the wait is worked out, so the first retry uses exponent 0.
    ++m_attempts;
    m_reconnectTimer = m_deps.timers(wait, [this] { startAttempt(); });
}
