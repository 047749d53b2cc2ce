/*
 * Checks where a ball-and-socket joint ends up in Bullet for the ways of creating one: two bodies
 * without pivots, two bodies with a pivot, and one body alone. The first two tests run no step and
 * read the pivots straight from the Bullet constraint, so they check pure geometry. The last one
 * steps the world and watches the centre of mass, with a free body for contrast.
 */
#include "physics/PhysicsSocketConstraint.h"

#include "scene/Light.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

using namespace gameplay;
using gameplay::test::expectVector;

namespace
{

class PhysicsSocketConstraintTest : public gameplay::test::PhysicsFixture
{
protected:
    // Names the Bullet class, so a test compares the pivots that Bullet itself holds.
    static const btPoint2PointConstraint* bullet(const PhysicsSocketConstraint* socket)
    {
        return PhysicsControllerAccess::bulletConstraint<btPoint2PointConstraint>(socket);
    }
};

TEST_F(PhysicsSocketConstraintTest, TheSharedPivotLiesHalfwayBetweenTheCentresOfMass)
{
    // The boxes are centred on their nodes at X 0 and 2, so the midpoint is X 1: +1 seen from a
    // and -1 seen from b. The light on each node must not shift it.
    PhysicsRigidBody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        bodies[i] = rigidBody(Vector3(2.0f * i, 0, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f,
                              i ? "b" : "a");
        Light* light = Light::createPoint(Vector3::one(), 1.0f);
        bodies[i]->getNode()->setLight(light);
        light->release();
    }
    PhysicsSocketConstraint* socket = physics->createSocketConstraint(bodies[0], bodies[1]);
    ASSERT_TRUE(socket);
    expectVector(Vector3(1, 0, 0), toVector3(bullet(socket)->getPivotInA()));
    expectVector(Vector3(-1, 0, 0), toVector3(bullet(socket)->getPivotInB()));
}

TEST_F(PhysicsSocketConstraintTest, ExplicitPivotsIgnoreTheCentreOfMassOffset)
{
    // The sphere's centre, and so the body origin, sits 1 above each node.
    Node* a = makeNode(Vector3::zero(), "a");
    a->setScale(2.0f);
    a->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(0.5f, Vector3(0, 0.5f, 0)));
    PhysicsRigidBody* b = rigidBody(Vector3(3, 0, 0), PhysicsCollisionShape::sphere(0.5f, Vector3(0, 1, 0)), 0.0f, "b");

    PhysicsSocketConstraint* socket =
        physics->createSocketConstraint(a->getCollisionObject()->asRigidBody(), Vector3(1, 0, 0), b);
    ASSERT_TRUE(socket);
    // The pivot is scaled with the node, 1 x 2 = 2. If the centre offset were taken off, Y would
    // be -1 here, and also for b, whose pivot is left out.
    expectVector(Vector3(2, 0, 0), toVector3(bullet(socket)->getPivotInA()));
    expectVector(Vector3::zero(), toVector3(bullet(socket)->getPivotInB()));
}

TEST_F(PhysicsSocketConstraintTest, AOneBodySocketKeepsTheCentreOfMassWhereItWas)
{
    // The shape's centre is 1 above the node: that is where the body hangs.
    PhysicsRigidBody* body =
        rigidBody(Vector3(0, 5, 0), PhysicsCollisionShape::box(Vector3::one(), Vector3(0, 1, 0)), 1.0f);
    ASSERT_TRUE(physics->createSocketConstraint(body));
    expectVector(Vector3(0, 6, 0), bulletOrigin(body));
    // A push to the side turns the body about its centre; the centre stays.
    body->applyImpulse(Vector3(0, 0, 2), &Vector3::one());
    step(120);
    expectVector(Vector3(0, 6, 0), bulletOrigin(body), 1e-3f);
    // Unconstrained, the same body falls.
    PhysicsRigidBody* free = rigidBody(Vector3(5, 5, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f);
    step(60);
    EXPECT_LT(bulletOrigin(free).y, 1.0f);
}

}
