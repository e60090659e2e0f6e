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
