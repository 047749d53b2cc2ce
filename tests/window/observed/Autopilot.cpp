#include "Autopilot.h"

#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

using gameplay::Vector2;

namespace
{

// How far from the line the car may stray in a corner: the race slows it down beyond 6.
const float CORNER_DEVIATION = 5.0f;
// The player's turning speed (50 degrees a second), less a margin for steering in steps.
const float TURN_RATE = 0.8726646f * 0.95f;
// Deceleration planned for braking: the reverse throttle's 6.3 and a little drag.
const float BRAKING = 8.0f;
// Steering keys are held only beyond this angle to the aim point, in radians.
const float DEADBAND = 0.03f;
// Corners the same way closer together than this along the line are rounded as one.
const float CORNER_SPAN = 25.0f;
// How far back and ahead of the last place the car is looked for along the line.
const float SEARCH_BACK = 20.0f;
const float SEARCH_AHEAD = 60.0f;

}

Autopilot::Autopilot(const std::vector<Vector2>& line) : _line(line)
{
    float along = 0.0f;
    for (size_t i = 0; i < _line.size(); ++i)
    {
        if (i > 0)
            along += _line[i].distance(_line[i - 1]);
        _along.push_back(along);
    }
}

Autopilot::Keys Autopilot::decide(const Vector2& position, const CarMotion& motion)
{
    Keys keys;
    if (_line.size() < 2)
        return keys;
    const float along = project(position);
    const float speed = motion.velocity.length();

    const Vector2 aim = pointAt(along + 5.0f + 0.35f * speed);
    const float angle = signedAngle(motion.direction, aim - position);
    keys.left = angle > DEADBAND;
    keys.right = angle < -DEADBAND;

    const float allowed = allowedSpeed(along);
    const bool forward = Vector2::dot(motion.velocity, motion.direction) >= 0.0f;
    if (speed > allowed + 1.0f && forward && speed > 2.0f)
        keys.down = true;
    else if (speed < allowed)
        keys.up = true;
    return keys;
}

float Autopilot::project(const Vector2& position)
{
    float best = std::numeric_limits<float>::max();
    float bestAlong = _progress;
    for (size_t k = 1; k < _line.size(); ++k)
    {
        if (_along[k] < _progress - SEARCH_BACK || _along[k - 1] > _progress + SEARCH_AHEAD)
            continue;
        const Vector2 a = _line[k - 1];
        const Vector2 ab = _line[k] - a;
        const float length = ab.length();
        float t = length > 0.0f ? Vector2::dot(position - a, ab) / (length * length) : 0.0f;
        t = std::min(1.0f, std::max(0.0f, t));
        const float d = position.distance(a + ab * t);
        if (d < best)
        {
            best = d;
            bestAlong = _along[k - 1] + t * length;
        }
    }
    _progress = bestAlong;
    return bestAlong;
}

Vector2 Autopilot::pointAt(float along) const
{
    for (size_t k = 1; k < _line.size(); ++k)
    {
        if (along <= _along[k])
        {
            const float length = _along[k] - _along[k - 1];
            const float t = length > 0.0f ? (along - _along[k - 1]) / length : 0.0f;
            return _line[k - 1] + (_line[k] - _line[k - 1]) * t;
        }
    }
    // Past the end the line goes on straight, so the car drives on through the finish.
    const Vector2 last = _line.back();
    Vector2 out = last - _line[_line.size() - 2];
    out.normalize();
    return last + out * (along - _along.back());
}

float Autopilot::bendAt(size_t i) const
{
    const float bend = signedAngle(_line[i] - _line[i - 1], _line[i + 1] - _line[i]);
    return std::fabs(bend) < 0.05f ? 0.0f : bend;
}

float Autopilot::allowedSpeed(float along) const
{
    float allowed = std::numeric_limits<float>::max();
    for (size_t i = 1; i + 1 < _line.size(); ++i)
    {
        // Corners the same way closer together than CORNER_SPAN are rounded as one: a right angle
        // cut in two is a right angle to the car.
        const float bend = bendAt(i);
        if (i > 1 && _along[i] - _along[i - 1] < CORNER_SPAN && bend * bendAt(i - 1) > 0.0f)
            continue;
        float turn = 0.0f;
        const float first = _along[i];
        float last = _along[i];
        for (size_t k = i; k + 1 < _line.size(); ++k)
        {
            if (k > i && (_along[k] - _along[k - 1] >= CORNER_SPAN || bendAt(k) * bend <= 0.0f))
                break;
            turn += bendAt(k);
            last = _along[k];
        }
        turn = std::fabs(turn);
        if (turn < 0.05f)
            continue;
        const float at = (first + last) * 0.5f;
        // The arc that stays CORNER_DEVIATION from both legs at its middle, measured from the cut
        // corner of a group: its middle lies inside the corner the legs would meet in.
        const float cut = (last - first) * 0.5f * std::tan(turn * 0.25f);
        const float radius = (CORNER_DEVIATION + cut) / (1.0f - std::cos(turn * 0.5f));
        const float cornerSpeed = TURN_RATE * radius;
        const float reach = radius * std::tan(turn * 0.5f) + (last - first) * 0.5f;
        const float toEntry = at - reach - along;
        if (at + reach < along)
            continue;
        allowed = std::min(allowed, toEntry <= 0.0f ? cornerSpeed
                                                    : std::sqrt(cornerSpeed * cornerSpeed + 2.0f * BRAKING * toEntry));
    }
    return allowed;
}
