/*
 * Checks the spring constraint from two sides: what its setters write into Bullet's six-axis
 * spring, and how a body on such a spring then moves. The first test never steps the world, so
 * each rest point it reads follows from the body positions and the frame offsets alone. The second
 * frees one axis, pushes a body along it and compares the path with and without a spring. Axes 0
 * to 2 are linear X, Y, Z and 3 to 5 are angular X, Y, Z.
 */
#include "physics/PhysicsSpringConstraint.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::LogCapture;

namespace
{

class PhysicsSpringConstraintTest : public gameplay::test::PhysicsFixture
{
protected:
    // Not const, because a test also writes to the Bullet spring behind the wrapper's back to
    // plant a value.
    static btGeneric6DofSpringConstraint* bullet(PhysicsSpringConstraint* spring)
    {
        return PhysicsControllerAccess::bulletConstraint<btGeneric6DofSpringConstraint>(spring);
    }

    // Lives as long as the test, so a comparison with its errors also fails on a message that an
    // earlier call logged unexpectedly.
    LogCapture log;
};

TEST_F(PhysicsSpringConstraintTest, StrengthSwitchesTheSpringAndRestsItWhereTheAxisIsNow)
{
    PhysicsRigidBody* a = rigidBody(Vector3::zero(), PhysicsCollisionShape::box(Vector3::one()), 0.0f, "a");
    PhysicsRigidBody* b = rigidBody(Vector3(0, 2, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f, "b");
    // Both frames at their body origins: the Y axis stands 2 apart.
    PhysicsSpringConstraint* spring = physics->createSpringConstraint(a, Quaternion::identity(), Vector3::zero(), b,
                                                                      Quaternion::identity(), Vector3::zero());
    ASSERT_TRUE(spring);
    btGeneric6DofSpringConstraint* bulletSpring = bullet(spring);

    // One strength call does three things: it enables the axis, stores the stiffness and sets the
    // rest point to the present distance, so the spring starts without tension.
    spring->setLinearStrengthY(3.0f);
    EXPECT_TRUE(bulletSpring->isSpringEnabled(1));
    EXPECT_FLOAT_EQ(bulletSpring->getStiffness(1), 3.0f);
    EXPECT_FLOAT_EQ(bulletSpring->getEquilibriumPoint(1), 2.0f);

    // Below 1e-6 only switches it off.
    bulletSpring->setEquilibriumPoint(1, 7.0f);
    spring->setLinearStrengthY(0.0f);
    EXPECT_FALSE(bulletSpring->isSpringEnabled(1));
    EXPECT_FLOAT_EQ(bulletSpring->getStiffness(1), 3.0f);
    EXPECT_FLOAT_EQ(bulletSpring->getEquilibriumPoint(1), 7.0f);

    // Switching on again measures the axis afresh, so the marker 7 gives way to the true distance
    // of 2.
    spring->setLinearStrengthY(5.0f);
    EXPECT_TRUE(bulletSpring->isSpringEnabled(1));
    EXPECT_FLOAT_EQ(bulletSpring->getStiffness(1), 5.0f);
    EXPECT_FLOAT_EQ(bulletSpring->getEquilibriumPoint(1), 2.0f);

    // A damping change rests the axis where it is now too.
    spring->setTranslationOffsetB(Vector3(0, 0.5f, 0));
    // Moving b's frame up by 0.5 makes the distance 2 + 0.5 = 2.5. The expected rest point shows
    // that the damping setter reads the new offset, although neither body has moved.
    spring->setLinearDampingY(0.5f);
    EXPECT_FLOAT_EQ(bulletSpring->getDamping(1), 0.5f);
    EXPECT_FLOAT_EQ(bulletSpring->getEquilibriumPoint(1), 2.5f);

    // Each named setter reaches its own axis.
    // Plain function pointers: GCC's bounds check misreads arrays of member pointers.
    typedef void (*Setter)(PhysicsSpringConstraint*, float);
    // The rows stand in Bullet's axis order, since the loop uses the row number as the axis to
    // read back. Swapping two rows would make correct setters fail.
    const struct
    {
        Setter strength, damping;
    } axes[6] = {
        {[](PhysicsSpringConstraint* s, float v) { s->setLinearStrengthX(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setLinearDampingX(v); }},
        {[](PhysicsSpringConstraint* s, float v) { s->setLinearStrengthY(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setLinearDampingY(v); }},
        {[](PhysicsSpringConstraint* s, float v) { s->setLinearStrengthZ(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setLinearDampingZ(v); }},
        {[](PhysicsSpringConstraint* s, float v) { s->setAngularStrengthX(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setAngularDampingX(v); }},
        {[](PhysicsSpringConstraint* s, float v) { s->setAngularStrengthY(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setAngularDampingY(v); }},
        {[](PhysicsSpringConstraint* s, float v) { s->setAngularStrengthZ(v); },
         [](PhysicsSpringConstraint* s, float v) { s->setAngularDampingZ(v); }}};
    for (int axis = 0; axis < 6; ++axis)
    {
        // Each axis gets values of its own, so a setter that reaches the wrong axis shows up: axis
        // 4, angular Y, must read back 14 and 0.4.
        axes[axis].strength(spring, 10.0f + axis);
        axes[axis].damping(spring, 0.1f * axis);
        EXPECT_FLOAT_EQ(bulletSpring->getStiffness(axis), 10.0f + axis);
        EXPECT_FLOAT_EQ(bulletSpring->getDamping(axis), 0.1f * axis);
    }

    // Axes beyond the six are refused, not written past Bullet's arrays.
    spring->setStrength(6, 1.0f);
    spring->setDamping(-1, 1.0f);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "setStrength -- Constraint joining 'a' and 'b': spring axis 6 does not exist (0 to 5).",
                  "setDamping -- Constraint joining 'a' and 'b': spring axis -1 does not exist (0 to 5)."}));
}

TEST_F(PhysicsSpringConstraintTest, ASpringOnAFreedAxisPullsADisplacedBodyBack)
{
    // Without gravity, the motion along X comes from the starting velocity and the spring alone.
    physics->setGravity(Vector3::zero());
    for (bool springy : {true, false})
    {
        SCOPED_TRACE(springy ? "spring" : "no spring");
        // The flag serves as a number: the springy pair stands at height 10 and the other at 0.
        // The first pair is still in the world during the second pass, and the gap keeps the two
        // from colliding.
        PhysicsRigidBody* a = rigidBody(Vector3(0, 10.0f * springy, 0), PhysicsCollisionShape::box(Vector3::one()));
        PhysicsRigidBody* b =
            rigidBody(Vector3(2, 10.0f * springy, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f);
        PhysicsSpringConstraint* spring = physics->createSpringConstraint(a, b);
        ASSERT_TRUE(spring);
        // X free, everything else locked.
        spring->setLinearLowerLimit(Vector3(1, 0, 0));
        spring->setLinearUpperLimit(Vector3(-1, 0, 0));
        spring->setAngularLowerLimit(Vector3::zero());
        spring->setAngularUpperLimit(Vector3::zero());
        // Has to come before the push, while b is still at X 2, because the call takes the present
        // distance as the rest point. A strength of 0 leaves the spring off.
        spring->setLinearStrengthX(springy ? 50.0f : 0.0f);

        // With mass 1 and stiffness 50, an undamped spring would swing out by 2 / sqrt(50), about
        // 0.28. The peak is then near 2.28, which fits under the limit of 2.5 below.
        b->setLinearVelocity(Vector3(2, 0, 0));
        std::vector<float> xs;
        for (int frame = 0; frame < 120; ++frame)
        {
            step();
            xs.push_back(bulletOrigin(b).x);
        }
        EXPECT_NEAR(bulletOrigin(b).y, 10.0f * springy, 1e-3f);
        // The low point is searched only from the first position past 2.1. Positions from before b
        // had left its rest place would prove nothing about a pull back.
        std::vector<float>::const_iterator away =
            std::find_if(xs.cbegin(), xs.cend(), [](float x) { return x > 2.1f; });
        ASSERT_NE(away, xs.cend());
        if (springy)
        {
            // Pulled back past its rest place at 2, and never far from it.
            EXPECT_LT(*std::min_element(away, xs.cend()), 2.0f);
            EXPECT_LT(*std::max_element(xs.cbegin(), xs.cend()), 2.5f);
        }
        else
        {
            // Nothing slows b, so 120 frames of 1/60 s at speed 2 carry it 4 further, from 2 to 6.
            EXPECT_NEAR(xs.back(), 6.0f, 0.05f);
        }
    }
}

}
