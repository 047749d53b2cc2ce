#ifndef GAMEPLAY_MATHUTIL_H_
#define GAMEPLAY_MATHUTIL_H_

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

private:
    MathUtil() = delete;
};

}

#endif
