/*
 * Checks how a node gets, replaces and loses its collision object, whether that comes from a file,
 * a parsed definition or a type with a shape. A node has one object at a time, so the tests set a
 * new one over an old one and then compare the node's pointer, the number of objects in the
 * physics world and the logged errors. Later tests cover the active flag, the transforms that a
 * simulation step writes back into nodes, and what cloning and destroying a node do to its object.
 */
#include "scene/Node.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

class NodeCollisionObjectTest : public gameplay::test::PhysicsFixture
{
protected:
    /** Gives node a ghost, so a test can see it replaced. */
    PhysicsCollisionObject* giveGhost(Node* node)
    {
        return node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::sphere(1.0f));
    }

    // Counts the objects in the physics world, not those that nodes hold: a disabled ghost or a
    // wheel stays on its node but does not count.
    int worldObjects() const { return PhysicsControllerAccess::worldObjectCount(physics); }

    LogCapture log;
};

TEST_F(NodeCollisionObjectTest, AFileGivesItsNamedOrFirstNamespace)
{
    files.write("res/Collisions.physics", "collisionObject Bot\n{\n    type = GHOST_OBJECT\n    shape = SPHERE\n"
                                          "    radius = 0.5\n}\n"
                                          "collisionObject Wall\n{\n    type = RIGID_BODY\n    shape = BOX\n}\n");
    files.write("res/Crate.physics", "collisionObject\n{\n    type = RIGID_BODY\n    shape = BOX\n    mass = 2\n}\n");
    Node* node = makeNode();
    // Wall is the second namespace in the file, so getting a rigid body proves that the name after
    // # was used and not just the first entry.
    PhysicsCollisionObject* wall = node->setCollisionObject("res/Collisions.physics#Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->getType(), PhysicsCollisionObject::RIGID_BODY);
    EXPECT_EQ(node->getCollisionObject(), wall);
    PhysicsCollisionObject* bot = node->setCollisionObject("res/Collisions.physics#Bot");
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->getType(), PhysicsCollisionObject::GHOST_OBJECT);
    // Without a # the first namespace is taken, here one that has no name.
    PhysicsCollisionObject* crate = node->setCollisionObject("res/Crate.physics");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->asRigidBody()->getMass(), 2.0f);
    // Three objects were set on the same node in turn; a count of 1 shows that each one took its
    // predecessor out of the world.
    EXPECT_EQ(worldObjects(), 1);
    EXPECT_TRUE(log.errors().empty());

    // A file that cannot be read keeps the current object.
    EXPECT_FALSE(node->setCollisionObject("res/Missing.physics"));
    EXPECT_EQ(node->getCollisionObject(), crate);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(log.errors().empty());
    EXPECT_EQ(log.errors().back(), "setCollisionObject -- Failed to load collision object file: res/Missing.physics");
}

TEST_F(NodeCollisionObjectTest, ABadDefinitionLeavesTheNodeWithoutAnObject)
{
    struct Case
    {
        std::string text;
        // Compared as a whole and in order: the cause comes first, then the creation step that
        // failed because of it. A vehicle reports a rigid body failure because its chassis is one.
        // Type names are case sensitive, so rigid_body is as unsupported as SPHERE, which is a
        // shape.
        std::vector<std::string> errors;
    } cases[] = {
        {"physics\n{\n    type = RIGID_BODY\n}\n",
         {"setCollisionObject -- Failed to load collision object from properties object: must be non-null object "
          "and have namespace equal to 'collisionObject'."}},
        {"collisionObject\n{\n    shape = BOX\n}\n",
         {"setCollisionObject -- Failed to load collision object from properties object; required attribute 'type' "
          "is missing."}},
        {"collisionObject\n{\n    type = SPHERE\n}\n",
         {"setCollisionObject -- Unsupported collision object type 'SPHERE'."}},
        {"collisionObject\n{\n    type = rigid_body\n}\n",
         {"setCollisionObject -- Unsupported collision object type 'rigid_body'."}},
        {"collisionObject\n{\n    type = CHARACTER\n    shape = MESH\n}\n",
         {"create -- Cannot create mesh collision object for node without model/mesh.",
          "create -- Failed to create collision shape during physics character creation."}},
        {"collisionObject\n{\n    type = VEHICLE\n}\n",
         {"create -- Missing 'shape' specifier for collision shape definition.",
          "create -- Failed to create collision shape during rigid body creation."}},
        {"collisionObject\n{\n    type = RIGID_BODY\n}\n",
         {"create -- Missing 'shape' specifier for collision shape definition.",
          "create -- Failed to create collision shape during rigid body creation."}},
    };
    Node* node = makeNode();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each round starts with a ghost in place, so the null checked below means this definition
        // removed it, not that the round before left the node empty.
        ASSERT_TRUE(giveGhost(node));
        log.clear();
        auto root = parseProperties(c.text);
        // The old object goes first, whatever the new definition holds.
        EXPECT_FALSE(node->setCollisionObject(root->getNextNamespace()));
        EXPECT_FALSE(node->getCollisionObject());
        EXPECT_EQ(log.errors(), c.errors);
        EXPECT_EQ(worldObjects(), 0);
    }

    giveGhost(node);
    log.clear();
    // The cast selects the overload that takes a definition rather than a file path. A null
    // definition still costs the node its ghost, unlike a file that cannot be read, which keeps
    // the current object.
    EXPECT_FALSE(node->setCollisionObject(static_cast<Properties*>(nullptr)));
    EXPECT_FALSE(node->getCollisionObject());
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(NodeCollisionObjectTest, ByTypeTheNodePassesShapeParametersGroupAndMask)
{
    Node* node = makeNode();
    PhysicsRigidBody::Parameters parameters(3.0f, 0.1f);
    PhysicsCollisionObject* body = node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                            PhysicsCollisionShape::box(Vector3::one()), &parameters, 4,
                                                            6);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->asRigidBody()->getMass(), 3.0f);
    EXPECT_FLOAT_EQ(body->asRigidBody()->getFriction(), 0.1f);
    // Bullet gives an object its broadphase handle when it enters the world, so these reads also
    // depend on the body having been added.
    EXPECT_EQ(body->getBulletObject()->getBroadphaseHandle()->m_collisionFilterGroup, 4);
    EXPECT_EQ(body->getBulletObject()->getBroadphaseHandle()->m_collisionFilterMask, 6);

    PhysicsCollisionObject* fixed =
        node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));
    // Without parameters the mass is 0, which Bullet treats as a static body.
    EXPECT_EQ(fixed->asRigidBody()->getMass(), 0.0f);
    EXPECT_EQ(worldObjects(), 1);

    // Filters are 16-bit in Bullet.
    PhysicsCollisionObject* ghost = node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                                             PhysicsCollisionShape::sphere(1.0f), nullptr, 0x10002, 8);
    ASSERT_TRUE(ghost);
    // 0x10002 is 65538; its low 16 bits are 2, and the bit above them is lost.
    EXPECT_EQ(ghost->getBulletObject()->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    EXPECT_EQ(ghost->getBulletObject()->getBroadphaseHandle()->m_collisionFilterMask, 8);

    // Characters, vehicles (their chassis) and wheels (which need no shape
    // and stay on their node even when they find no vehicle).
    log.clear();
    struct Case
    {
        PhysicsCollisionObject::Type type;
        // The count once the object has replaced the ghost. The ghost alone makes it 1, so 0 for
        // the wheel shows both that the ghost left and that the wheel did not enter.
        int worldObjects;
    } cases[] = {{PhysicsCollisionObject::CHARACTER, 1},
                 {PhysicsCollisionObject::VEHICLE, 1},
                 {PhysicsCollisionObject::VEHICLE_WHEEL, 0}};
    for (const Case& c : cases)
    {
        giveGhost(node);
        PhysicsCollisionObject* object = node->setCollisionObject(c.type, PhysicsCollisionShape::box(Vector3::one()));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getType(), c.type);
        EXPECT_EQ(node->getCollisionObject(), object);
        EXPECT_EQ(worldObjects(), c.worldObjects);
    }
    EXPECT_TRUE(log.errors().empty());

    log.clear();
    giveGhost(node);
    // NONE is a valid way to remove the object: the call returns null like a failure does, but
    // logs nothing.
    EXPECT_FALSE(node->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box()));
    EXPECT_FALSE(node->getCollisionObject());
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(worldObjects(), 0);
}

TEST_F(NodeCollisionObjectTest, TheActiveFlagTakesTheObjectOutOfTheWorld)
{
    Node* node = makeNode();
    PhysicsCollisionObject* ghost = giveGhost(node);
    node->setActive(false);
    EXPECT_FALSE(ghost->isEnabled());
    EXPECT_EQ(worldObjects(), 0);
    // Repeating the flag must change nothing: a single setActive(true) still has to bring the
    // ghost back.
    node->setActive(false);
    node->setActive(true);
    EXPECT_TRUE(ghost->isEnabled());
    EXPECT_EQ(worldObjects(), 1);

    // A node made inactive before its object exists still gets an enabled one.
    Node* idle = makeNode();
    idle->setActive(false);
    EXPECT_TRUE(giveGhost(idle)->isEnabled());
}

TEST_F(NodeCollisionObjectTest, SimulatedNodesLiveInWorldSpace)
{
    Node* parent = makeNode(Vector3(10, 0, 0));
    Node* body = makeNode(Vector3(1, 0, 0));
    Node* ghost = makeNode(Vector3(1, 0, 0));
    parent->addChild(body);
    parent->addChild(ghost);
    PhysicsRigidBody::Parameters parameters(1.0f);
    body->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(0.5f), &parameters);
    giveGhost(ghost);
    // The body starts where its node was in the world; from then on the
    // simulation writes world places into the node, so the parent does not
    // count a second time.
    physics->setGravity(Vector3::zero());
    // With no gravity the body stays where it is, so what changes in its node comes from the
    // write-back alone.
    step();
    // The local translation goes from 1 to 11, the world place 10 + 1. If the parent still
    // counted, the world translation checked next would be 21.
    expectVector(Vector3(11, 0, 0), body->getTranslation());
    expectVector(Vector3(11, 0, 0), body->getTranslationWorld());
    expectVector(Vector3(11, 0, 0), ghost->getTranslationWorld());

    // A static body's node keeps its place.
    Node* wall = makeNode(Vector3(0, 0, 3));
    // No parameters again, so the mass is 0 and the node becomes static; the setTranslation below
    // is then ignored.
    wall->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));
    EXPECT_TRUE(wall->isStatic());
    wall->setTranslation(5, 5, 5);
    expectVector(Vector3(0, 0, 3), wall->getTranslation());
}

TEST_F(NodeCollisionObjectTest, ClonesCarryNoCollisionObjectAndNodesDeleteTheirsWhenTheyGo)
{
    Node* node = makeNode();
    giveGhost(node);
    Node* copy = node->clone();
    EXPECT_FALSE(copy->getCollisionObject());
    copy->release();

    // Made with Node::create and not makeNode, so that the test holds the reference and decides
    // when the node is destroyed.
    Node* temporary = Node::create("temporary");
    temporary->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));
    // Ties the two objects together through a listener, so that deleting one leaves the other with
    // a partner that is gone.
    temporary->getCollisionObject()->addCollisionListener("onHit", node->getCollisionObject());
    EXPECT_EQ(worldObjects(), 2);
    temporary->release();
    EXPECT_EQ(worldObjects(), 1);
    // Nothing is checked afterwards: the step itself must get through with one side of the
    // listened pair deleted.
    step();
}

}
