#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A one-shot timer that has been started. Destroying it cancels it; it fires at most once.
class ZvOneShotTimer
{
public:
    virtual ~ZvOneShotTimer() = default;
};

// Starts a one-shot timer that runs `fire` after `delay`. Views and controllers that wait take one of
// these so that tests can drive time by hand instead of waiting for it.
using ZvTimerFactory =
    std::function<std::unique_ptr<ZvOneShotTimer>(std::chrono::milliseconds delay, std::function<void()> fire)>;

// The real thing: a QTimer on the current thread's event loop.
ZvTimerFactory zvQtTimerFactory();

#include <coroutine>

// Awaitable pause on a timer of `timers`: `co_await ZvDelay(timers, 350ms);`. The timer lives in the
// awaiting coroutine's frame, so a coroutine that is destroyed while it waits cancels it.
class ZvDelay
{
public:
    ZvDelay(ZvTimerFactory timers, std::chrono::milliseconds delay)
        : m_timers(std::move(timers))
        , m_delay(delay)
    {
    }

    bool await_ready() const noexcept { return m_delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_timer = m_timers(m_delay, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept { }

private:
    ZvTimerFactory m_timers;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<ZvOneShotTimer> m_timer;
};
