// The ground-plane geometry behind track distances and the opponents' steering.
#include "Geometry.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using gameplay::Vector2;

namespace
{
using gameplay::test::PI;
}

// The distance runs to the nearest point of the segment, ends included. From (13, -4) that is b at
// (10, 0), 3 and 4 away along the axes and so 5; from (0, 4) to the slanted segment it is the foot
// (2, 2), at the root of 8.
TEST(Geometry, DistanceToSegment)
{
    struct Case
    {
        const char* what;
        Vector2 a, b, p;
        float distance;
    };
    const Case cases[] = {
        {"a segment of no length measures from its point", {1, 1}, {1, 1}, {4, 5}, 5.0f},
        {"beside the middle: the perpendicular", {0, 0}, {10, 0}, {4, 3}, 3.0f},
        {"before a: to a", {0, 0}, {10, 0}, {-3, 4}, 5.0f},
        {"past b: to b", {0, 0}, {10, 0}, {13, -4}, 5.0f},
        {"on the segment", {0, 0}, {0, -8}, {0, -2}, 0.0f},
        {"a slanted segment", {0, 0}, {4, 4}, {0, 4}, std::sqrt(8.0f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(distanceToSegment(c.a, c.b, c.p), c.distance) << c.what;
}

TEST(Geometry, NearestSegmentFindsTheClosestPairOfPoints)
{
    // An open U: down at x = 0, across at y = -10 and up again at x = 10. The point (8, -5) is 8,
    // 5 and 2 from the three sides, so the last one wins.
    const std::vector<Vector2> line = {{0, 0}, {0, -10}, {10, -10}, {10, 0}};
    struct Case
    {
        const char* what;
        Vector2 p;
        int start, end;
        float distance;
    };
    const Case cases[] = {
        {"beside the first segment", {-2, -5}, 0, 1, 2.0f},
        {"beside the second", {5, -12}, 1, 2, 2.0f},
        {"inside the last", {8, -5}, 2, 3, 2.0f},
        // The first point is a segment of its own; ties keep the earlier one.
        {"behind the first point", {0, 3}, 0, 0, 3.0f},
        {"at a corner both segments tie: the earlier", {-1, -11}, 0, 1, std::sqrt(2.0f)},
    };
    for (const Case& c : cases)
    {
        // -7 is no index of the line, so an index that is not written shows up.
        int start = -7;
        int end = -7;
        EXPECT_FLOAT_EQ(nearestSegment(line, c.p, &start, &end), c.distance) << c.what;
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

TEST(Geometry, NearestSegmentOfNoPointsIsMinusOneAndLeavesTheIndices)
{
    // The indices mean something only when the result is not negative, so a caller has to look at
    // the distance first.
    int start = 5;
    int end = 6;
    EXPECT_EQ(nearestSegment({}, Vector2(1, 1), &start, &end), -1.0f);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 6);

    // A single point counts as a segment from index 0 to 0.
    EXPECT_FLOAT_EQ(nearestSegment({Vector2(3, 0)}, Vector2(0, 4), &start, &end), 5.0f);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(Geometry, SignedAngleTurnsUOntoVCounterClockwise)
{
    struct Case
    {
        Vector2 u, v;
        float angle;
    };
    // Only directions matter, not lengths, and exactly opposite vectors give plus PI here. (0, -3)
    // points at -90 degrees and (1, -1) at -45, so the turn is PI / 4.
    const Case cases[] = {
        {{1, 0}, {0, 1}, PI / 2},      {{1, 0}, {0, -1}, -PI / 2}, {{0, -1}, {-1, 0}, -PI / 2},
        {{1, 0}, {-1, 0}, PI},         {{2, 2}, {5, 5}, 0.0f},     {{0, -3}, {1, -1}, PI / 4},
        {{3, 0}, {-1, -1}, -3 * PI / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(signedAngle(c.u, c.v), c.angle, 1e-6f) << "(" << c.u.x << "," << c.u.y << ") to (" << c.v.x
                                                            << "," << c.v.y << ")";
}

TEST(Geometry, RemapAndClamp)
{
    struct Case
    {
        float value, fromA, fromB, toA, toB;
        float result;
    };
    // Either range may run backwards. In the third row 20 is 0.6 of the way from 50 to 0, and 0.6
    // of the way from 15 to 0 is 6. The last row starts below its range and gets 5, below 10.
    const Case cases[] = {
        {5, 0, 10, 0, 1, 0.5f},
        {56, 0, 28, 0, 1, 2.0f},      // not clamped
        {20, 50, 0, 15, 0, 6.0f},     // the red car's brake range: 0.3 of the speed
        {20, 40, 0, 20, 0, 10.0f},    // the blue car's: half the speed
        {3, 6, 0, 0, 1, 0.5f},        // nearness: 1 - distance / range
        {-2, 0, 4, 10, 20, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(remap(c.value, c.fromA, c.fromB, c.toA, c.toB), c.result) << c.value;

    EXPECT_EQ(clampValue(-30, -20, 1), -20.0f);
    EXPECT_EQ(clampValue(3, -20, 0.85f), 0.85f);
    EXPECT_EQ(clampValue(0.5f, -20, 1), 0.5f);
}
