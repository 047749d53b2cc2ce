// Retrying with a doubling pause until it works or the time allowed is up, on an injectable clock.
#include "Backoff.h"

#include <algorithm>
#include <thread>

namespace gameplay
{
namespace platform
{

Backoff::Backoff(std::chrono::milliseconds patience, std::chrono::milliseconds firstPause,
                 std::chrono::milliseconds longestPause)
    : Backoff(patience, firstPause, longestPause, &std::chrono::steady_clock::now,
              [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); })
{
}

// Raises the first pause to at least 1 ms, since a zero pause would stay zero when doubled and
// retry() would spin. The longest pause is clamped against _firstPause, which must therefore stay
// declared before it.
Backoff::Backoff(std::chrono::milliseconds patience, std::chrono::milliseconds firstPause,
                 std::chrono::milliseconds longestPause, Clock clock, Pause pause)
    : _patience(patience), _firstPause(std::max(firstPause, std::chrono::milliseconds(1))),
      _longestPause(std::max(longestPause, _firstPause)), _clock(std::move(clock)), _pause(std::move(pause))
{
}

bool Backoff::retry(const std::function<bool()>& attempt) const
{
    const std::chrono::steady_clock::time_point deadline = _clock() + _patience;
    // With a patience of 100 ms, pauses from 10 to 40 ms and instant attempts, the waits are 10,
    // 20, 40 and a clipped 30.
    for (std::chrono::milliseconds pause = _firstPause;; pause = std::min(pause * 2, _longestPause))
    {
        // The cast drops fractions, so less than 1 ms left counts as time up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - _clock());
        if (left <= std::chrono::milliseconds::zero())
            return false;
        _pause(std::min(pause, left));
        if (attempt())
            return true;
    }
}

}
}
