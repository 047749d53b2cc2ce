#include "math/MathUtil.h"

#include <gtest/gtest.h>

using gameplay::MathUtil;

namespace
{

struct SmoothCase
{
    const char* name;
    float start, target, elapsed, response;
    float expected;
};

TEST(MathUtilTest, SmoothMovesByElapsedOverElapsedPlusResponse)
{
    const SmoothCase cases[] = {
        { "half way when times are equal", 0, 10, 100, 100, 5 },
        { "zero elapsed leaves it", 3, 10, 0, 100, 3 },
        { "negative elapsed leaves it", 3, 10, -16, 100, 3 },
        { "zero response snaps to target", 3, 10, 16, 0, 10 },
        { "falls as well as rises", 10, 0, 100, 300, 7.5f },
        // A negative response would put the value past the target.
        { "negative response does not overshoot", 0, 10, 100, -50, 10 },
    };
    for (const SmoothCase& c : cases)
    {
        float x = c.start;
        MathUtil::smooth(&x, c.target, c.elapsed, c.response);
        EXPECT_FLOAT_EQ(c.expected, x) << c.name;
    }
}

struct RiseFallCase
{
    const char* name;
    float start, target;
    float expected;
};

TEST(MathUtilTest, SmoothRiseFallPicksResponseByDirection)
{
    // riseTime 100 moves half way, fallTime 300 a quarter, with elapsed 100.
    const RiseFallCase cases[] = {
        { "rising uses riseTime", 0, 10, 5 },
        { "falling uses fallTime", 10, 0, 7.5f },
        { "at target nothing changes", 4, 4, 4 },
    };
    for (const RiseFallCase& c : cases)
    {
        float x = c.start;
        MathUtil::smooth(&x, c.target, 100, 100, 300);
        EXPECT_FLOAT_EQ(c.expected, x) << c.name;
    }
    float x = 2;
    MathUtil::smooth(&x, 10, 0, 100, 300);
    EXPECT_EQ(2, x);
}

}
