#include "chatservice.h"

#include "core/async/zvstart.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "core/json/jsonreader.h"
#include "core/async/lateguard.h"
#include "platform/socket/socketioclient.h"
#include "chateventreader.h"
#include "chattokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>

using namespace std::chrono;

namespace {

const QString chatPath = QStringLiteral("/api/chat.php");

using JsonReader::absent;

// The chat's own header set: the site as origin, the live page as referrer.
HttpHeaders chatHeaders()
{
    return SiteRequest::headers(QStringLiteral("/live"));
}

// Run on the client alone: the service may go while a request is out, the client never does.
QCoro::Task<ApiReply> getChat(ApiClient *client, QueryParams query, QPointer<RequestCanceller> canceller)
{
    ApiRequest request;
    request.path = chatPath;
    request.query = std::move(query);
    request.headers = chatHeaders();
    request.maxReplyBytes = ChatService::maxReplyBytes;
    co_return co_await client->send(std::move(request), canceller);
}

// The send's fields, in the order the service reads them; the token's come last.
WriteBody sendBody(qint64 channelId, const QString &text, qint64 replyToId)
{
    WriteBody body = WriteBody::json();
    body.add(QStringLiteral("channel_id"), channelId).add(QStringLiteral("message"), text);
    if (replyToId > 0)
        body.add(QStringLiteral("reply_to_id"), replyToId);
    return body;
}

// A row's id by the message's own rule, readable even when the rest of the row is not.
qint64 rowId(const QJsonObject &o)
{
    const QJsonValue id = o.value(QLatin1String("id"));
    return ChatMessage::readInt(absent(id) ? o.value(QLatin1String("message_id")) : id);
}

} // namespace

ChatService::ChatService(ApiClient &client, std::shared_ptr<ChatTokens> auth, Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_auth(std::move(auth))
    , m_deps(std::move(deps))
    , m_reads(std::make_unique<RequestCanceller>())
{
    if (!m_deps.timers)
        m_deps.timers = zvQtTimerFactory();
}

ChatService::~ChatService()
{
    // The reads still out end now (their work is late already), not whenever the service answers.
    ++m_generation;
    m_reads->cancel();
}

PushSocketOptions ChatService::socketOptions(const QString &chatUrl, qint64 channelId)
{
    PushSocketOptions options;
    options.url = chatUrl;
    options.query = {{QStringLiteral("channel"), QString::number(channelId)}};
    return options;
}

QCoro::Task<> ChatService::start(qint64 channelId)
{
    // The service may go while stop() is awaited; the generation this start runs under is the one
    // stop() moves on to, so that guard is taken after it.
    const LateGuard alive(this);
    co_await stop();
    if (!alive)
        co_return;
    const LateGuard guard(this, m_generation);
    m_channelId = channelId;
    try {
        co_await loadInitial();
    } catch (...) {
        // The chat still runs on the socket and the poll.
        ZvLog::swallowed(lcChat(), "the chat's first lines did not load");
    }
    if (!guard)
        co_return;
    connectSocket();
    schedulePoll(pollWhileDown);
}

QCoro::Task<> ChatService::stop()
{
    ++m_generation;
    // A read still out would only be dropped when it comes back: end it now.
    m_reads->cancel();
    m_pollTimer.reset();
    m_updateTimer.reset();
    m_copyWaits.clear();
    m_pollInFlight = false;
    if (std::unique_ptr<PushSocket> socket = std::move(m_socket)) {
        socket->disconnect(this);
        socket->close();
    }
    m_store.clear();
    m_afterId = 0;
    m_channelId = 0;
    co_return;
}

QCoro::Task<> ChatService::loadInitial()
{
    const LateGuard guard(this, m_generation);
    ApiClient *client = &m_client;
    co_await client->init();
    if (!guard)
        co_return;
    ApiReply reply = co_await fetchMessagesOf(client, true);
    const std::optional<QJsonObject> history = ReplyReader::object(reply);
    if (!guard || !history)
        co_return;
    const QJsonObject body = *history;
    ingestRows(body.value(QLatin1String("messages")));
    applyPinned(body.value(QLatin1String("pinned")));
    flushUpdate();
}

QueryParams ChatService::messagesQuery(bool history) const
{
    QueryParams query{{QStringLiteral("action"), QStringLiteral("messages")},
                      {QStringLiteral("channel_id"), QString::number(m_channelId)}};
    if (history || m_afterId < 1) {
        query.append({QStringLiteral("lite"), QStringLiteral("1")});
    } else {
        query.append({QStringLiteral("after_id"), QString::number(m_afterId)});
        query.append({QStringLiteral("sync"), QStringLiteral("1")});
    }
    return query;
}

QCoro::Task<ApiReply> ChatService::fetchMessagesOf(ApiClient *client, bool history)
{
    QueryParams query = messagesQuery(history);
    return getChat(client, std::move(query), m_reads.get());
}

void ChatService::connectSocket()
{
    try {
        const PushSocketOptions options = socketOptions(AppConfig::chatUrl(), m_channelId);
        m_socket = m_deps.sockets ? m_deps.sockets(options) : defaultSocket(options);
        if (!m_socket)
            return;
        const quint64 g = m_generation;
        connect(m_socket.get(), &PushSocket::connected, this, [this, g] {
            if (g != m_generation)
                return;
            zvStart(pollOnce(g), lcChat(), "polling the chat");
            schedulePoll(pollWhileUp);
        });
        auto down = [this, g] {
            if (g == m_generation)
                schedulePoll(pollWhileDown);
        };
        connect(m_socket.get(), &PushSocket::disconnected, this, down);
        connect(m_socket.get(), &PushSocket::connectError, this, down);
        // The events' text is read here, straight into the lines, not parsed into a tree first; the
        // socket hands every event to the reader, none to its `event` signal.
        m_socket->setEventReader([this, g](QByteArrayView json) {
            ChatEventReader::Event e = ChatEventReader::read(json);
            if (e.kind == ChatEventReader::Kind::Refused)
                return false;
            if (g == m_generation)
                onSocketEvent(std::move(e), json);
            return true;
        });
        m_socket->open();
    } catch (...) {
        // Without a socket the 4 s poll carries the chat.
        ZvLog::swallowed(lcSocket(), "the chat's socket did not open; the poll carries the chat");
        m_socket.reset();
    }
}

void ChatService::schedulePoll(milliseconds interval)
{
    armPoll(interval, m_generation);
}

void ChatService::armPoll(milliseconds interval, quint64 g)
{
    // Periodic out of one-shots: each tick arms the next, then polls with the generation of the start.
    m_pollTimer = m_deps.timers(interval, [this, interval, g] {
        armPoll(interval, g);
        zvStart(pollOnce(g), lcChat(), "polling the chat");
    });
}

QCoro::Task<> ChatService::pollOnce(quint64 g)
{
    if (g != m_generation || m_channelId < 1 || m_pollInFlight)
        co_return;
    const LateGuard guard(this, m_generation);
    if (m_afterId < 1) {
        const QList<ChatMessage> &messages = m_store.messages();
        const auto first = std::find_if(messages.cbegin(), messages.cend(),
                                        [](const ChatMessage &m) { return m.id() >= 1; });
        if (first != messages.cend())
            m_afterId = first->id();
    }
    m_pollInFlight = true;
    ApiClient *client = &m_client;
    int requests = 0;
    int accepted = 0;
    try {
        while (requests < maxPollRequests) {
            ApiReply reply = co_await fetchMessagesOf(client, false);
            if (!guard)
                co_return; // stop() has cleared the in-flight mark already
            const std::optional<QJsonObject> page = ReplyReader::object(reply);
            if (!page)
                break;
            const QJsonValue rows = page->value(QLatin1String("messages"));
            accepted += ingestRows(rows);
            if (rows.isArray() && rows.toArray().size() >= fullPage) {
                ++requests;
                if (m_afterId >= 1)
                    continue;
            }
            break;
        }
    } catch (...) {
        // The next tick tries again.
        ZvLog::swallowed(lcChat(), "a poll of the chat failed");
    }
    if (!guard)
        co_return;
    if (accepted > 0)
        scheduleUpdate();
    m_pollInFlight = false;
}

int ChatService::ingestRows(const QJsonValue &rows)
{
    if (!rows.isArray())
        return 0;
    int count = 0;
    const QJsonArray list = rows.toArray();
    // The store keeps only the newest lines: of a longer reply, the older rows are not made into
    // lines at all, though their ids still move the anchor.
    qint64 oldestKept = std::numeric_limits<qint64>::min();
    if (list.size() > ChatMessageStore::capTrigger) {
        QList<qint64> ids;
        ids.reserve(list.size());
        for (const QJsonValue &row : list) {
            if (row.isObject())
                ids << rowId(row.toObject());
        }
        if (ids.size() > ChatMessageStore::capTrigger) {
            const auto nth = ids.begin() + (ChatMessageStore::capTrigger - 1);
            std::nth_element(ids.begin(), nth, ids.end(), std::greater<>());
            oldestKept = *nth;
        }
    }
    for (const QJsonValue &row : list) {
        if (!row.isObject())
            continue;
        const QJsonObject object = row.toObject();
        if (oldestKept != std::numeric_limits<qint64>::min() && rowId(object) < oldestKept) {
            m_afterId = std::max(m_afterId, rowId(object));
            continue;
        }
        std::optional<ChatMessage> m;
        try {
            m = ChatMessage::fromJson(object);
        } catch (const JsonReader::TypeError &) {
            // Skipped alone. Its id still moves the anchor: the poll would otherwise ask for this
            // row, and stop at it, for ever.
            ZvLog::swallowed(lcChat(), "a chat row of the wrong shape");
            m_afterId = std::max(m_afterId, rowId(object));
            continue;
        }
        // Rows that are not shown still move the anchor, so the poll does not ask for them again.
        m_afterId = std::max(m_afterId, m->id());
        if (m_store.add(*m))
            ++count;
    }
    return count;
}

void ChatService::scheduleUpdate()
{
    if (m_updateTimer)
        return;
    m_updateTimer = m_deps.timers(updateDelay, [this] { flushUpdate(); });
}

void ChatService::flushUpdate()
{
    m_updateTimer.reset();
    Q_EMIT updated();
}

void ChatService::applyPinned(const QJsonValue &value)
{
    m_store.setPinned(value.isObject() ? std::optional(ChatMessage::fromJson(value.toObject())) : std::nullopt);
    Q_EMIT pinnedChanged();
}

void ChatService::removeWhere(const std::function<bool(const ChatMessage &)> &drop)
{
    if (m_store.removeWhere(drop) > 0)
        scheduleUpdate();
}

void ChatService::removeMessage(qint64 id)
{
    if (id >= 1)
        removeWhere([id](const ChatMessage &m) { return m.id() == id; });
}

void ChatService::takePinned(const std::optional<QJsonObject> &pinned)
{
    try {
        applyPinned(pinned ? QJsonValue(*pinned) : QJsonValue());
    } catch (const JsonReader::TypeError &) {
        ZvLog::swallowed(lcChat(), "a pinned message of the wrong shape");
    }
}

void ChatService::onSocketEvent(ChatEventReader::Event e, QByteArrayView json)
{
    switch (e.kind) {
    case ChatEventReader::Kind::Line:
        if (m_store.add(*e.line))
            scheduleUpdate();
        return;
    case ChatEventReader::Kind::Moderation: {
        // Rare, and read from the whole event: ["zv", {...}].
        const QJsonArray event = QJsonDocument::fromJson(json.toByteArray()).array();
        if (event.size() >= 2 && event.at(1).isObject())
            applyModeration(event.at(1).toObject());
        return;
    }
    case ChatEventReader::Kind::Refused:
    case ChatEventReader::Kind::Ignored:
    case ChatEventReader::Kind::BadLine:
        return;
    }
}

void ChatService::applyModeration(const QJsonObject &o)
{
    const QJsonValue typeValue = o.value(QLatin1String("type"));
    const QString type = absent(typeValue) ? QString() : JsonReader::textForm(typeValue);
    if (type == QLatin1String("pin_message")) {
        try {
            applyPinned(o.value(QLatin1String("pinned")));
        } catch (const JsonReader::TypeError &) {
            ZvLog::swallowed(lcChat(), "a pinned message of the wrong shape");
            return;
        }
        scheduleUpdate();
    } else if (type == QLatin1String("delete_message") || type == QLatin1String("ai_deleted_message")) {
        const QJsonValue byMessageId = o.value(QLatin1String("message_id"));
        const qint64 id = ChatMessage::readInt(absent(byMessageId) ? o.value(QLatin1String("id")) : byMessageId);
        if (id >= 1)
            removeWhere([id](const ChatMessage &m) { return m.id() == id; });
    } else if (type == QLatin1String("purge_user_messages")) {
        const QJsonValue ids = o.value(QLatin1String("message_ids"));
        if (ids.isArray() && !ids.toArray().isEmpty()) {
            QSet<qint64> drop;
            for (const QJsonValue &v : ids.toArray())
                drop.insert(ChatMessage::readInt(v));
            removeWhere([&drop](const ChatMessage &m) { return drop.contains(m.id()); });
        } else {
            const qint64 userId = ChatMessage::readInt(o.value(QLatin1String("user_id")));
            if (userId >= 1)
                removeWhere([userId](const ChatMessage &m) { return m.userId() == userId && m.id() >= 1; });
        }
    }
}

QCoro::Task<> ChatService::send(QString text, ChatMessage optimistic, qint64 replyToId)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_channelId < 1)
        co_return;
    const LateGuard guard(this);
    m_store.addOnItsWay(optimistic);
    flushUpdate();
    std::exception_ptr failure;
    try {
        co_await sendRequest(trimmed, replyToId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (guard)
            dropOptimistic(optimistic);
        std::rethrow_exception(failure);
    }
    if (guard)
        awaitCopy(optimistic, trimmed);
}

void ChatService::awaitCopy(const ChatMessage &optimistic, const QString &text)
{
    const qint64 id = optimistic.id();
    const QList<ChatMessage> &rows = m_store.messages();
    if (id >= 0 || std::none_of(rows.cbegin(), rows.cend(), [id](const ChatMessage &m) { return m.id() == id; }))
        return; // its copy took its place already
    // The service carries a command out instead of storing it as a line: no copy will come.
    if (text.startsWith(QLatin1Char('/'))) {
        dropOptimistic(optimistic);
        return;
    }
    // The copy usually comes over the socket moments later; one that comes after the wait still
    // shows, as a line of its own.
    m_copyWaits.emplace_back(id, m_deps.timers(copyWait, [this, optimistic] {
        const ChatMessage row = optimistic;
        std::erase_if(m_copyWaits, [id = row.id()](const auto &wait) { return wait.first == id; });
        dropOptimistic(row);
    }));
}

QCoro::Task<> ChatService::sendRequest(QString text, qint64 replyToId)
{
    const LateGuard guard(this);
    ServiceWrite write;
    write.path = chatPath;
    write.action = QStringLiteral("send");
    write.headers = chatHeaders();
    write.headers.append(std::pair<QByteArray, QByteArray>("X-Requested-With", "XMLHttpRequest"));
    write.body = sendBody(m_channelId, text, replyToId);
    write.token = ServiceWrite::Token::Held;
    // The service asks for a new token with `csrf_refresh`; the send goes once more with the site's.
    write.repeat = ServiceWrite::Repeat::CsrfRefresh;
    // Once the service has gone nobody waits for the message: it is not posted.
    write.guard = guard;
    // The token source is held by the write: the service may go while a token is on its way.
    const ApiReply reply = co_await ServiceWrite::send(&m_client, m_auth, std::move(write));
    if (reply.status == 401)
        throw ApiException(QStringLiteral("Sign in to chat"), 401);
    if (!guard) {
        // Nobody is left to show the row; the outcome still reaches the caller.
        raiseIfRefused(reply.status, ReplyReader::object(reply));
        co_return;
    }
    handleSendResponse(reply.status, ReplyReader::object(reply));
}

void ChatService::raiseIfRefused(int status, const std::optional<QJsonObject> &reply)
{
    // The service's answer is a JSON object; one without "success" took the line, one with "success"
    // false refused it. A page that is no JSON (a portal, a proxy's notice) is no answer of the
    // service's, and the line is not said to be sent.
    const QJsonValue success = reply ? reply->value(QLatin1String("success")) : QJsonValue();
    const bool saysRefused = (success.isBool() && !success.toBool()) || (success.isDouble() && success.toDouble() == 0.0);
    if (status < 400 && reply && !saysRefused)
        return;
    throw ApiException(ReplyReader::error(reply.value_or(QJsonObject()), QStringLiteral("Could not send message")),
                       status);
}

void ChatService::handleSendResponse(int status, const std::optional<QJsonObject> &reply)
{
    raiseIfRefused(status, reply);
    const QJsonValue stored = reply->value(QLatin1String("message"));
    try {
        if (stored.isObject())
            m_store.add(ChatMessage::fromJson(stored.toObject()));
        else if (!absent(reply->value(QLatin1String("id"))))
            m_store.add(ChatMessage::fromJson(*reply));
    } catch (const JsonReader::TypeError &) {
        // The server took the message; its copy comes again by the socket or the poll.
        ZvLog::swallowed(lcChat(), "a sent line's copy of the wrong shape");
    }
    flushUpdate();
}

void ChatService::dropOptimistic(const ChatMessage &m)
{
    // A row on its way has no server id: it is not remembered as deleted.
    const qint64 id = m.id();
    if (m_store.removeWhere([id](const ChatMessage &row) { return row.id() == id; }) > 0)
        flushUpdate();
}

std::unique_ptr<PushSocket> ChatService::defaultSocket(const PushSocketOptions &options)
{
    // A connection of its own for every start, never shared.
    return std::make_unique<SocketIoClient>(options);
}
