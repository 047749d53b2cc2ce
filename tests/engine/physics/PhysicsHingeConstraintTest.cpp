/*
 * Checks how hinge settings reach Bullet's constraint and how a body hung from a fixed point
 * moves. Both tests create the hinge through the controller and then inspect the Bullet constraint
 * behind it; the second also steps the world and measures where the body went.
 */
#include "physics/PhysicsHingeConstraint.h"

#include "PhysicsFixture.h"

#include <gtest/gtest.h>

using namespace gameplay;

namespace
{

class PhysicsHingeConstraintTest : public gameplay::test::PhysicsFixture
{
};

TEST_F(PhysicsHingeConstraintTest, LimitsHaveFixedSoftnessAndBiasAndBouncinessAsRelaxation)
{
    PhysicsRigidBody* a = rigidBody(Vector3::zero(), PhysicsCollisionShape::box(Vector3::one()), 1.0f, "a");
    PhysicsRigidBody* b = rigidBody(Vector3(2, 0, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f, "b");
    // Both offsets name the same world point, 0 + 1 = 2 - 1 = 1 on x, so the joint starts without
    // an error to correct.
    PhysicsHingeConstraint* hinge =
        physics->createHingeConstraint(a, Quaternion::identity(), Vector3(1, 0, 0), b, Quaternion::identity(),
                                       Vector3(-1, 0, 0));
    ASSERT_TRUE(hinge);
    const btHingeConstraint* bullet = PhysicsControllerAccess::bulletConstraint<btHingeConstraint>(hinge);
    EXPECT_FALSE(bullet->getUseReferenceFrameA());

    hinge->setLimits(-0.5f, 0.5f);
    EXPECT_FLOAT_EQ(bullet->getLowerLimit(), -0.5f);
    EXPECT_FLOAT_EQ(bullet->getUpperLimit(), 0.5f);
    EXPECT_FLOAT_EQ(bullet->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(bullet->getLimitBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(bullet->getLimitRelaxationFactor(), 1.0f);
    // The third argument changes the relaxation alone; left out, as above, it counts as 1.
    hinge->setLimits(-0.25f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(bullet->getLimitRelaxationFactor(), 0.5f);
    EXPECT_FLOAT_EQ(bullet->getLowerLimit(), -0.25f);
}

TEST_F(PhysicsHingeConstraintTest, AOneBodyHingeHoldsItsFrameInTheWorld)
{
    // The hinge's axis is its frame's z: a body hung 1 to the side of it swings about that axis, and no lower.
    PhysicsRigidBody* body = rigidBody(Vector3(1, 5, 0), PhysicsCollisionShape::sphere(0.25f), 1.0f);
    // The offset is in the body's frame, so the pivot lies at (1, 5, 0) + (-1, 0, 0) = (0, 5, 0).
    PhysicsHingeConstraint* hinge =
        physics->createHingeConstraint(body, Quaternion::identity(), Vector3(-1, 0, 0));
    ASSERT_TRUE(hinge);
    const btHingeConstraint* bullet = PhysicsControllerAccess::bulletConstraint<btHingeConstraint>(hinge);
    EXPECT_EQ(&bullet->getRigidBodyA(), btRigidBody::upcast(body->getBulletObject()));
    step(30);
    const Vector3 place = body->getNode()->getTranslation();
    // The arm keeps its length of 1 as the body swings. The tolerance leaves room for the solver,
    // which holds the joint only approximately.
    EXPECT_NEAR(place.distance(Vector3(0, 5, 0)), 1.0f, 0.02f);
    EXPECT_NEAR(place.z, 0.0f, 1e-3f);
    EXPECT_LT(place.y, 5.0f);
}

}
