/*
 * Turns controls or track points into motion. controlPlayer or steerOpponent sets throttle and
 * turn; applyTurn then swings heading and velocity, and integrate adds drag and thrust and gives
 * the new position. The order matters, because the opponents' braking reads lastSpeed as the
 * previous integrate or stop left it. The remaining methods adjust this state when a step is
 * undone, cars collide or the track is left.
 */
#include "CarMotion.h"

#include "Geometry.h"

#include <cmath>

using namespace gameplay;

const CarMotion::Driver CarMotion::RED = {50.0f, 15.0f, 1.0f, false};
const CarMotion::Driver CarMotion::BLUE = {40.0f, 20.0f, 0.85f, true};

float CarMotion::controlPlayer(const Controls& controls, float turnRate, float elapsedTime)
{
    if (controls.back)
        throttle = -0.9f;
    else if (controls.forward)
        throttle = 0.9f;
    else
        throttle = 0.0f;
    const float steer = controls.left ? 1.0f : (controls.right ? -1.0f : 0.0f);
    turn = steer * turnRate * (elapsedTime / 1000.0f);
    return steer;
}

void CarMotion::steerOpponent(const Driver& driver, const std::vector<Vector2>& points, int target,
                              const Vector2& position, float elapsedTime, float maxTrackDistance)
{
    // Nothing to follow: stand still.
    if (target < 0 || target >= static_cast<int>(points.size()))
    {
        throttle = 0.0f;
        turn = 0.0f;
        return;
    }
    const int last = static_cast<int>(points.size()) - 1;
    const Vector2 targetPoint = points[target];
    Vector2 toTarget = targetPoint - position;
    const float dist = toTarget.length();

    float corner = 0.0f;
    // Only an inner point has a corner; at either end of the line it stays 0 and causes no
    // braking.
    if (target > 0 && target < last)
    {
        Vector2 in = targetPoint - points[target - 1];
        Vector2 out = points[target + 1] - targetPoint;
        corner = signedAngle(in.normalize(), out.normalize()) * 57.29578f;
    }

    toTarget.normalize();
    const Vector2 heading = velocity.length() == 0.0f ? direction : velocity;
    // Steers in proportion to the error: 0.5 radians off over 16 ms gives 0.64 degrees.
    turn = signedAngle(heading, toTarget) * (elapsedTime / 1000.0f) * 80.0f;

    corner = std::fabs(corner);
    const float cornerFactor = remap(corner, 0.0f, 28.0f, 0.0f, 1.0f);
    // Faster cars brake from further away. RED at speed 25 has a range of 7.5; at 3.75 before a 14
    // degree corner, nearness and cornerFactor are both 0.5, so brake is 0.625 and throttle 0.375.
    // Beyond the range nearness is negative, which raises the throttle up to the clamp below.
    const float brakeRange = remap(lastSpeed, driver.brakeSpeed, 0.0f, driver.brakeRange, 0.0f);
    const float nearness = brakeRange == 0.0f ? 0.0f : remap(dist, brakeRange, 0.0f, 0.0f, 1.0f);
    float brake = nearness * cornerFactor * 2.5f;
    if (dist < 10.0f)
    {
        if (corner > 40.0f)
            brake *= lastSpeed / 5.0f;
        else if (corner > 30.0f)
            brake *= lastSpeed / 20.0f;
        else if (corner > 20.0f)
            brake *= lastSpeed / 30.0f;
    }
    throttle = 1.0f - brake;

    // The last point has no successor to read.
    if (driver.cutsCorners && target != last)
    {
        Vector2 look = -position;
        look.normalize();
        // The heading is a direction, taken here as a point: kept as the game has always steered.
        const float nextDistance = (points[target + 1] - heading).length();
        // A heading that lands on the next point would divide by zero.
        if (nextDistance != 0.0f)
        {
            const double dt = elapsedTime / 1000.0;
            const double angle = signedAngle(toTarget, look);
            turn += static_cast<float>(dt * 60.0 * 3.0 * (maxTrackDistance * cornerFactor * angle * 0.3) /
                                       nextDistance);
        }
    }

    // When rolling backwards, a negative throttle would add speed, so braking pushes forward
    // instead.
    if (!movingForward && throttle < 0.0f)
        throttle = -throttle;
    // Near standstill, braking would turn into reversing; a trace of throttle prevents that.
    if (std::fabs(lastSpeed) < 0.5f && throttle < 0.01f)
        throttle = 0.01f;
    throttle = clampValue(throttle, -20.0f, driver.maxThrottle);
}

float CarMotion::applyTurn(const Vector3& right)
{
    // A standing car cannot turn, and movingForward keeps its last value.
    if (velocity.length() <= 0.0f || turn == 0.0f)
        return 0.0f;
    Vector3 cross;
    Vector3::cross(Vector3(velocity.x, velocity.y, 0.0f), right, &cross);
    movingForward = cross.z < 0.0f;
    const float angle = movingForward ? turn * DEGREES : -turn * DEGREES;
    direction.rotate(Vector2::zero(), angle);
    velocity.rotate(Vector2::zero(), angle);
    return angle;
}

void CarMotion::turnBack(float angle)
{
    direction.rotate(Vector2::zero(), -angle);
    velocity.rotate(Vector2::zero(), -angle);
    // applyTurn leaves the acceleration out because integrate rebuilds it from the heading; a turn
    // undone after that must take it along.
    acceleration.rotate(Vector2::zero(), -angle);
}

Vector2 CarMotion::integrate(const Vector2& position, float elapsedTime)
{
    acceleration = direction * throttle * accelerationFactor;
    const float dt = elapsedTime / 1000.0f;
    // Drag and thrust balance at throttle * 7 / 0.2 with the default factor: 31.5 for the player's
    // 0.9.
    velocity += (-velocity * 0.2f) * dt;
    velocity += acceleration * dt;
    lastSpeed = velocity.length();
    return step(position, elapsedTime);
}

Vector2 CarMotion::step(const Vector2& position, float elapsedTime) const
{
    return position + velocity * (elapsedTime / 1000.0f);
}

void CarMotion::stop()
{
    velocity = Vector2::zero();
    acceleration = Vector2::zero();
    lastSpeed = 0.0f;
}

void CarMotion::slowDown(float elapsedTime)
{
    throttle = 0.0f;
    acceleration = Vector2::zero();
    velocity = velocity * std::pow(0.9f, elapsedTime / (1000.0f / 60.0f));
}

void CarMotion::bounce()
{
    const Vector2 back = velocity * -0.1f;
    // Clears the velocity, so the rebound is saved first; lastSpeed stays 0 until the next
    // integrate.
    stop();
    velocity = back;
}

void CarMotion::exchange(CarMotion& moving, CarMotion& other)
{
    // Taken before either car changes: speeds 10 and 0 become 3 and 7, and the sum is kept.
    const Vector2 diff = moving.velocity - other.velocity;
    moving.velocity -= diff * 0.7f;
    other.velocity += diff * 0.7f;
}
