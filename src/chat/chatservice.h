#pragma once

#include "core/net/apireply.h"
#include "chateventreader.h"
#include "chatmessage.h"
#include "chatmessagestore.h"
#include "platform/socket/pushsocket.h"
#include "core/async/zvtimer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ApiClient;
class RequestCanceller;
class ChatTokens;

// The live chat of one channel as the viewer sees it: the recent messages, new ones over the push
// socket, gaps filled by polling (every 30 s while the socket is up, every 4 s while it is down), the
// pinned message, deletions and purges from the server, and sending with an optimistic row that the
// stored message replaces. What it reads goes into its message store (ChatMessageStore: the sorted,
// capped list free of duplicates); it says when that is news.
//
// The live screen owns one per open screen: start() with the channel id once the details are in,
// reads messages() and pinned() when `updated` / `pinnedChanged` tell, send()s, and stop()s when it goes.
class ChatService : public QObject
{
    Q_OBJECT
public:
    using SocketFactory = std::function<std::unique_ptr<PushSocket>(const PushSocketOptions &)>;

    struct Dependencies
    {
        ZvTimerFactory timers; // the real timers when empty
        SocketFactory sockets; // the Socket.IO client when empty
    };

    // The token source is shared: a send still waiting for a token keeps it alive after the service
    // (and the screen that made it) have gone.
    ChatService(ApiClient &client, std::shared_ptr<ChatTokens> auth, Dependencies deps = {}, QObject *parent = nullptr);
    ~ChatService() override;

    // Stops, loads the channel's recent messages, then connects the socket and starts the gap poll.
    QCoro::Task<> start(qint64 channelId);
    QCoro::Task<> stop();
    // Shows `optimistic` at once and posts `text`; completes when the server took it, else raises
    // (ApiException or NetworkError) after the optimistic row is gone. A line the server took but
    // sends no copy of (a command it carried out) does not stay on its way: a slash command's row
    // goes once the answer is in, any other's when no copy came within `copyWait`.
    QCoro::Task<> send(QString text, ChatMessage optimistic, qint64 replyToId);

    // Server rows in ascending id, then the rows still on their way.
    const QList<ChatMessage> &messages() const { return m_store.messages(); }
    const std::optional<ChatMessage> &pinned() const { return m_store.pinned(); }
    qint64 channelId() const { return m_channelId; }
    // The client it talks through (the screen's other chat requests go the same way).
    ApiClient &client() const { return m_client; }
    // A gap poll is running (its replies not all in yet).
    bool isPolling() const { return m_pollInFlight; }

    // A moderator's own deletion and pin show at once, not only when the server's push of them comes.
    void removeMessage(qint64 id);
    // The pinned message as the moderation endpoint answers it (none clears it); one of the wrong
    // shape changes nothing.
    void takePinned(const std::optional<QJsonObject> &pinned);

    static constexpr int fullPage = 50;
    // The largest reply of chat lines read (a history or a poll): the store keeps a few hundred lines.
    static constexpr qint64 maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Chat);
    static constexpr int maxPollRequests = 4;
    static constexpr std::chrono::milliseconds pollWhileDown{4000};
    static constexpr std::chrono::milliseconds pollWhileUp{30000};
    static constexpr std::chrono::milliseconds updateDelay{100};
    // How long a sent line's row waits for its stored copy (over the socket or a poll) after the
    // send was answered without one.
    static constexpr std::chrono::milliseconds copyWait{5000};

    // The options of the push connection to `chatUrl` for a channel.
    static PushSocketOptions socketOptions(const QString &chatUrl, qint64 channelId);

Q_SIGNALS:
    // messages() changed (at most once per 100 ms for pushed and polled rows).
    void updated();
    // The pin was set or cleared.
    void pinnedChanged();

private:
    QCoro::Task<> loadInitial();
    void connectSocket();
    void schedulePoll(std::chrono::milliseconds interval);
    void armPoll(std::chrono::milliseconds interval, quint64 generation);
    QCoro::Task<> pollOnce(quint64 generation);
    // Each row on its own: one of the wrong shape is skipped, and the rows after it still count.
    int ingestRows(const QJsonValue &rows);
    void scheduleUpdate();
    void flushUpdate();
    void applyPinned(const QJsonValue &value);
    // An event as the chat's reader found it in the socket's text `json`.
    void onSocketEvent(ChatEventReader::Event e, QByteArrayView json);
    // A pin, a deletion or a purge (the event's first argument).
    void applyModeration(const QJsonObject &event);
    void removeWhere(const std::function<bool(const ChatMessage &)> &drop);
    QueryParams messagesQuery(bool history) const;
    QCoro::Task<ApiReply> fetchMessagesOf(ApiClient *client, bool history);
    QCoro::Task<> sendRequest(QString text, qint64 replyToId);
    // `reply` is none when the reply was no JSON object.
    static void raiseIfRefused(int status, const std::optional<QJsonObject> &reply);
    void handleSendResponse(int status, const std::optional<QJsonObject> &reply);
    static std::unique_ptr<PushSocket> defaultSocket(const PushSocketOptions &options);
    void dropOptimistic(const ChatMessage &m);
    // The send was answered: a row still on its way goes now (a command) or after the wait.
    void awaitCopy(const ChatMessage &optimistic, const QString &text);

    ApiClient &m_client;
    std::shared_ptr<ChatTokens> m_auth;
    Dependencies m_deps;
    std::unique_ptr<PushSocket> m_socket;
    std::unique_ptr<ZvOneShotTimer> m_pollTimer;
    std::unique_ptr<ZvOneShotTimer> m_updateTimer;
    // The sent rows waiting for their copy, by the row's id.
    std::vector<std::pair<qint64, std::unique_ptr<ZvOneShotTimer>>> m_copyWaits;
    // Ends the history and poll reads still out when the chat stops or goes.
    std::unique_ptr<RequestCanceller> m_reads;
    bool m_pollInFlight = false;
    quint64 m_generation = 0;
    qint64 m_channelId = 0;
    qint64 m_afterId = 0;
    ChatMessageStore m_store;
};
