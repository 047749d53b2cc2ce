#ifndef GEOMETRY_H_
#define GEOMETRY_H_

#include "gameplay.h"

#include <vector>

// Small ground-plane geometry of the race: the distance of a car from the
// track line and the angles the opponents steer by. All in single precision.

/** The distance from p to the segment a-b; |p - a| when the segment has no length. */
float distanceToSegment(const gameplay::Vector2& a, const gameplay::Vector2& b, const gameplay::Vector2& p);

/**
 * The distance from p to the nearest segment of the polyline, with the
 * indices of its two points in start and end; the first point counts as a
 * segment of no length with itself and ties keep the earlier segment.
 * Returns -1 for no points, leaving start and end as they were.
 */
float nearestSegment(const std::vector<gameplay::Vector2>& points, const gameplay::Vector2& p, int* start, int* end);

/** The angle in radians that turns u onto v, counter-clockwise positive, in (-pi, pi]. */
float signedAngle(const gameplay::Vector2& u, const gameplay::Vector2& v);

/** value moved linearly from the range fromA..fromB onto toA..toB; not clamped. */
float remap(float value, float fromA, float fromB, float toA, float toB);

/** low below low, high above high, else value. */
float clampValue(float value, float low, float high);

#endif
