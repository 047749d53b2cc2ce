#include "SceneryEscape.h"

#include "Geometry.h"

using namespace gameplay;

const double SceneryEscape::PRESS_MS = 500.0;
const double SceneryEscape::BACK_MS = 600.0;
const double SceneryEscape::ROUND_MS = 4000.0;
const float SceneryEscape::CLEARANCE = 5.0f;

namespace
{
// A car that moved farther than this from where scenery first held it is free.
const float HELD_DISTANCE = 1.0f;
// The same piece again: the escape goes round its other side.
const float SAME_PIECE = 0.5f;
}

void SceneryEscape::blocked(const Vector2& position, const Vector2& heading, const Vector2& obstacle)
{
    if (isBacking())
        return;
    if (!_pressing)
    {
        _pressing = true;
        _pressedAt = position;
        _pressed.start();
        return;
    }
    if (!_pressed.hasElapsed(PRESS_MS))
        return;

    _pressing = false;
    Vector2 toObstacle = obstacle - position;
    toObstacle.normalize();
    // Reversing with the wheel turned to the side the piece is on swings the nose away from it.
    float steer = signedAngle(heading, toObstacle) >= 0.0f ? 1.0f : -1.0f;
    // _steer is 0 only before the first escape, when there is no piece to compare.
    if (_steer != 0.0f && obstacle.distance(_obstacle) < SAME_PIECE)
        steer = -_steer;
    _steer = steer;
    _obstacle = obstacle;
    _toObstacle = toObstacle;
    // Round the piece on the side the nose swings to: right of it for a piece on the left.
    const Vector2 side = steer > 0.0f ? Vector2(toObstacle.y, -toObstacle.x) : Vector2(-toObstacle.y, toObstacle.x);
    _waypoint = obstacle + side * CLEARANCE;
    _escaping = true;
    _escape.start();
}

void SceneryEscape::moved(const Vector2& position)
{
    if (_pressing && position.distance(_pressedAt) > HELD_DISTANCE)
        _pressing = false;
}

bool SceneryEscape::isBacking() const
{
    return _escaping && !_escape.hasElapsed(BACK_MS);
}

float SceneryEscape::getSteer() const
{
    return _steer;
}

bool SceneryEscape::isGoingRound(const Vector2& position)
{
    if (!_escaping || isBacking())
        return false;
    // Level with the waypoint, the piece is beside the car or behind it.
    if (_escape.hasElapsed(BACK_MS + ROUND_MS) || Vector2::dot(position - _waypoint, _toObstacle) >= 0.0f)
        _escaping = false;
    return _escaping;
}

const Vector2& SceneryEscape::getWaypoint() const
{
    return _waypoint;
}
