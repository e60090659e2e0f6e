#pragma once

#include "zvtimer.h"

#include <chrono>
#include <functional>
#include <memory>

// A periodic timer over a ZvTimerFactory: `tick` runs every `period` until the timer is destroyed.
// The next tick is armed before `tick` runs, so a tick may destroy its own timer.
class ZvRepeatingTimer
{
public:
    ZvRepeatingTimer(ZvTimerFactory timers, std::chrono::milliseconds period, std::function<void()> tick)
        : m_state(std::make_shared<State>(State{std::move(timers), period, std::move(tick), {}}))
    {
        arm(m_state);
    }
    ZvRepeatingTimer(const ZvRepeatingTimer &) = delete;
    ZvRepeatingTimer &operator=(const ZvRepeatingTimer &) = delete;
    ~ZvRepeatingTimer() { m_state->next.reset(); }

    std::chrono::milliseconds period() const { return m_state->period; }

private:
    struct State
    {
        ZvTimerFactory timers;
        std::chrono::milliseconds period;
        std::function<void()> tick;
        std::unique_ptr<ZvOneShotTimer> next;
    };

    static void arm(const std::shared_ptr<State> &state)
    {
        std::weak_ptr<State> weak = state;
        state->next = state->timers(state->period, [weak] {
            auto alive = weak.lock();
            if (!alive)
                return;
            arm(alive);
            auto tick = alive->tick; // the timer may go inside tick
            tick();
        });
    }

    std::shared_ptr<State> m_state;
};
