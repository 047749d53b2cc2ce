/*
 * Plain helpers for distances to a line of points, angles and ranges, with no state of their own.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

using namespace gameplay;

float distanceToSegment(const Vector2& a, const Vector2& b, const Vector2& p)
{
    const Vector2 ab = b - a;
    const float lengthSquared = ab.lengthSquared();
    if (lengthSquared == 0.0f)
        return (p - a).length();
    // The projection of p is 0 at a and 1 at b; outside that, an end point is nearest.
    const float t = (p - a).dot(ab) / lengthSquared;
    if (t < 0.0f)
        return (p - a).length();
    if (t > 1.0f)
        return (p - b).length();
    return (p - (a + ab * t)).length();
}

float nearestSegment(const std::vector<Vector2>& points, const Vector2& p, int* start, int* end)
{
    float best = -1.0f;
    // start and end are left untouched here.
    if (points.empty())
        return best;
    Vector2 previous = points[0];
    for (size_t k = 0; k < points.size(); ++k)
    {
        // The first round measures points[0] against itself, so a single point works and gives
        // start and end 0. Ties keep the earlier segment.
        const float d = distanceToSegment(previous, points[k], p);
        if (best < 0.0f || best > d)
        {
            *start = std::max(static_cast<int>(k) - 1, 0);
            *end = static_cast<int>(k);
            best = d;
        }
        previous = points[k];
    }
    return best;
}

float signedAngle(const Vector2& u, const Vector2& v)
{
    // Positive is counter-clockwise: (1, 0) to (0, 1) gives a quarter turn.
    return std::atan2(u.x * v.y - v.x * u.y, u.y * v.y + u.x * v.x);
}

float remap(float value, float fromA, float fromB, float toA, float toB)
{
    // The result is not clamped: 56 mapped from 0..28 to 0..1 gives 2. fromA and fromB must
    // differ.
    return (value - fromA) * (toB - toA) / (fromB - fromA) + toA;
}

float clampValue(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}
