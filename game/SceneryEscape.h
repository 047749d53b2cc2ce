#ifndef SCENERYESCAPE_H_
#define SCENERYESCAPE_H_

#include "Stopwatch.h"

#include "gameplay.h"

/**
 * How an opponent gets away from scenery it presses into, as a player
 * would: once its steps have been undone by scenery for half a second of
 * game time while it stayed within a unit of where that began, it backs
 * away for a moment with the wheel turned, so that its nose swings away from
 * the piece, then drives round the piece on that side (toward a point beside
 * it) and resumes following its line once level with that point.
 *
 * Off the track a car crawls and its steering pulls it straight back at its
 * line: backing away alone would take it into the same piece again. Held
 * again by the same piece, it tries the other side.
 */
class SceneryEscape
{
public:
    /** Pressing this long starts an escape; it backs this long, then has this long to get round. */
    static const double PRESS_MS;
    static const double BACK_MS;
    static const double ROUND_MS;
    /** How far beside the piece's centre the car passes it. */
    static const float CLEARANCE;

    /** A step from position, heading that way, was undone by scenery standing at obstacle. */
    void blocked(const gameplay::Vector2& position, const gameplay::Vector2& heading,
                 const gameplay::Vector2& obstacle);

    /** The car stands at position after a step: far enough from where it was held, it is free. */
    void moved(const gameplay::Vector2& position);

    /** Whether the car backs away now. */
    bool isBacking() const;

    /** The wheel while backing: +1 left, -1 right. */
    float getSteer() const;

    /** Whether the car at position still drives round the piece, toward getWaypoint(). */
    bool isGoingRound(const gameplay::Vector2& position);

    /** The point beside the piece the car drives to. */
    const gameplay::Vector2& getWaypoint() const;

private:
    bool _pressing = false;
    gameplay::Vector2 _pressedAt;
    Stopwatch _pressed;
    bool _escaping = false;
    Stopwatch _escape;
    float _steer = 0.0f;
    gameplay::Vector2 _obstacle;
    // From the car to the piece, as it was pressing into it.
    gameplay::Vector2 _toObstacle;
    gameplay::Vector2 _waypoint;
};

#endif
