/*
 * Checks both forms of MathUtil::smooth against hand-worked steps, and MathUtil::fmod against
 * std::fmod bit for bit. The fmod test runs a table of edge values first and then a long seeded
 * random sweep, so a failing pair can be reproduced.
 */
#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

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
    // The step is (target - start) * elapsed / (elapsed + response). Falling from 10 to 0 with 100
    // and 300 moves a quarter, to 7.5. A response of -50 would give a factor of 100 / 50 = 2 and
    // land on 20, so 10 is expected instead.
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
    // Zero elapsed must leave the value untouched in this form too, hence the exact comparison.
    float x = 2;
    MathUtil::smooth(&x, 10, 0, 100, 300);
    EXPECT_EQ(2, x);
}

}

namespace
{

// Comparing bits tells -0.0 from 0.0, which == does not.
uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The same bits as the library's remainder, over clocks of every size, loops
// of every length, exact multiples, and the values it leaves to the library.
TEST(MathUtilTest, FmodGivesTheLibrarysBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[][2] = {
        {0.0f, 1400.0f}, {-0.0f, 1400.0f}, {1400.0f, 1400.0f}, {2800.0f, 1400.0f}, {1399.9999f, 1400.0f},
        {16777215.0f, 1.0f}, {16777216.0f, 1.0f}, {3e38f, 7.0f}, {-5.0f, 3.0f}, {5.0f, -3.0f}, {5.0f, 0.0f},
        {inf, 3.0f}, {5.0f, inf}, {nan, 3.0f}, {5.0f, nan}, {1e-40f, 3e-41f}, {0.3f, 0.1f}, {1.0f, 0.1f},
    };
    for (const auto& edge : edges)
    {
        const float expected = std::fmod(edge[0], edge[1]);
        const float got = MathUtil::fmod(edge[0], edge[1]);
        // NaN results may differ in their bits, so being NaN is enough.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << edge[0] << " % " << edge[1];
        else
            EXPECT_EQ(bitsOf(got), bitsOf(expected)) << edge[0] << " % " << edge[1];
    }

    std::mt19937 random(54);
    std::uniform_real_distribution<float> exponent(-20.0f, 30.0f);
    for (int i = 0; i < 200000; ++i)
    {
        const float y = std::exp2(exponent(random)) * (1.0f + static_cast<float>(random() % 1000) / 1000.0f);
        // Clocks near whole numbers of loops are where a rounded quotient errs.
        const float loops = i % 2 ? std::exp2(exponent(random) * 0.5f) : static_cast<float>(random() % 100000);
        // Every third product is moved by one float step, down unless i is also a multiple of 4.
        // Just below a whole number of loops the remainder is almost y, just above it almost 0, so
        // a quotient off by one shows up clearly.
        const float x = i % 3 ? y * loops : std::nextafter(y * loops, i % 4 ? 0.0f : inf);
        ASSERT_EQ(bitsOf(MathUtil::fmod(x, y)), bitsOf(std::fmod(x, y))) << x << " % " << y;
    }
}

}
