/*
 * Attaches collision objects to a node that carries a terrain and checks that shape and height
 * queries agree with the terrain. The base fixture provides the terrain and the game; SetUp puts
 * the terrain on a node, and each test then gives that node a body, from text through attach or
 * from code. One test runs physics frames to let a ball land, while the others compare values
 * directly without stepping.
 */
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "scene/Terrain.h"

#include "LogCapture.h"
#include "PhysicsFixture.h"
#include "PropertiesText.h"
#include "TerrainFixture.h"

#include <string>

// Height-field collision objects of nodes that carry a terrain.

using gameplay::Node;
using gameplay::PhysicsCollisionObject;
using gameplay::PhysicsCollisionShape;
using gameplay::PhysicsControllerAccess;
using gameplay::PhysicsRigidBody;
using gameplay::Terrain;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

class TerrainPhysicsTest : public gameplay::test::FixtureTerrainTest
{
protected:
    void SetUp() override
    {
        // The base may skip or fail, for instance inside an assertion, but that only returns from
        // its own SetUp. Without the check below, this one would go on to use a terrain that may
        // not have been made.
        FixtureTerrainTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ground = nodeWith(terrain);
    }

    PhysicsCollisionObject* attach(Node* node, const std::string& keys)
    {
        // The keys are wrapped in a namespace because setCollisionObject takes the inner
        // collisionObject block and not the root around it.
        auto root = parseProperties("collisionObject\n{\n" + keys + "\n}\n");
        return node->setCollisionObject(root->getNextNamespace());
    }

    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            game->getPhysicsController()->update(1000.0f / 60.0f);
    }

    // Reads the scaling from the Bullet shape itself, since that is what collisions use.
    static Vector3 scalingOf(const PhysicsCollisionObject* object)
    {
        return gameplay::toVector3(
            PhysicsControllerAccess::bulletShape(object->getCollisionShape())->getLocalScaling());
    }

    Node* ground = nullptr;
};

}

// The level quarter of the fixture (x >= 32, z <= 32 on the grid) holds a ball still.
TEST_F(TerrainPhysicsTest, ABallFallingOnTheTerrainComesToRestOnItsSurface)
{
    ground->setTranslation(10.0f, 0.0f, 5.0f);
    ground->setScale(2.0f, 1.5f, 2.0f);
    // Captured before the object is attached, so a refusal can be explained in the assertion's
    // message.
    LogCapture log;
    PhysicsCollisionObject* field = attach(ground, "type = RIGID_BODY\nshape = HEIGHTFIELD\nmass = 0");
    ASSERT_NE(field, nullptr) << log.text();
    EXPECT_EQ(field->getCollisionShape()->getType(), PhysicsCollisionShape::SHAPE_HEIGHTFIELD);

    // The node's x and z scales are both 2, so one cell size serves both axes. Sixteen cells
    // towards +x and -z from the node lie well inside the level quarter, where the ball has no
    // slope to roll down.
    const float cell = terrain->getLocalScale().x * 2.0f;
    const float x = 10.0f + 16.0f * cell, z = 5.0f - 16.0f * cell;
    const float surface = terrain->getHeight(x, z);
    EXPECT_NEAR(surface, 96.0f / 255.0f * terrain->getLocalScale().y * 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(field->asRigidBody()->getHeight(x, z), surface);

    Node* ball = Node::create("ball");
    ball->setTranslation(x, surface + 5.0f, z);
    PhysicsRigidBody::Parameters parameters(1.0f);
    ball->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(0.5f), &parameters);
    // 240 frames are four seconds. The ball starts with its centre 5 above the surface and should
    // end at its radius, 0.5, above it.
    step(240);
    EXPECT_NEAR(ball->getTranslationY(), surface + 0.5f, 0.05f);
    EXPECT_NEAR(ball->getTranslationX(), x, 0.05f);
    EXPECT_NEAR(ball->getTranslationZ(), z, 0.05f);
    // Drops the reference that Node::create gave the test.
    ball->release();
}

// The shape is scaled by the node's world scale and the terrain's own cell size and height.
TEST_F(TerrainPhysicsTest, TheShapeTakesTheTerrainsScaleOnTopOfTheNodes)
{
    // Three different factors, so that swapped axes would show.
    ground->setScale(2.0f, 3.0f, 4.0f);
    // Kinematic, so the node may still move (a static node keeps its matrices).
    PhysicsRigidBody::Parameters moving(0.0f, 0.5f, 0.0f, 0.0f, 0.0f, true);
    PhysicsCollisionObject* field =
        ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(), &moving);
    ASSERT_NE(field, nullptr);
    const Vector3& local = terrain->getLocalScale();
    EXPECT_EQ(scalingOf(field), Vector3(2.0f * local.x, 3.0f * local.y, 4.0f * local.z));

    // The new scale has to reach the shape straight away: no physics frame runs before it is read.
    ground->setScale(1.0f, 0.5f, 1.0f);
    EXPECT_EQ(scalingOf(field), Vector3(local.x, 0.5f * local.y, local.z));
}

// The node carries a box and not a height field, yet getHeight must answer with the terrain's
// surface, including the node's lift of 2.
TEST_F(TerrainPhysicsTest, AnyBodyOnATerrainNodeAnswersHeightsThroughTheTerrain)
{
    ground->setTranslation(0.0f, 2.0f, 0.0f);
    PhysicsRigidBody::Parameters still(0.0f);
    PhysicsCollisionObject* box = ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                             PhysicsCollisionShape::box(Vector3::one()), &still);
    ASSERT_NE(box, nullptr);
    // Begins after the body is set, so the final check covers the height queries alone and expects
    // them to log nothing.
    LogCapture log;
    for (float x : {-40.0f, -10.0f, 0.0f, 25.0f})
        EXPECT_FLOAT_EQ(box->asRigidBody()->getHeight(x, 7.0f), terrain->getHeight(x, 7.0f)) << x;
    EXPECT_EQ(log.text(), "");
}
