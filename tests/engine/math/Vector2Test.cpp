/*
 * Exercises the 2D vector: construction, normalizing, angles, clamping, rotation, smoothing and
 * the static forms that write into a destination. Edge cases sit in small tables, while the angle
 * is also checked against a reference worked out in double over random vectors. Several tests pass
 * an operand as the destination, which callers may do as well.
 */
#include "math/Vector2.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using gameplay::Vector2;

namespace
{

using gameplay::test::PI;

TEST(Vector2Test, ConstructionAndConstants)
{
    EXPECT_TRUE(Vector2().isZero());
    const float array[] = { 3, 4 };
    EXPECT_EQ(Vector2(3, 4), Vector2(array));
    // The constructor from two points gives the second minus the first: (3 - 1, 1 - 3).
    EXPECT_EQ(Vector2(2, -2), Vector2(Vector2(1, 3), Vector2(3, 1)));
    EXPECT_TRUE(Vector2::one().isOne());
    EXPECT_EQ(Vector2(1, 0), Vector2::unitX());
    EXPECT_EQ(Vector2(0, 1), Vector2::unitY());
    // Shared instances, not fresh copies.
    EXPECT_EQ(&Vector2::zero(), &Vector2::zero());
    // The zero test is exact and has no tolerance.
    EXPECT_FALSE(Vector2(0, 1e-30f).isZero());
}

TEST(Vector2Test, NormalizeGuardsZeroAndKeepsUnit)
{
    Vector2 v(3, 4);
    // normalize returns the vector itself, so calls can be chained.
    EXPECT_EQ(&v, &v.normalize());
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_FLOAT_EQ(0.8f, v.y);

    Vector2 zero;
    // Dividing by a length of zero would give NaN; the vector has to stay zero.
    zero.normalize();
    EXPECT_TRUE(zero.isZero());

    // Shorter than the tolerance: left as it is, not blown up to inf or NaN.
    Vector2 tiny(1e-38f, 0), out;
    tiny.normalize(&out);
    EXPECT_EQ(tiny, out);

    Vector2 src(0, -5), dst(9, 9);
    // The form with a destination leaves its source alone and overwrites whatever dst held.
    src.normalize(&dst);
    EXPECT_EQ(Vector2(0, -5), src);
    EXPECT_EQ(Vector2(0, -1), dst);
}

struct Vector2AngleCase
{
    const char* name;
    Vector2 a, b;
    float expected;
};

TEST(Vector2Test, AngleEdgeCases)
{
    const Vector2AngleCase cases[] = {
        { "equal", Vector2(2, 1), Vector2(2, 1), 0 },
        { "opposite", Vector2(2, 1), Vector2(-2, -1), PI },
        { "perpendicular", Vector2(1, 0), Vector2(0, 1), PI / 2 },
        { "order does not matter", Vector2(0, 1), Vector2(1, 0), PI / 2 },
        { "two zero vectors", Vector2(), Vector2(), PI / 2 },
    };
    // Two zero vectors have no direction, yet the result is a defined PI / 2. Equal and opposite
    // vectors sit at the ends of the range, where rounding hurts an arc cosine most.
    for (const Vector2AngleCase& c : cases)
        EXPECT_NEAR(c.expected, Vector2::angle(c.a, c.b), 1e-6f) << c.name;
}

TEST(Vector2Test, AngleMatchesAcosOverRandomVectors)
{
    // The fixed seed makes the generator repeat its sequence on each run, and the round number in
    // the message finds the failing pair.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-10, 10);
    for (int i = 0; i < 1000; ++i)
    {
        Vector2 a(d(rng), d(rng)), b(d(rng), d(rng));
        // The reference works in double, so that its own rounding stays far below the tolerance of
        // 1e-5.
        double dot = double(a.x) * b.x + double(a.y) * b.y;
        double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
        double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y);
        double expected = std::acos(dot / (la * lb));
        EXPECT_NEAR(expected, Vector2::angle(a, b), 1e-5) << i;
    }
}

TEST(Vector2Test, ClampRaisesThenLowers)
{
    Vector2 v(5, -5);
    // In x min (3) exceeds max (1): max wins.
    v.clamp(Vector2(3, -1), Vector2(1, 2));
    // In y, -5 is raised to the minimum of -1. In x, 5 is above the minimum of 3 already and is
    // lowered to 1.
    EXPECT_EQ(Vector2(1, -1), v);

    Vector2 dst;
    Vector2::clamp(Vector2(0.5f, 7), Vector2(0, 0), Vector2(1, 1), &dst);
    EXPECT_EQ(Vector2(0.5f, 1), dst);
}

// One turn of v about point, with the angle in radians.
struct RotateCase
{
    const char* name;
    Vector2 v, point;
    float angle;
    Vector2 expected;
};

TEST(Vector2Test, RotateTurnsCounterClockwiseAboutPoint)
{
    const RotateCase cases[] = {
        { "quarter turn about origin", Vector2(1, 0), Vector2(0, 0), PI / 2, Vector2(0, 1) },
        { "half turn about (1, 1)", Vector2(2, 1), Vector2(1, 1), PI, Vector2(0, 1) },
        { "negative angle turns clockwise", Vector2(0, 2), Vector2(0, 0), -PI / 2, Vector2(2, 0) },
    };
    // In the half turn the offset from (1, 1) is (1, 0); it becomes (-1, 0), which ends at (0, 1).
    for (const RotateCase& c : cases)
    {
        // rotate changes the vector in place, so it works on a copy of the constant row.
        Vector2 v = c.v;
        v.rotate(c.point, c.angle);
        EXPECT_NEAR(c.expected.x, v.x, 1e-6f) << c.name;
        EXPECT_NEAR(c.expected.y, v.y, 1e-6f) << c.name;
    }
}

TEST(Vector2Test, SmoothMovesHalfWayWhenTimesAreEqual)
{
    Vector2 v(0, 10);
    v.smooth(Vector2(10, 0), 0, 100);
    EXPECT_EQ(Vector2(0, 10), v);
    // A negative time must not push the vector away from its target; it is treated like zero.
    v.smooth(Vector2(10, 0), -1, 100);
    EXPECT_EQ(Vector2(0, 10), v);
    // Equal times cover half the way: from (0, 10) towards (10, 0) that is (5, 5).
    v.smooth(Vector2(10, 0), 100, 100);
    EXPECT_EQ(Vector2(5, 5), v);
}

TEST(Vector2Test, StaticFormsAcceptFirstOperandAsDst)
{
    Vector2 a(1, 2);
    Vector2::add(a, Vector2(10, 20), &a);
    EXPECT_EQ(Vector2(11, 22), a);
    Vector2::subtract(a, Vector2(1, 2), &a);
    EXPECT_EQ(Vector2(10, 20), a);
    Vector2 s(2, 3);
    // Scaling by a vector works per component: 2 * 4 and 3 * -1.
    s.scale(Vector2(4, -1));
    EXPECT_EQ(Vector2(8, -3), s);
    EXPECT_FLOAT_EQ(5, Vector2(0, 0).distance(Vector2(3, 4)));
    EXPECT_FLOAT_EQ(25, Vector2(0, 0).distanceSquared(Vector2(3, 4)));
}

}
