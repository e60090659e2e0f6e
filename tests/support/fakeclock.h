/*
 * Keeps a list of entries shared between the clock and the timer handles it gives out, so code
 * under test can wait out delays with no real waiting. The function from factory() holds a pointer
 * to the clock, so the clock must still exist whenever a timer is started through it. Destroying a
 * handle cancels its entry.
 */
#pragma once

#include "core/async/zvtimer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// Time that moves only when the test says so. Timers made by factory() fire, in order of their due
// time, during advance().
class FakeClock
{
public:
    using ms = std::chrono::milliseconds;

    ZvTimerFactory factory()
    {
        return [this](ms delay, std::function<void()> fire) -> std::unique_ptr<ZvOneShotTimer> {
            auto entry = std::make_shared<Entry>(Entry{m_now + delay, m_sequence++, std::move(fire)});
            m_entries.push_back(entry);
            return std::make_unique<Handle>(entry);
        };
    }

    void advance(ms by)
    {
        const ms until = m_now + by;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &entry : m_entries) {
                if (entry->done || entry->due > until)
                    continue;
                if (!next || entry->due < next->due || (entry->due == next->due && entry->sequence < next->sequence))
                    next = entry;
            }
            if (!next)
                break;
            // Time stands at the timer's own due time while it fires, so a timer it starts counts
            // from there. With advance(100) and a 30 ms timer that starts itself again, the calls
            // come at 30, 60 and 90, and time ends at 100.
            m_now = next->due;
            // Marked before the call, so the next scan passes it over.
            next->done = true;
            next->fire();
        }
        m_now = until;
        std::erase_if(m_entries, [](const auto &entry) { return entry->done; });
    }

    ms now() const { return m_now; }
    // Timers started and neither fired nor cancelled.
    int pending() const
    {
        return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const auto &entry) { return !entry->done; }));
    }

private:
    struct Entry
    {
        ms due;
        unsigned long sequence;
        std::function<void()> fire;
        bool done = false;
    };
    struct Handle : ZvOneShotTimer
    {
        explicit Handle(std::shared_ptr<Entry> entry)
            : entry(std::move(entry))
        {
        }
        ~Handle() override { entry->done = true; }
        std::shared_ptr<Entry> entry;
    };

    ms m_now{0};
    unsigned long m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
