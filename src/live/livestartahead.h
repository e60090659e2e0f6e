#pragma once

#include "core/async/zvtimer.h"
#include "platform/player/liveplayerhandle.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// The player of a live stream started at the tap that opens its screen, while that screen is still
// being made: the network and the pipeline run meanwhile (it runs ahead, silent and unseen), and the
// screen's boot takes the player over as its first start. It is never asked to play here, so it makes
// no sound before its screen shows it.
//
// One start is held at a time. A start nobody takes is disposed: when another one is held, when a
// screen of another channel asks, when its screen goes before it booted, after `heldAtMost`, and with
// this object.
class LiveStartAhead : public QObject
{
    Q_OBJECT

public:
    // Long enough for a page that is slow to make on a busy machine; a screen that has not asked by
    // then never will.
    static constexpr std::chrono::milliseconds heldAtMost{20'000};

    struct Start
    {
        QString username;
        // The address the player plays.
        QString url;
        LivePlayerHandle player;
        // The player's initialize, under way since the tap.
        QCoro::Task<bool> ready;
    };

    explicit LiveStartAhead(ZvTimerFactory timers = {}, QObject *parent = nullptr);
    ~LiveStartAhead() override;

    // Holds `start`; one held before is disposed.
    void hold(Start start);
    // The start of `username`'s screen, which is the caller's from here on. Another channel's start is
    // disposed, and none comes back.
    std::optional<Start> take(const QString &username);
    // Disposes the start held for `username`, if that is the one held.
    void dropFor(const QString &username);
    void drop();
    bool holding() const { return m_held.has_value(); }

private:
    ZvTimerFactory m_timers;
    std::optional<Start> m_held;
    std::unique_ptr<ZvOneShotTimer> m_bound;
};
