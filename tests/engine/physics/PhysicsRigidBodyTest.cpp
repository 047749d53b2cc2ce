#include "physics/PhysicsRigidBody.h"

#include "scene/HeightField.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

using gameplay::test::bulletBody;

class PhysicsRigidBodyTest : public gameplay::test::PhysicsFixture
{
protected:
    PhysicsRigidBody* body(Node* node, const std::string& keys)
    {
        PhysicsCollisionObject* object = attach(node, "type = RIGID_BODY\n" + keys);
        return object ? object->asRigidBody() : nullptr;
    }

    /** A height field columns x rows whose height is its column index. */
    static HeightField* ramp(unsigned int columns, unsigned int rows)
    {
        HeightField* field = HeightField::create(columns, rows);
        for (unsigned int j = 0; j < rows; ++j)
            for (unsigned int i = 0; i < columns; ++i)
                field->getArray()[j * columns + i] = static_cast<float>(i);
        return field;
    }

    /** A static height-field body, or a kinematic one that follows its node. */
    PhysicsRigidBody* heightfieldBody(Node* node, HeightField* field, bool kinematic = false)
    {
        PhysicsRigidBody::Parameters parameters;
        parameters.kinematic = kinematic;
        PhysicsCollisionObject* object = node->setCollisionObject(
            PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(field), &parameters);
        field->release();
        return object ? object->asRigidBody() : nullptr;
    }

    LogCapture log;
};

TEST_F(PhysicsRigidBodyTest, PropertiesSetEveryParameter)
{
    PhysicsRigidBody* b = body(makeNode(), "shape = BOX\nextents = 1, 1, 1\n"
                                           "mass = 3\nmass = 2\nfriction = 0.25\nrestitution = 0.75\n"
                                           "linearDamping = 0.1\nangularDamping = 0.2\nkinematic = true\n"
                                           "anisotropicFriction = 1, 1, 0.5\ngravity = 0, 0, -2\n"
                                           "angularFactor = 0, 1, 0\nlinearFactor = 1, 0, 1\nunknown = 7");
    ASSERT_TRUE(b);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(b->getMass(), 2.0f);  // the last of a repeated key
    EXPECT_FLOAT_EQ(b->getFriction(), 0.25f);
    EXPECT_FLOAT_EQ(b->getRestitution(), 0.75f);
    EXPECT_FLOAT_EQ(b->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(b->getAngularDamping(), 0.2f);
    EXPECT_TRUE(b->isKinematic());
    expectVector(Vector3(1, 1, 0.5f), b->getAnisotropicFriction());
    EXPECT_TRUE(bulletBody(b)->hasAnisotropicFriction());
    expectVector(Vector3(0, 0, -2), b->getGravity());
    expectVector(Vector3(0, 1, 0), b->getAngularFactor());
    expectVector(Vector3(1, 0, 1), b->getLinearFactor());
    // Group 1, mask -1.
    EXPECT_EQ(b->getBulletObject()->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    EXPECT_EQ(b->getBulletObject()->getBroadphaseHandle()->m_collisionFilterMask, -1);

    PhysicsRigidBody* plain = body(makeNode(), "shape = SPHERE\nradius = 1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getMass(), 0.0f);
    EXPECT_TRUE(plain->isStatic());
    EXPECT_FLOAT_EQ(plain->getFriction(), 0.5f);
    EXPECT_FALSE(plain->isKinematic());
    EXPECT_FALSE(bulletBody(plain)->hasAnisotropicFriction());
    expectVector(Vector3(0, 0, 0), toVector3(bulletBody(plain)->getLocalInertia()));

    PhysicsRigidBody* heavy = body(makeNode(), "shape = BOX\nextents = 1, 2, 3\nmass = 1");
    btVector3 inertia;
    btBoxShape(btVector3(0.5f, 1.0f, 1.5f)).calculateLocalInertia(1.0f, inertia);
    expectVector(toVector3(inertia), toVector3(bulletBody(heavy)->getLocalInertia()));
}

TEST_F(PhysicsRigidBodyTest, CreateReportsWhatIsWrongWithTheNamespace)
{
    Node* node = makeNode();
    auto check = [&](const std::string& text, const char* typeName, const std::vector<std::string>& errors) {
        SCOPED_TRACE(text);
        log.clear();
        auto root = parseProperties(text);
        EXPECT_FALSE(PhysicsRigidBody::create(node, root->getNextNamespace(), typeName));
        EXPECT_EQ(log.errors(), errors);
    };
    check("physics\n{\n    type = RIGID_BODY\n}\n", "RIGID_BODY",
          {"create -- Failed to load rigid body from properties object: must be non-null object and have namespace "
           "equal to 'collisionObject'."});
    check("collisionObject\n{\n    shape = BOX\n}\n", "RIGID_BODY",
          {"create -- Failed to load physics rigid body from properties object; required attribute 'type' is "
           "missing."});
    check("collisionObject\n{\n    type = GHOST_OBJECT\n    shape = BOX\n}\n", "RIGID_BODY",
          {"create -- Failed to load physics rigid body from properties object; attribute 'type' must be equal to "
           "'RIGID_BODY'."});
    check("collisionObject\n{\n    type = VEHICLE\n}\n", "VEHICLE",
          {"create -- Missing 'shape' specifier for collision shape definition.",
           "create -- Failed to create collision shape during rigid body creation."});
    EXPECT_FALSE(PhysicsRigidBody::create(node, nullptr));
}

TEST_F(PhysicsRigidBodyTest, ADynamicBodyFallsAndItsNodeFollowsUntilItRestsOnAStaticBox)
{
    Node* ground = boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(10, 1, 10));
    Node* crate = makeNode(Vector3(0, 3, 0));
    PhysicsRigidBody::Parameters parameters(1.0f);
    crate->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
                              &parameters);
    step(10);
    EXPECT_LT(crate->getTranslationY(), 3.0f);
    EXPECT_GT(crate->getTranslationY(), 0.5f);
    step(170);
    EXPECT_NEAR(crate->getTranslationY(), 0.5f, 0.05f);
    EXPECT_NEAR(crate->getTranslationX(), 0.0f, 1e-3f);
    EXPECT_LT(crate->getCollisionObject()->asRigidBody()->getLinearVelocity().length(), 0.05f);
    expectVector(Vector3(0, -0.5f, 0), ground->getTranslation());
}

TEST_F(PhysicsRigidBodyTest, ADynamicBodyComesToRestOnAHeightField)
{
    HeightField* flat = HeightField::create(5, 5);  // all 0
    Node* ground = makeNode(Vector3(0, 2, 0));
    ground->setScale(10.0f, 1.0f, 10.0f);
    ASSERT_TRUE(heightfieldBody(ground, flat));
    Node* ball = makeNode(Vector3(3, 6, -4));
    PhysicsRigidBody::Parameters parameters(1.0f);
    ball->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(0.5f), &parameters);
    step(240);
    // Height 0 of the field lies at the node's origin.
    EXPECT_NEAR(ball->getTranslationY(), 2.5f, 0.05f);
    EXPECT_NEAR(ball->getTranslationX(), 3.0f, 0.05f);
}

TEST_F(PhysicsRigidBodyTest, TheWorldAdvancesInFixedStepsOfASixtiethAtMostTenAFrame)
{
    Node* node = makeNode(Vector3(0, 100, 0));
    PhysicsRigidBody::Parameters parameters(1.0f);
    PhysicsRigidBody* b = node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                   PhysicsCollisionShape::sphere(0.5f), &parameters)
                              ->asRigidBody();
    // Free fall: each step of 1/60 s adds 9.8 / 60 to the speed.
    struct Frame
    {
        float elapsed;
        int steps;
    } frames[] = {
        {185.0f, 10},   // eleven steps due, ten taken: the time beyond them is dropped
        {10.0f, 10},    // less than a step waits
        {10.0f, 11},    // with the 10 ms carried over, one step; 3.3 ms carry on
        {0.0f, 11},
        {13.4f, 12},
        {std::numeric_limits<float>::quiet_NaN(), 12},  // frames of no finite length from 0 are ignored
        {std::numeric_limits<float>::infinity(), 12},
        {-std::numeric_limits<float>::infinity(), 12},
        {-1000.0f, 12},
        {1000.0f / 60.0f, 13},
        // Bullet would count the steps of these in an int, which overflows.
        {1e12f, 23},
        {4e10f, 33},
        {1000.0f / 60.0f, 34},
    };
    float height = 100.0f;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.elapsed);
        physics->update(frame.elapsed);
        EXPECT_NEAR(b->getLinearVelocity().y, -9.8f * frame.steps / 60.0f, 1e-3f);
        EXPECT_LE(node->getTranslationY(), height);
        height = node->getTranslationY();
    }
    // 34 steps of free fall, each moving by the speed before it, and nothing
    // thrown by the frames refused: 9.8 / 3600 * (0 + 1 + ... + 33).
    EXPECT_NEAR(height, 100.0f - 9.8f / 3600.0f * 561.0f, 0.01f);
}

TEST_F(PhysicsRigidBodyTest, KinematicBodiesFollowTheirNode)
{
    for (float mass : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mass);
        Node* node = makeNode(Vector3(1, 1, 1));
        PhysicsRigidBody::Parameters parameters(mass);
        parameters.kinematic = true;
        PhysicsCollisionObject* object =
            node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &parameters);
        ASSERT_TRUE(object);
        node->setTranslation(4, 5, 6);
        expectVector(Vector3(4, 5, 6), node->getTranslation());
        step();
        expectVector(Vector3(4, 5, 6), bulletOrigin(object));
        expectVector(Vector3(4, 5, 6), node->getTranslation());
    }

    // Switched off, the simulation moves the body, and its node follows it.
    Node* node = makeNode(Vector3(0, 10, 0));
    PhysicsRigidBody::Parameters parameters(1.0f);
    parameters.kinematic = true;
    PhysicsRigidBody* b =
        node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &parameters)
            ->asRigidBody();
    b->setKinematic(false);
    EXPECT_TRUE(b->isDynamic());
    b->setLinearVelocity(6, 0, 0);
    step(10);
    EXPECT_NEAR(node->getTranslationX(), 1.0f, 0.15f);  // Bullet hands out interpolated places
}

TEST_F(PhysicsRigidBodyTest, OwnGravitySurvivesDisablingAndEnabling)
{
    Node* node = makeNode(Vector3(0, 10, 0));
    PhysicsRigidBody* b = body(node, "shape = SPHERE\nradius = 1\nmass = 1\ngravity = 0, 0, 0");
    ASSERT_TRUE(b);
    step(30);
    EXPECT_FLOAT_EQ(node->getTranslationY(), 10.0f);
    node->setActive(false);
    node->setActive(true);
    b->setEnabled(false);
    b->setEnabled(true);
    physics->setGravity(Vector3(0, -20, 0));
    step(30);
    EXPECT_FLOAT_EQ(node->getTranslationY(), 10.0f);
    expectVector(Vector3::zero(), b->getGravity());
}

TEST_F(PhysicsRigidBodyTest, ForcesBelowTheThresholdNeitherApplyNorWake)
{
    physics->setGravity(Vector3::zero());
    Node* node = makeNode();
    PhysicsRigidBody* b = body(node, "shape = SPHERE\nradius = 1\nmass = 2");
    btRigidBody* bullet = bulletBody(b);
    const Vector3 tiny(0.0005f, 0.0f, 0.0f);  // squared length 2.5e-7
    const Vector3 small(0.01f, 0.0f, 0.0f);
    struct Case
    {
        const char* name;
        std::function<void(const Vector3&)> apply;
    } cases[] = {
        {"force", [b](const Vector3& v) { b->applyForce(v); }},
        {"force at a point", [b](const Vector3& v) { Vector3 at(0, 1, 0); b->applyForce(v, &at); }},
        {"impulse", [b](const Vector3& v) { b->applyImpulse(v); }},
        {"impulse at a point", [b](const Vector3& v) { Vector3 at(0, 1, 0); b->applyImpulse(v, &at); }},
        {"torque", [b](const Vector3& v) { b->applyTorque(v); }},
        {"torque impulse", [b](const Vector3& v) { b->applyTorqueImpulse(v); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bullet->clearForces();
        bullet->setLinearVelocity(btVector3(0, 0, 0));
        bullet->setAngularVelocity(btVector3(0, 0, 0));
        bullet->setActivationState(ISLAND_SLEEPING);
        c.apply(tiny);
        EXPECT_EQ(bullet->getActivationState(), ISLAND_SLEEPING);
        EXPECT_TRUE(bullet->getTotalForce().isZero() && bullet->getTotalTorque().isZero());
        EXPECT_TRUE(bullet->getLinearVelocity().isZero() && bullet->getAngularVelocity().isZero());
        c.apply(small);
        EXPECT_EQ(bullet->getActivationState(), ACTIVE_TAG);
        EXPECT_FALSE(bullet->getTotalForce().isZero() && bullet->getTotalTorque().isZero() &&
                     bullet->getLinearVelocity().isZero() && bullet->getAngularVelocity().isZero());
    }
    bullet->setLinearVelocity(btVector3(0, 0, 0));
    b->applyImpulse(Vector3(4, 0, 0));
    expectVector(Vector3(2, 0, 0), b->getLinearVelocity());

    // Velocity setters leave a sleeping body asleep.
    bullet->setActivationState(ISLAND_SLEEPING);
    b->setLinearVelocity(1, 2, 3);
    EXPECT_EQ(bullet->getActivationState(), ISLAND_SLEEPING);
    expectVector(Vector3(1, 2, 3), b->getLinearVelocity());
    b->setAnisotropicFriction(1, 1, 1);
    EXPECT_FALSE(bullet->hasAnisotropicFriction());
}

TEST_F(PhysicsRigidBodyTest, HeightQueriesFollowTheNodesTranslationRotationAndScale)
{
    // Nine columns whose height is the column index; column 4 is under the node origin.
    Node* node = makeNode(Vector3(10, 0, 5));
    node->setScale(2.0f, 3.0f, 2.0f);
    PhysicsRigidBody* field = heightfieldBody(node, ramp(9, 9));
    ASSERT_TRUE(field);
    struct Case
    {
        float x;
        float z;
        float expected;
    } cases[] = {
        {10.0f, 5.0f, 4.0f * 3.0f},       // the node origin: column 4
        {11.0f, 5.0f, 4.5f * 3.0f},       // half a (scaled) cell along x
        {14.0f, 9.0f, 6.0f * 3.0f},       // two cells along x, z does not matter
        {0.0f, 5.0f, 0.0f},               // beyond the edge: clamped to column 0
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(field->getHeight(c.x, c.z), c.expected) << c.x << ", " << c.z;

    // Turned a quarter about Y, the field's x axis points along world -z. A
    // kinematic field follows its node as it turns.
    Node* turning = makeNode(Vector3(10, 0, 5));
    turning->setScale(2.0f, 3.0f, 2.0f);
    PhysicsRigidBody* turned = heightfieldBody(turning, ramp(9, 9), true);
    ASSERT_TRUE(turned);
    turning->setRotation(Vector3::unitY(), static_cast<float>(M_PI / 2));
    EXPECT_NEAR(turned->getHeight(10.0f, 5.0f - 2.0f), 5.0f * 3.0f, 1e-4f);
    EXPECT_NEAR(turned->getHeight(10.0f, 5.0f + 2.0f), 3.0f * 3.0f, 1e-4f);

    // Mirrored, the field hangs below its node and its columns run the other way.
    Node* mirroring = makeNode(Vector3(10, 0, 5));
    mirroring->setScale(-2.0f, -3.0f, 2.0f);
    PhysicsRigidBody* mirrored = heightfieldBody(mirroring, ramp(9, 9));
    ASSERT_TRUE(mirrored);
    EXPECT_NEAR(mirrored->getHeight(11.0f, 5.0f), -3.5f * 3.0f, 1e-4f);
    EXPECT_NEAR(mirrored->getHeight(6.0f, 5.0f), -6.0f * 3.0f, 1e-4f);

    // Any other shape has no height.
    PhysicsRigidBody* box = body(makeNode(), "shape = BOX");
    log.clear();
    EXPECT_EQ(box->getHeight(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"getHeight -- Attempting to get the height of a non-heightfield rigid body."});
    EXPECT_FALSE(field->supportsConstraints());
    EXPECT_TRUE(box->supportsConstraints());
}

TEST_F(PhysicsRigidBodyTest, MovingAHeightFieldBodysNodeRescalesItsShapeAndOffset)
{
    // Kinematic: a static body's node does not move at all.
    Node* node = makeNode(Vector3(1, 0, 0));
    PhysicsRigidBody* field = heightfieldBody(node, ramp(5, 3), true);  // heights 0 to 4
    ASSERT_TRUE(field);
    // Bullet centres the field between its extremes; height 0 sits at the origin.
    expectVector(Vector3(1, 2, 0), bulletOrigin(field));

    node->setScale(2.0f);
    expectVector(Vector3(2, 2, 2), toVector3(field->getBulletObject()->getCollisionShape()->getLocalScaling()));
    // The new offset counts from the next time Bullet reads the node.
    step();
    expectVector(Vector3(1, 4, 0), bulletOrigin(field));
}

}

// A dynamic body places its node in world space and a static one never moves it; the node of a kinematic body,
// like one without a body, counts its parent. A change of body or kind leaves no matrix computed the old way.
TEST_F(PhysicsRigidBodyTest, ANodesWorldMatrixFollowsTheKindOfItsBody)
{
    enum Change
    {
        MAKE_KINEMATIC,
        MAKE_DYNAMIC,
        TAKE_AWAY,
        REPLACE_BY_KINEMATIC,
        REPLACE_BY_STATIC
    };
    struct Row
    {
        const char* what;
        float mass;
        bool kinematic;
        bool steppedFirst;
        Change change;
        // The world x of the node, and of the body after a step: the parent sits at x = 5, the node at x = 1.
        float world;
        float stepped;
    } rows[] = {
        {"a dynamic body made kinematic", 1.0f, false, true, MAKE_KINEMATIC, 11.0f, 11.0f},
        {"a kinematic body made dynamic", 1.0f, true, false, MAKE_DYNAMIC, 1.0f, 6.0f},
        {"a dynamic body taken away", 1.0f, false, true, TAKE_AWAY, 11.0f, 11.0f},
        {"a dynamic body replaced by a kinematic one", 1.0f, false, true, REPLACE_BY_KINEMATIC, 11.0f, 11.0f},
        // A static node's matrices are kept as they were when it got its body.
        {"a dynamic body replaced by a static one", 1.0f, false, true, REPLACE_BY_STATIC, 11.0f, 11.0f},
    };
    auto worldX = [](const Node* node) { return node->getWorldMatrix().m[12]; };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Node* node = child(makeNode(Vector3(5, 0, 0), "parent"), Vector3(1, 0, 0));
        PhysicsRigidBody::Parameters parameters(row.mass);
        parameters.kinematic = row.kinematic;
        PhysicsCollisionObject* object =
            node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &parameters);
        ASSERT_TRUE(object);
        if (row.steppedFirst)
            step();  // a dynamic body's node now holds its place in the world
        worldX(node);  // as the frame's drawing asks for it

        switch (row.change)
        {
        case MAKE_KINEMATIC:
        case MAKE_DYNAMIC:
            object->asRigidBody()->setKinematic(row.change == MAKE_KINEMATIC);
            break;
        case TAKE_AWAY:
            node->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
            break;
        case REPLACE_BY_KINEMATIC:
        case REPLACE_BY_STATIC:
            parameters.kinematic = row.change == REPLACE_BY_KINEMATIC;
            parameters.mass = row.change == REPLACE_BY_KINEMATIC ? 1.0f : 0.0f;
            node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &parameters);
            break;
        }
        EXPECT_NEAR(worldX(node), row.world, 1e-4f);
        step();
        EXPECT_NEAR(worldX(node), row.stepped, 1e-4f);
        if (PhysicsCollisionObject* now = node->getCollisionObject())
        {
            EXPECT_NEAR(bulletOrigin(now).x, row.stepped, 1e-4f);
        }
    }
}
