#pragma once

#include <algorithm>
#include <chrono>

// When a live that played and then failed is tried again, on its screen and in the mini player: a
// moment after the failure, then after a pause twice as long after every try that failed too, up to
// the longest.
namespace LiveReconnect {

constexpr std::chrono::milliseconds firstPause{2'000};
constexpr std::chrono::milliseconds longestPause{10'000};
// A try has one start of the player, bounded by this: a stream that is back opens in a second or
// two, and one still down is tried again soon rather than waited for long.
constexpr std::chrono::milliseconds tryTimeout{10'000};

// The pause before the next try once `failedTries` tries (after the failure) have failed.
constexpr std::chrono::milliseconds pauseBefore(int failedTries)
{
    return std::min(firstPause * (1 << std::clamp(failedTries, 0, 8)), longestPause);
}

} // namespace LiveReconnect
