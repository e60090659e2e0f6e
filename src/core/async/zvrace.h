#pragma once

#include <memory>
#include <optional>
#include <utility>
// Not first: Qt's moc, reading a file that includes this, can't parse <coroutine> before another
// standard header.
#include <coroutine>

// An outcome that whichever comes first decides: an answer, an error, a time limit. The first settle()
// wins and resumes the coroutine waiting on it; later ones find it settled. Everything that may settle
// it shares it (a std::shared_ptr), so a late one still finds it there.
//
//     auto race = std::make_shared<ZvRace<bool>>();
//     const auto limit = timers(500ms, [race] { race->settle(false); });
//     const bool answered = co_await ZvRace<bool>::settled(race);
template<typename T>
class ZvRace
{
public:
    void settle(T value)
    {
        if (m_value)
            return;
        m_value.emplace(std::move(value));
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }
    bool isSettled() const { return m_value.has_value(); }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<ZvRace> race)
            : m_race(std::move(race))
        {
        }
        // A coroutine destroyed while it waits is never resumed.
        ~Awaiter()
        {
            if (m_suspended && m_race->m_waiting == m_suspended)
                m_race->m_waiting = {};
        }

        bool await_ready() const noexcept { return m_race->isSettled(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept
        {
            m_suspended = waiting;
            m_race->m_waiting = waiting;
        }
        T await_resume() const { return *m_race->m_value; }

    private:
        std::shared_ptr<ZvRace> m_race;
        std::coroutine_handle<> m_suspended;
    };

    // What the waiting coroutine awaits.
    static Awaiter settled(std::shared_ptr<ZvRace> race) { return Awaiter(std::move(race)); }

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiting;
};
