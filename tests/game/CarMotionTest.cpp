// The cars' kinematics, the player's controls and the opponents' steering law.
#include "CarMotion.h"
#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using gameplay::Vector2;
using gameplay::Vector3;

namespace
{

using gameplay::test::PI;

// The right vector of a car that faces its direction with Z up.
Vector3 rightOf(const Vector2& direction)
{
    // The quarter turn and the factor -1 give (y, -x): a car facing (0, -1) has its right at (-1,
    // 0), the -x side when seen with Z up.
    return Vector3(-direction.y, direction.x, 0.0f) * -1.0f;
}

}

TEST(CarMotion, IntegrationFromRestAndDrag)
{
    struct Case
    {
        const char* what;
        Vector2 velocity;
        float throttle;
        float ms;
        Vector2 expectedVelocity;
    };
    // The 16 ms of the cases in seconds; the two have to change together, since the expected
    // velocities are built from this one.
    const float dt = 0.016f;
    const Case cases[] = {
        {"full throttle from rest", {0, 0}, 0.9f, 16, Vector2(0, -1) * (0.9f * 7.0f * dt)},
        {"coasting loses 0.2 of the speed a second", {3, -4}, 0.0f, 16, Vector2(3, -4) * (1.0f - 0.2f * dt)},
        {"reverse throttle from rest", {0, 0}, -0.9f, 16, Vector2(0, 1) * (0.9f * 7.0f * dt)},
        {"no time, no change", {2, 0}, 0.9f, 0, {2, 0}},
    };
    for (const Case& c : cases)
    {
        CarMotion car;
        car.velocity = c.velocity;
        car.throttle = c.throttle;
        const Vector2 start(5, 6);
        const Vector2 end = car.integrate(start, c.ms);
        EXPECT_NEAR(car.velocity.x, c.expectedVelocity.x, 1e-6f) << c.what;
        EXPECT_NEAR(car.velocity.y, c.expectedVelocity.y, 1e-6f) << c.what;
        // The recorded speed is the one after drag and throttle: coasting from (3, -4) it is 5 *
        // 0.9968 = 4.984, not 5.
        EXPECT_FLOAT_EQ(car.lastSpeed, c.expectedVelocity.length()) << c.what;
        EXPECT_NEAR(end.x, start.x + c.expectedVelocity.x * c.ms / 1000, 1e-6f) << c.what;
        EXPECT_NEAR(end.y, start.y + c.expectedVelocity.y * c.ms / 1000, 1e-6f) << c.what;
    }
}

TEST(CarMotion, TurningNeedsMovementAndReversesBackwards)
{
    struct Case
    {
        const char* what;
        Vector2 velocity;
        float turn;
        float angle;
        bool movingForward;
    };
    // A positive turn is to the left while driving forward, and the same wheel gives the opposite
    // angle in reverse. With no turn asked the flag is expected to be false even though the car
    // moves along its heading, so it can't be read as a plain test of direction in that case.
    const Case cases[] = {
        {"standing still: no turn", {0, 0}, 10.0f, 0.0f, false},
        {"no turn asked", {0, -5}, 0.0f, 0.0f, false},
        {"forward, left", {0, -5}, 10.0f, 10.0f * CarMotion::DEGREES, true},
        {"forward, right", {0, -5}, -10.0f, -10.0f * CarMotion::DEGREES, true},
        {"backward, left turns the other way", {0, 5}, 10.0f, -10.0f * CarMotion::DEGREES, false},
    };
    for (const Case& c : cases)
    {
        CarMotion car;
        car.velocity = c.velocity;
        car.turn = c.turn;
        const Vector2 before = car.velocity;
        // The right vector has to come from the heading before the turn, as the call itself
        // rotates that heading.
        EXPECT_FLOAT_EQ(car.applyTurn(rightOf(car.direction)), c.angle) << c.what;
        EXPECT_EQ(car.movingForward, c.movingForward) << c.what;
        // The heading a new CarMotion starts with, which the cases' velocities along y are chosen
        // to match or oppose. Heading and velocity must rotate by the same angle, so a turn alone
        // costs no speed.
        Vector2 direction(0, -1);
        direction.rotate(Vector2::zero(), c.angle);
        Vector2 velocity = before;
        velocity.rotate(Vector2::zero(), c.angle);
        EXPECT_NEAR(car.direction.x, direction.x, 1e-6f) << c.what;
        EXPECT_NEAR(car.direction.y, direction.y, 1e-6f) << c.what;
        EXPECT_NEAR(car.velocity.x, velocity.x, 1e-5f) << c.what;
        EXPECT_NEAR(car.velocity.y, velocity.y, 1e-5f) << c.what;
    }
}

TEST(CarMotion, StopSlowDownBounceAndExchange)
{
    CarMotion car;
    car.velocity.set(10, -20);
    car.acceleration.set(1, 1);
    car.throttle = 0.9f;
    car.lastSpeed = 22;

    // Slowing and bouncing work on copies, so that the exchange at the end still starts from (10,
    // -20).
    CarMotion slowed = car;
    // One sixtieth of a second is the step that costs exactly a tenth of the speed.
    slowed.slowDown(1000.0f / 60.0f);
    EXPECT_EQ(slowed.throttle, 0.0f);
    EXPECT_EQ(slowed.acceleration, Vector2::zero());
    EXPECT_FLOAT_EQ(slowed.velocity.x, 9.0f);
    EXPECT_FLOAT_EQ(slowed.velocity.y, -18.0f);

    CarMotion bounced = car;
    bounced.bounce();
    EXPECT_FLOAT_EQ(bounced.velocity.x, -1.0f);
    EXPECT_FLOAT_EQ(bounced.velocity.y, 2.0f);
    EXPECT_EQ(bounced.acceleration, Vector2::zero());
    EXPECT_EQ(bounced.lastSpeed, 0.0f);

    CarMotion other;
    other.velocity.set(0, -10);
    // Both cars are changed. The difference is (10, -10), and 0.7 of it, (7, -7), leaves the first
    // and is added to the second, so the sum of the velocities stays (10, -30).
    CarMotion::exchange(car, other);
    EXPECT_FLOAT_EQ(car.velocity.x, 3.0f);
    EXPECT_FLOAT_EQ(car.velocity.y, -13.0f);
    EXPECT_FLOAT_EQ(other.velocity.x, 7.0f);
    EXPECT_FLOAT_EQ(other.velocity.y, -17.0f);
}

// Off the track a car loses a tenth of its speed every sixtieth of a second, however the
// time is cut into frames: a second costs 0.9^60 at 20 frames a second as at 60.
TEST(CarMotion, TheSlowDownIsARateOverTime)
{
    struct Case
    {
        float ms;
        int frames;
        float factor;
    };
    // The factor is 0.9 to the power of the sixtieths that passed: 50 ms are three of them, 0.9^3
    // = 0.729, and two frames of half a sixtieth multiply to 0.9 again. Zero time must leave the
    // speed alone.
    const Case cases[] = {
        {1000.0f / 60.0f, 1, 0.9f},
        {1000.0f / 120.0f, 2, 0.9f},
        {50.0f, 1, 0.729f},
        {50.0f, 20, std::pow(0.9f, 60.0f)},
        {1000.0f / 60.0f, 60, std::pow(0.9f, 60.0f)},
        {0.0f, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.ms << " ms");
        CarMotion car;
        car.velocity.set(30, -40);
        for (int i = 0; i < c.frames; ++i)
            car.slowDown(c.ms);
        // The tolerance scales with the expected value, because after a second only about 0.0018
        // of the speed is left and a fixed margin would be loose there.
        EXPECT_NEAR(car.velocity.x, 30.0f * c.factor, 30.0f * c.factor * 1e-5f);
        EXPECT_NEAR(car.velocity.y, -40.0f * c.factor, 40.0f * c.factor * 1e-5f);
    }
}

TEST(CarMotion, PlayerControls)
{
    struct Case
    {
        CarMotion::Controls controls;
        float throttle, steer;
    };
    // The flags stand in the order back, forward, left, right. When opposite keys are held
    // together, back wins over forward and left over right; they don't cancel out.
    const Case cases[] = {
        {{false, false, false, false}, 0.0f, 0.0f},  {{false, true, false, false}, 0.9f, 0.0f},
        {{true, false, false, false}, -0.9f, 0.0f},  {{true, true, false, false}, -0.9f, 0.0f},
        {{false, true, true, false}, 0.9f, 1.0f},    {{false, false, false, true}, 0.0f, -1.0f},
        {{false, false, true, true}, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "back " << c.controls.back << " forward " << c.controls.forward
                                        << " left " << c.controls.left << " right " << c.controls.right);
        CarMotion car;
        EXPECT_EQ(car.controlPlayer(c.controls, 50.0f, 20.0f), c.steer);
        EXPECT_EQ(car.throttle, c.throttle);
        // The turn is in degrees for this update: 50 a second over 20 ms gives 1 degree, signed by
        // the steering value that was returned.
        EXPECT_FLOAT_EQ(car.turn, c.steer * 50.0f * 0.02f);
    }
}

TEST(CarMotion, OpponentsSteerAndBrakeAlongTheLine)
{
    const std::vector<Vector2> straight = {{0, 0}, {0, -100}};
    // Seen by a car driving down -y, this line bends to the left, toward +x, by 90 degrees at its
    // middle point.
    const std::vector<Vector2> corner = {{0, 0}, {0, -10}, {10, -10}};
    const std::vector<Vector2> uTurn = {{0, 0}, {0, -10}, {0, 0}};
    // With an empty line even target 0 names no point, so the steering has to give up before it
    // reads one.
    const std::vector<Vector2> none;
    const float cornerFactor = 90.0f / 28.0f;
    struct Case
    {
        const char* what;
        const CarMotion::Driver* driver;
        // Points to one of the lines above, which therefore have to outlive the table.
        const std::vector<Vector2>* points;
        int target;
        Vector2 position;
        Vector2 velocity;
        float lastSpeed;
        bool movingForward;
        float throttle;
        float turn;
    };
    // Where a turn is written out, it is the angle in radians * 0.016 s * 80. For the target on
    // the right that is -pi/2 * 1.28, about -2.01, negative as for the player's right turns. The
    // two red cases at (0, -7) differ only in movingForward: the same braking gives a strongly
    // negative throttle going forward and full throttle going backward.
    const Case cases[] = {
        {"red on a straight: full throttle", &CarMotion::RED, &straight, 1, {0, 0}, {0, -10}, 10, true, 1.0f, 0.0f},
        {"blue on a straight: its own limit", &CarMotion::BLUE, &straight, 1, {0, 0}, {0, -10}, 10, true, 0.85f,
         0.0f},
        {"a target on the right turns right", &CarMotion::RED, &straight, 1, {100, -100}, {0, 0}, 0, false, 1.0f,
         -PI / 2 * 0.016f * 80.0f},
        {"red brakes hard before a sharp corner", &CarMotion::RED, &corner, 1, {0, -7}, {0, -20}, 20, true,
         1.0f - 0.5f * cornerFactor * 2.5f * 4.0f, 0.0f},
        {"braking backwards drives forward", &CarMotion::RED, &corner, 1, {0, -7}, {0, -20}, 20, false, 1.0f, 0.0f},
        {"blue brakes harder and cuts toward the centre", &CarMotion::BLUE, &corner, 1, {0, -7}, {0, -20}, 20, true,
         -20.0f, 3.7015562f},
        {"blue at the last point cuts nothing", &CarMotion::BLUE, &corner, 2, {10, -5}, {0, -5}, 5, true, 0.85f,
         0.0f},
        {"a slow car braking for a U-turn creeps on", &CarMotion::RED, &uTurn, 1, {0, -10}, {0, 0}, 0.4f, true, 0.01f,
         0.0f},
        // A heading that lands on the next point gives no distance to divide by.
        {"no track line: red stands still", &CarMotion::RED, &none, 0, {0, 0}, {0, 0}, 0, true, 0.0f, 0.0f},
        {"no track line: blue stands still", &CarMotion::BLUE, &none, 0, {3, 4}, {0, -5}, 5, true, 0.0f, 0.0f},
        {"blue with nothing to divide by", &CarMotion::BLUE, &corner, 1, {0, -7}, {10, -10}, 20, true, -20.0f,
         std::atan2(-10.0f, 10.0f) * 0.016f * 80.0f},
    };
    for (const Case& c : cases)
    {
        CarMotion car;
        car.velocity = c.velocity;
        car.lastSpeed = c.lastSpeed;
        car.movingForward = c.movingForward;
        // Neither value is expected by a case, so a steering call that returned early without
        // writing throttle and turn would fail, above all in the cases that expect zero.
        car.throttle = 0.5f;
        car.turn = 7.0f;
        car.steerOpponent(*c.driver, *c.points, c.target, c.position, 16.0f, 6.0f);
        EXPECT_NEAR(car.throttle, c.throttle, 1e-4f) << c.what;
        EXPECT_NEAR(car.turn, c.turn, 1e-4f) << c.what;
    }
}
