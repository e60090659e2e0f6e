#pragma once

#include <QHash>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <functional>

class QHttpServerRequest;

// The chat of every sample channel: its lines, its pin, and a few talkative bots. One per process,
// shared by the site's chat endpoint and the push server. With a seed the bots say the same lines
// in the same order on every run (only the moments depend on the clock).
class ChatStore {
public:
    static ChatStore &shared();

    // Fills each channel's recent history and pin. Channel ids are the streamers' user ids.
    void configure(const QList<std::pair<qint64, QString>> &channels, quint64 seed, bool seeded);

    // Rows newer than `afterId` (oldest first, at most 50), or the 50 latest when afterId is 0.
    QJsonArray messages(qint64 channelId, qint64 afterId) const;
    QJsonValue pinned(qint64 channelId) const;
    // Stores a line and pushes it to the channel's listeners; returns the stored row.
    QJsonObject post(qint64 channelId, QJsonObject author, const QString &text, qint64 replyToId);
    // One bot speaks in one channel picked by the random source.
    void botTick();
    // Every channel's bots speak once.
    void botTickAll();

    // /api/chat.php: "messages" (history and gap poll) and "send".
    QHttpServerResponse handleHttp(const QHttpServerRequest &req);

    // Called with every pushed event of a channel.
    std::function<void(qint64 channelId, const QJsonObject &event)> onPush;

    static constexpr int pageSize = 50;

private:
    struct Room {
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
