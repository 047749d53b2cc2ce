/*
 * Checks that a ghost object takes part in queries and contact events without disturbing the
 * bodies that pass through it, and that it moves in Bullet as soon as its node does. Ghosts are
 * attached to nodes from property text, and their state is then read back from the Bullet object.
 * Malformed namespaces go straight to create, with the captured log compared message by message.
 * The world advances only where a test calls step, so an expectation with no step before it covers
 * work done by the setter or the query itself.
 */
#include "physics/PhysicsGhostObject.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "math/Ray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

class PhysicsGhostObjectTest : public gameplay::test::PhysicsFixture
{
protected:
    LogCapture log;
};

TEST_F(PhysicsGhostObjectTest, AShapeIsAllAGhostNeeds)
{
    Node* node = makeNode(Vector3(1, 2, 3));
    // The mass is accepted without an error and does not make the ghost dynamic: it still counts
    // as kinematic.
    PhysicsCollisionObject* object = attach(node, "type = GHOST_OBJECT\nshape = SPHERE\nradius = 2\nmass = 5");
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->asGhostObject());
    EXPECT_TRUE(object->isKinematic());
    EXPECT_FALSE(object->isStatic());
    EXPECT_FALSE(node->isStatic());
    const btBroadphaseProxy* proxy = object->getBulletObject()->getBroadphaseHandle();
    ASSERT_TRUE(proxy);
    // The mask of -1 has all its bits set, so the ghost's own mask filters out no group.
    EXPECT_EQ(proxy->m_collisionFilterGroup, 1);
    EXPECT_EQ(proxy->m_collisionFilterMask, -1);
    // With this flag Bullet still finds the overlaps but its solver pushes nothing apart.
    EXPECT_TRUE(object->getBulletObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    expectVector(Vector3(1, 2, 3), bulletOrigin(object));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsGhostObjectTest, CreateReportsWhatIsWrongWithTheNamespace)
{
    Node* node = makeNode();
    // Each row gets one check further than the row before: namespace name, presence of the type,
    // value of the type, then the shape. The last row expects two errors in order, the shape's own
    // and then the ghost's.
    struct Case
    {
        std::string text;
        std::vector<std::string> errors;
    } cases[] = {
        {"physics\n{\n    type = GHOST_OBJECT\n}\n",
         {"create -- Failed to load ghost object from properties object: must be non-null object and have namespace "
          "equal to 'collisionObject'."}},
        {"collisionObject\n{\n    shape = BOX\n}\n",
         {"create -- Failed to load ghost object from properties object; required attribute 'type' is missing."}},
        {"collisionObject\n{\n    type = RIGID_BODY\n    shape = BOX\n}\n",
         {"create -- Failed to load ghost object from properties object; attribute 'type' must be equal to "
          "'GHOST_OBJECT'."}},
        {"collisionObject\n{\n    type = GHOST_OBJECT\n    shape = CONE\n}\n",
         {"create -- Could not create physics collision shape; unsupported value for collision shape type: 'CONE'.",
          "create -- Failed to create collision shape during ghost object creation."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        log.clear();
        auto root = parseProperties(c.text);
        EXPECT_FALSE(PhysicsGhostObject::create(node, root->getNextNamespace()));
        EXPECT_EQ(log.errors(), c.errors);
    }
}

TEST_F(PhysicsGhostObjectTest, AGhostFollowsItsNodeAndItsParentAtOnce)
{
    Node* parent = makeNode();
    Node* node = makeNode(Vector3(1, 0, 0));
    parent->addChild(node);
    PhysicsCollisionObject* object = attach(node, "type = GHOST_OBJECT\nshape = BOX\nextents = 1, 1, 1");
    node->setTranslation(2, 0, 0);
    // No step has run, so the move itself must have carried the new place to Bullet. The parent's
    // move below adds to it: (2, 0, 0) + (0, 5, 0) = (2, 5, 0).
    expectVector(Vector3(2, 0, 0), bulletOrigin(object));
    parent->setTranslation(0, 5, 0);
    expectVector(Vector3(2, 5, 0), bulletOrigin(object));
    EXPECT_EQ(node->getTranslationWorld().y, 5.0f);
}

TEST_F(PhysicsGhostObjectTest, RaysAndSweepsFindAMovedGhostWithoutAStep)
{
    Node* node = makeNode();
    PhysicsCollisionObject* ghost = attach(node, "type = GHOST_OBJECT\nshape = BOX\nextents = 1, 1, 1");
    Node* probe = makeNode(Vector3(10, 5, 0));
    PhysicsCollisionObject* sphere = attach(probe, "type = GHOST_OBJECT\nshape = SPHERE\nradius = 0.5");
    step();
    // The step came first so that Bullet has seen the ghost at the origin. A query using those old
    // bounds would hit at x = 0 and miss at x = 10.
    node->setTranslation(10, 0, 0);

    PhysicsController::HitResult hit;
    EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), 10.0f));
    ASSERT_TRUE(physics->rayTest(Ray(Vector3(10, 5, 0), Vector3(0, -1, 0)), 10.0f, &hit));
    EXPECT_EQ(hit.object, ghost);
    // The box is 1 high and centred on y = 0, so a ray from above enters at 0.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    // The swept sphere is a ghost in the same world, yet the hit must be the box and not the
    // sphere itself.
    ASSERT_TRUE(physics->sweepTest(sphere, Vector3(10, -5, 0), &hit));
    EXPECT_EQ(hit.object, ghost);
}

// Records the events of a listener as text.
class Events : public PhysicsCollisionObject::CollisionListener
{
public:
    void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                        const Vector3&) override
    {
        told.push_back(type == COLLIDING ? "COLLIDING" : "NOT_COLLIDING");
    }

    std::vector<std::string> told;
};

TEST_F(PhysicsGhostObjectTest, ABodyFallsThroughAGhostThatHearsItComeAndGo)
{
    Node* gate = makeNode(Vector3(0, 5, 0));
    // The gate spans y from 4.5 to 5.5 and x from -2 to 2. A ball of radius 0.5 touches it with
    // its centre between about 6 and 4, while the one at x = 20 passes well clear.
    PhysicsCollisionObject* ghost = attach(gate, "type = GHOST_OBJECT\nshape = BOX\nextents = 4, 1, 4");
    Node* free = makeNode(Vector3(20, 10, 0));
    Node* falling = makeNode(Vector3(0, 10, 0));
    PhysicsRigidBody::Parameters parameters(1.0f);
    free->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(0.5f), &parameters);
    PhysicsCollisionObject* body = falling->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                               PhysicsCollisionShape::sphere(0.5f), &parameters);
    Events events;
    ghost->addCollisionListener(&events);

    step(120);
    // Neither slowed nor deflected: it fell as the body that met nothing.
    EXPECT_FLOAT_EQ(falling->getTranslationY(), free->getTranslationY());
    EXPECT_FLOAT_EQ(falling->getTranslationX(), 0.0f);
    // One event for entering and one for leaving: the steps spent inside add no further COLLIDING.
    EXPECT_EQ(events.told, (std::vector<std::string>{"COLLIDING", "NOT_COLLIDING"}));
    EXPECT_FALSE(ghost->collidesWith(body));
}

}
