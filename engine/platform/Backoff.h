#ifndef GAMEPLAY_PLATFORM_BACKOFF_H_
#define GAMEPLAY_PLATFORM_BACKOFF_H_

#include <chrono>
#include <functional>

namespace gameplay
{
namespace platform
{

/**
 * Repeats an attempt that may fail for a while -- an X server under load
 * refuses some new connections -- until it works or the time allowed is up.
 * The pause between tries doubles from the first pause up to the longest;
 * the last try comes when the time is up, never after.
 *
 * The clock and the pause are injectable, so the schedule can be checked
 * without waiting.
 */
class Backoff
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Pause = std::function<void(std::chrono::milliseconds)>;

    /** Tries for up to patience on the steady clock, sleeping between tries. */
    Backoff(std::chrono::milliseconds patience, std::chrono::milliseconds firstPause,
            std::chrono::milliseconds longestPause);

    Backoff(std::chrono::milliseconds patience, std::chrono::milliseconds firstPause,
            std::chrono::milliseconds longestPause, Clock clock, Pause pause);

    /**
     * For after a failed try: pauses and calls attempt again until it returns
     * true. Returns false when the try made as the time ran out failed too.
     */
    bool retry(const std::function<bool()>& attempt) const;

    std::chrono::milliseconds patience() const { return _patience; }

private:
    std::chrono::milliseconds _patience;
    std::chrono::milliseconds _firstPause;
    std::chrono::milliseconds _longestPause;
    Clock _clock;
    Pause _pause;
};

}
}

#endif
