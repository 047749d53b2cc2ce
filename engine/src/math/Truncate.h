#ifndef GAMEPLAY_TRUNCATE_H_
#define GAMEPLAY_TRUNCATE_H_

#include <algorithm>

namespace gameplay
{

/**
 * value's integer part, kept within limit either way; 0 for NaN. Turns a
 * float computed from bounds, scales or spacings into an int without the
 * undefined conversion of a value out of range. Internal to the engine:
 * gameplay.h does not include it.
 */
inline int truncateWithin(float value, int limit)
{
    if (value != value)
        return 0;
    const float bound = static_cast<float>(limit);
    return static_cast<int>(std::max(-bound, std::min(value, bound)));
}

}

#endif
