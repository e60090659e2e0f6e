#pragma once

#include <QHash>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <functional>
#include <optional>

class QHttpServerRequest;

// The chat of every sample channel: its lines, its pin, and a few talkative bots. One per process,
// shared by the site's chat endpoint and the push server. With a seed the bots say the same lines
// in the same order on every run (only the moments depend on the clock).
class ChatStore
{
public:
    static ChatStore &shared();

    // Fills each channel's recent history and pin. Channel ids are the streamers' user ids.
    void configure(const QList<std::pair<qint64, QString>> &channels, quint64 seed, bool seeded);

    // Rows newer than `afterId` (oldest first, at most 50), or the 50 latest when afterId is 0.
    QJsonArray messages(qint64 channelId, qint64 afterId) const;
    QJsonValue pinned(qint64 channelId) const;
    // Stores a line and pushes it to the channel's listeners; returns the stored row. `type` is its
    // `message_type` ("zelo" for a cheer).
    QJsonObject post(qint64 channelId, QJsonObject author, const QString &text, qint64 replyToId,
                     const QString &type = QStringLiteral("chat"));
    // One bot speaks in one channel picked by the random source.
    void botTick();
    // Every channel's bots speak once.
    void botTickAll();

    // A bot's user by id or name (any case); none for anyone else.
    static std::optional<QJsonObject> bot(qint64 userId, const QString &username = {});
    // One stored line; none when the channel has no line of that id.
    std::optional<QJsonObject> row(qint64 channelId, qint64 messageId) const;
    // Moderation: each change is pushed to the channel's sockets as the service's event.
    bool remove(qint64 channelId, qint64 messageId);
    void purge(qint64 channelId, qint64 userId);
    bool pin(qint64 channelId, qint64 messageId);
    void unpin(qint64 channelId);

    // /api/chat.php: "messages" (history and gap poll) and "send".
    QHttpServerResponse handleHttp(const QHttpServerRequest &req);

    // Why a user may not write in a channel now (the chat's settings, bans and time-outs); none when
    // they may. Bots that may not write stay quiet.
    std::function<std::optional<QString>(qint64 channelId, qint64 userId, bool follows)> refusal;
    // Whether the signed-in viewer of a request follows a channel.
    std::function<bool(const QHttpServerRequest &req, qint64 channelId)> follows;

    // Called with every pushed event of a channel.
    std::function<void(qint64 channelId, const QJsonObject &event)> onPush;
    // A sent line that starts with "/": the answer when it is a chat command, carried out (or
    // refused) instead of being stored; none for a line to store. `viewer` is the sender's account
    // (empty for a session without one).
    std::function<std::optional<QHttpServerResponse>(const QJsonObject &viewer, qint64 channelId, const QString &line)> command;

    static constexpr int pageSize = 50;

private:
    struct Room
    {
        QList<QJsonObject> rows;
        QJsonValue pin;
    };
    QJsonObject botLine(qint64 channelId);
    QJsonObject append(qint64 channelId, QJsonObject row, bool push);
    QString timestamp();

    QHash<qint64, Room> m_rooms;
    QList<qint64> m_channelIds;
    QRandomGenerator m_random;
    qint64 m_nextId = 1000;
    bool m_seeded = false;
    qint64 m_fixedTime = 0;
};
