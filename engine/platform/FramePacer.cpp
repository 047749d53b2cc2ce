// When a timer-driven frame clock ticks: on a fixed grid from its start, missed ticks skipped.
#include "FramePacer.h"

#include <cmath>

namespace gameplay
{
namespace platform
{

FramePacer::FramePacer(double rateHz)
{
    const double rate = rateHz > 0.0 ? rateHz : 60.0;
    _period = static_cast<std::int64_t>(std::llround(1e9 / rate));
    if (_period < 1)
        _period = 1;
}

void FramePacer::reset(std::int64_t now)
{
    _deadline = now + _period;
}

std::int64_t FramePacer::tick(std::int64_t now)
{
    if (now < _deadline)
        return 0;
    // Grid points that went by while we were late (the one being served is not missed).
    const std::int64_t missed = (now - _deadline) / _period;
    _deadline += (missed + 1) * _period;
    return missed;
}

}
}
