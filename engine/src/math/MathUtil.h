#ifndef GAMEPLAY_MATHUTIL_H_
#define GAMEPLAY_MATHUTIL_H_

#include <cmath>

namespace gameplay
{

/** Shared constants and frame-rate-independent smoothing of scalars. */
class MathUtil
{
public:
    /** Below this a length, scale or determinant counts as zero. */
    static constexpr float TOLERANCE = 2e-37f;
    /** Near-zero tests. */
    static constexpr float EPSILON = 1e-6f;
    /** Added to the sine term of angle() so two zero vectors give pi / 2, not atan2(0, 0). */
    static constexpr float ANGLE_EPSILON = 1e-37f;

    /**
     * Moves *x toward target by elapsedTime / (elapsedTime + responseTime) of the
     * way. Does nothing when elapsedTime is not positive; a negative response
     * time counts as 0 so the value never passes the target.
     */
    static void smooth(float* x, float target, float elapsedTime, float responseTime);

    /**
     * As above, with riseTime when the target is above *x and fallTime
     * otherwise (falling and equal values use fallTime).
     */
    static void smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime);

    /**
     * std::fmod(x, y), to the bit, without the library call in the usual case
     * of a clock wrapped over a loop: x not negative and below 2^24 times a
     * positive y.
     */
    static float fmod(float x, float y);

private:
    MathUtil() = delete;
};

// With x at least y, x and every multiple of y are multiples of y's last
// bit, so x / y is a whole number or at least 2^-24 below the next one, far
// more than a double's rounding of a quotient below 2^24: its whole part is
// exact, and so are the product and the difference in double precision. The
// remainder is the one std::fmod returns, which a float holds exactly.
inline float MathUtil::fmod(float x, float y)
{
    if (!(x >= 0.0f && y > 0.0f && x < 16777216.0f * y))
        return std::fmod(x, y);
    if (x < y)
        return x;
    const double dx = x;
    const double dy = y;
    const double loops = static_cast<double>(static_cast<long long>(dx / dy));
    return static_cast<float>(dx - loops * dy);
}

}

#endif
