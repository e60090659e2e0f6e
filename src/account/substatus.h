#pragma once

#include <QJsonValue>

// Whether the signed-in viewer subscribes to a streamer, and at which tier (0: none).
class SubStatus
{
public:
    constexpr SubStatus() = default;
    constexpr SubStatus(bool subscribed, qint64 tier)
        : m_subscribed(subscribed)
        , m_tier(tier)
    {
    }

    // What a reply that says nothing stands for.
    static constexpr SubStatus none() { return SubStatus(false, 0); }

    // The status reply: anything but an object is none; `subscribed` counts only as the JSON true;
    // a `tier` that is not a number raises JsonReader::TypeError.
    static SubStatus fromReply(const QJsonValue &body);

    bool subscribed() const { return m_subscribed; }
    qint64 tier() const { return m_tier; }
    bool operator==(const SubStatus &) const = default;

private:
    bool m_subscribed = false;
    qint64 m_tier = 0;
};
