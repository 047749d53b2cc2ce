#ifndef GAMEPLAY_PLATFORM_FRAMEPACER_H_
#define GAMEPLAY_PLATFORM_FRAMEPACER_H_

#include <cstdint>

namespace gameplay
{
namespace platform
{

/**
 * Decides when a timer-driven frame clock ticks: on a fixed grid of periods
 * from its start. A tick that comes late does not make the missed ones up in
 * a burst; the next deadline is the first grid point still ahead.
 *
 * Times are nanoseconds of any monotonic clock; the caller passes "now", so
 * the pacing can be checked without waiting.
 */
class FramePacer
{
public:
    /** A rate of 0 or below (unknown) paces at 60 Hz. */
    explicit FramePacer(double rateHz);

    /** Starts the grid: the first tick is due one period after now. */
    void reset(std::int64_t now);

    /** The time the next tick is due. */
    std::int64_t nextDeadline() const { return _deadline; }

    /**
     * Call after waking at now >= nextDeadline(): counts the tick and moves the
     * deadline past now. Returns how many ticks were missed (0 when on time).
     */
    std::int64_t tick(std::int64_t now);

    std::int64_t period() const { return _period; }

private:
    std::int64_t _period;
    std::int64_t _deadline = 0;
};

}
}

#endif
