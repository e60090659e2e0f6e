#include "chatservice.h"

#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"
#include "core/json/jsonreader.h"
#include "core/async/lateguard.h"
#include "platform/socket/socketioclient.h"
#include "chateventreader.h"
#include "chattokens.h"

#include <QJsonDocument>
#include <algorithm>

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
    co_return co_await client->send(std::move(request), canceller);
}

QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The send body, written by hand because the service reads its keys in this order.
QByteArray sendBody(qint64 channelId, const QString &text, qint64 replyToId, const QString &token)
{
    QByteArray body = "{\"channel_id\":" + QByteArray::number(channelId) + ",\"message\":" + jsonString(text);
    if (replyToId > 0)
        body += ",\"reply_to_id\":" + QByteArray::number(replyToId);
    const QByteArray t = jsonString(token);
    body += ",\"csrf_token\":" + t + ",\"zelvane_csrf\":" + t + '}';
    return body;
}

QCoro::Task<ApiReply> postChat(ApiClient *client, QByteArray body, QString token)
{
    ApiRequest request;
    request.method = "POST";
    request.path = chatPath;
    request.query = {{QStringLiteral("action"), QStringLiteral("send")}};
    request.headers = chatHeaders();
    request.headers.append(std::pair<QByteArray, QByteArray>("X-CSRF-Token", token.toUtf8()));
    request.headers.append(std::pair<QByteArray, QByteArray>("X-Requested-With", "XMLHttpRequest"));
    request.body = std::move(body);
    request.contentType = "application/json";
    co_return co_await client->send(std::move(request));
}

QJsonObject objectOf(const ApiReply &reply)
{
    return ReplyReader::map(reply);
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
    m_pollInFlight = false;
    if (std::unique_ptr<PushSocket> socket = std::move(m_socket)) {
        socket->disconnect(this);
        socket->close();
    }
    m_messages.clear();
    m_newestId = 0;
    m_deletedIds.clear();
    m_deletedAt = 0;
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
            pollOnce(g);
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
        pollOnce(g);
    });
}

QCoro::Task<> ChatService::pollOnce(quint64 g)
{
    if (g != m_generation || m_channelId < 1 || m_pollInFlight)
        co_return;
    const LateGuard guard(this, m_generation);
    if (m_afterId < 1) {
        const auto first = std::find_if(m_messages.cbegin(), m_messages.cend(),
                                        [](const ChatMessage &m) { return m.id() >= 1; });
        if (first != m_messages.cend())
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
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            continue;
        const QJsonObject object = row.toObject();
        std::optional<ChatMessage> m;
        try {
            m = ChatMessage::fromJson(object);
        } catch (const JsonReader::TypeError &) {
            // Skipped alone. Its id still moves the anchor: the poll would otherwise ask for this
            // row, and stop at it, for ever.
            m_afterId = std::max(m_afterId, rowId(object));
            continue;
        }
        // Rows that are not shown still move the anchor, so the poll does not ask for them again.
        m_afterId = std::max(m_afterId, m->id());
        if (ingest(*m))
            ++count;
    }
    return count;
}

bool ChatService::ingest(const ChatMessage &m, bool onItsWay)
{
    if (m.message().trimmed().isEmpty())
        return false;
    if (m.id() < 1) {
        if (!onItsWay)
            return false;
        m_messages.append(m);
    } else {
        if (seen(m.id()))
            return false;
        m_newestId = std::max(m_newestId, m.id());
        // Rows on their way sit in the tail only.
        const qsizetype tail = sortedEnd();
        const auto twin = std::find_if(m_messages.cbegin() + tail, m_messages.cend(), [&m](const ChatMessage &row) {
            return row.id() < 0 && row.message() == m.message()
                && (row.userId() == 0 || m.userId() == 0 || row.userId() == m.userId());
        });
        if (twin != m_messages.cend())
            m_messages.erase(twin);
        insertSorted(m);
    }
    if (m_messages.size() > capTrigger) {
        // The ids cut away are forgotten with their rows.
        m_messages.remove(0, m_messages.size() - capKeep);
    }
    return true;
}

bool ChatService::seen(qint64 id) const
{
    // The usual line is newer than any before it.
    if (id > m_newestId)
        return false;
    const auto end = m_messages.cbegin() + sortedEnd();
    const auto at = std::lower_bound(m_messages.cbegin(), end, id,
                                     [](const ChatMessage &row, qint64 id) { return row.id() < id; });
    if (at != end && at->id() == id)
        return true;
    return m_deletedIds.contains(id);
}

qsizetype ChatService::sortedEnd() const
{
    qsizetype end = m_messages.size();
    while (end > 0 && m_messages.at(end - 1).id() < 1)
        --end;
    return end;
}

void ChatService::insertSorted(const ChatMessage &m)
{
    // Rows without a server id (the optimistic ones) stay in the tail in the order they came; the
    // sorted rows end before them.
    const qsizetype boundary = sortedEnd();
    if (boundary == 0 || m_messages.at(boundary - 1).id() < m.id()) {
        m_messages.insert(boundary, m);
        return;
    }
    const auto at = std::lower_bound(m_messages.cbegin(), m_messages.cbegin() + boundary, m.id(),
                                     [](const ChatMessage &row, qint64 id) { return row.id() < id; });
    m_messages.insert(at - m_messages.cbegin(), m);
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
    if (onUpdate)
        onUpdate();
    Q_EMIT updated();
}

void ChatService::applyPinned(const QJsonValue &value)
{
    if (value.isObject())
        m_pinned = ChatMessage::fromJson(value.toObject());
    else
        m_pinned.reset();
    if (onPinned)
        onPinned(m_pinned);
    Q_EMIT pinnedChanged();
}

void ChatService::removeWhere(const std::function<bool(const ChatMessage &)> &drop)
{
    // Removed ids stay seen: a later poll cannot bring a deleted message back.
    const qsizetype removed = m_messages.removeIf([this, &drop](const ChatMessage &m) {
        if (!drop(m))
            return false;
        if (m.id() >= 1)
            rememberDeleted(m.id());
        return true;
    });
    if (removed > 0)
        scheduleUpdate();
}

void ChatService::rememberDeleted(qint64 id)
{
    if (m_deletedIds.size() < keptDeletions) {
        m_deletedIds.append(id);
        return;
    }
    m_deletedIds[m_deletedAt] = id;
    m_deletedAt = (m_deletedAt + 1) % keptDeletions;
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
    }
}

void ChatService::onSocketEvent(ChatEventReader::Event e, QByteArrayView json)
{
    switch (e.kind) {
    case ChatEventReader::Kind::Line:
        if (ingest(*e.line))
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
    ingest(optimistic, true);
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
}

QCoro::Task<> ChatService::sendRequest(QString text, qint64 replyToId)
{
    const LateGuard guard(this);
    ApiClient *client = &m_client;
    // Held by the coroutine: the service may go while a token is on its way.
    const std::shared_ptr<ChatTokens> auth = m_auth;
    const qint64 channelId = m_channelId;
    // Once the service has gone nobody waits for the message: it is not posted.
    auto abandonIfGone = [&guard] {
        if (!guard)
            throw NetworkError(NetworkError::Kind::Cancelled, QStringLiteral("The chat was closed"));
    };

    QString token = co_await auth->bootstrapCsrf(false);
    abandonIfGone();
    if (token.isEmpty()) {
        token = co_await auth->bootstrapCsrf(true);
        abandonIfGone();
    }
    QByteArray body = sendBody(channelId, text, replyToId, token);
    ApiReply reply = co_await postChat(client, body, token);
    if (reply.status == 401)
        throw ApiException(QStringLiteral("Sign in to chat"), 401);
    if (reply.status == 403 && objectOf(reply).value(QLatin1String("csrf_refresh")) == QJsonValue(true)) {
        const QString fresh = co_await auth->refreshCsrfFromSite();
        abandonIfGone();
        QByteArray again = sendBody(channelId, text, replyToId, fresh);
        reply = co_await postChat(client, again, fresh);
    }
    if (!guard) {
        // Nobody is left to show the row; the outcome still reaches the caller.
        raiseIfRefused(reply.status, objectOf(reply));
        co_return;
    }
    handleSendResponse(reply.status, objectOf(reply));
}

void ChatService::raiseIfRefused(int status, const QJsonObject &reply)
{
    // Only a reply that says so is a success: a page that is no JSON (a portal, a proxy's notice) or
    // an object without "success" would otherwise leave the row looking sent.
    const QJsonValue success = reply.value(QLatin1String("success"));
    const bool saysSuccess = (success.isBool() && success.toBool()) || (success.isDouble() && success.toDouble() == 1.0);
    if (status < 400 && saysSuccess)
        return;
    throw ApiException(ReplyReader::error(reply, QStringLiteral("Could not send message")), status);
}

void ChatService::handleSendResponse(int status, const QJsonObject &reply)
{
    raiseIfRefused(status, reply);
    const QJsonValue stored = reply.value(QLatin1String("message"));
    try {
        if (stored.isObject())
            ingest(ChatMessage::fromJson(stored.toObject()));
        else if (!absent(reply.value(QLatin1String("id"))))
            ingest(ChatMessage::fromJson(reply));
    } catch (const JsonReader::TypeError &) {
        // The server took the message; its copy comes again by the socket or the poll.
    }
    flushUpdate();
}

void ChatService::dropOptimistic(const ChatMessage &m)
{
    const qint64 id = m.id();
    if (m_messages.removeIf([id](const ChatMessage &row) { return row.id() == id; }) > 0)
        flushUpdate();
}

std::unique_ptr<PushSocket> ChatService::defaultSocket(const PushSocketOptions &options)
{
    // A connection of its own for every start, never shared.
    return std::make_unique<SocketIoClient>(options);
}
