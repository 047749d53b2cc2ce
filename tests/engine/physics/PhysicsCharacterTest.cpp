/*
 * Runs physics characters through a simulated world and checks where they end up, how fast they
 * say they move and which errors they log. The fixture lays a floor and offers two ways to make a
 * character, in code or from property text, which start with different slope limits. A typical
 * test places a character, sets a velocity, steps the world at 60 steps per second and compares
 * the feet with a position worked out by hand. Where a test runs several rows in one world, it
 * sets them apart or removes the old character so that they cannot meet.
 */
#include "physics/PhysicsCharacter.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"
#include "scene/HeightField.h"
#include "scene/Model.h"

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

// The take-off speed for a jump 1 high under a gravity of 9.8: sqrt(2 * 9.8 * 1), about 4.43.
const float JUMP_SPEED = std::sqrt(19.6f);

/** A level floor whose top is at y = 0, and characters that are capsules 2 high standing on it. */
class PhysicsCharacterTest : public gameplay::test::PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the floor is added to the world it prepares.
        PhysicsFixture::SetUp();
        boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(100, 1, 100));
    }

    /** A capsule character whose feet are at place, made in code (mass 1, slopes up to 45 degrees). */
    PhysicsCharacter* character(const Vector3& place, float mass = 1.0f)
    {
        // The node sits at the middle of the capsule, which is 1 above the feet because the
        // capsule is 2 high.
        Node* node = makeNode(place + Vector3(0, 1, 0), "character");
        PhysicsRigidBody::Parameters parameters(mass);
        return node->setCollisionObject(PhysicsCollisionObject::CHARACTER, PhysicsCollisionShape::capsule(0.5f, 2.0f),
                                        &parameters)
            ->asCharacter();
    }

    /** The same from a file with more keys. */
    PhysicsCharacter* characterFromFile(const Vector3& place, const std::string& keys = "")
    {
        // Same place and size as the capsule made in code, so tests can compare the two kinds
        // directly.
        Node* node = makeNode(place + Vector3(0, 1, 0), "character");
        PhysicsCollisionObject* object =
            attach(node, "type = CHARACTER\nshape = CAPSULE\nradius = 0.5\nheight = 2\n" + keys);
        // A refused definition gives null here, so a test that passes doubtful keys has to check
        // the result.
        return object ? object->asCharacter() : nullptr;
    }

    // Subtracts half the capsule's height from the node's own translation. This is right only for
    // capsules 2 high on nodes without a transformed parent; other tests work out the position
    // themselves.
    static Vector3 feet(const PhysicsCharacter* character)
    {
        return character->getNode()->getTranslation() - Vector3(0, 1, 0);
    }

    /** Steps for seconds of simulated time. */
    void run(float seconds) { step(static_cast<int>(std::lround(seconds * 60.0f))); }

    // A member, so it exists before SetUp runs and also catches errors logged while the floor is
    // made.
    LogCapture log;
};

TEST_F(PhysicsCharacterTest, ACharacterIsAKinematicGhostThatCollidesWithEverything)
{
    PhysicsCharacter* walker = character(Vector3::zero());
    ASSERT_TRUE(walker);
    EXPECT_EQ(walker->getType(), PhysicsCollisionObject::CHARACTER);
    // The character does not pass itself off as a ghost object, although a ghost is what Bullet
    // holds for it.
    EXPECT_FALSE(walker->asGhostObject());
    EXPECT_TRUE(walker->isKinematic());
    EXPECT_FALSE(walker->isStatic());
    const btCollisionObject* ghost = walker->getBulletObject();
    EXPECT_TRUE(ghost->getCollisionFlags() & btCollisionObject::CF_CHARACTER_OBJECT);
    // With this flag Bullet's solver does not push the object out of contacts; the character's own
    // movement has to do that.
    EXPECT_TRUE(ghost->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The limits of a character made in code without any settings.
    EXPECT_EQ(walker->getMaxStepHeight(), 0.1f);
    EXPECT_EQ(walker->getMaxSlopeAngle(), 45.0f);
    EXPECT_TRUE(walker->isPhysicsEnabled());

    // The node asks for group 4 and mask 6; a character collides with everything all the same.
    Node* node = makeNode();
    PhysicsCollisionObject* other = node->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                             PhysicsCollisionShape::sphere(1.0f), nullptr, 4, 6);
    ASSERT_TRUE(other);
    // Group 1 is Bullet's default group and mask -1 has all bits set, so the 4 and 6 asked for
    // have no effect.
    EXPECT_EQ(other->getBulletObject()->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    EXPECT_EQ(other->getBulletObject()->getBroadphaseHandle()->m_collisionFilterMask, -1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsCharacterTest, ANodeGivesTheCharacterTheParametersMassOrOne)
{
    // Pushes carry the character's mass: one of 1 cannot move a box that
    // friction holds, one of 80 can.
    struct Case
    {
        bool withParameters;
        bool moves;
    } cases[] = {{false, false}, {true, true}};
    float z = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.withParameters);
        PhysicsRigidBody::Parameters mass80(80.0f);
        // The box weighs 10, more than the character without parameters and less than the one of
        // 80.
        PhysicsRigidBody::Parameters boxParameters(10.0f, 0.2f);
        Node* box = makeNode(Vector3(2, 0.5f, z));
        box->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()), &boxParameters);
        Node* node = makeNode(Vector3(0, 1, z), "character");
        PhysicsCharacter* pusher = node->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                            PhysicsCollisionShape::capsule(0.5f, 2.0f),
                                                            c.withParameters ? &mass80 : nullptr)
                                       ->asCharacter();
        ASSERT_TRUE(pusher);
        // The capsule's front is at x = 0.5 and the box's face at 1.5, so at speed 3 they meet
        // after a third of a second. That leaves two thirds of a second of pushing to get the box
        // from 2 past 2.5.
        pusher->setVelocity(3, 0, 0);
        run(1.0f);
        // The character stays in the world while the next row runs, so it must not walk on.
        pusher->setVelocity(0, 0, 0);
        EXPECT_EQ(box->getTranslationX() > 2.5f, c.moves) << box->getTranslationX();
        // The next pair gets its own lane, 10 further along z.
        z += 10.0f;
    }
}

TEST_F(PhysicsCharacterTest, CreateReadsItsKeysAndRefusesShapesItCannotSweep)
{
    // Of two equal keys the last one counts, so the step height is 0.25. The key extents means
    // nothing to a capsule and must be passed over without an error.
    PhysicsCharacter* walker = characterFromFile(Vector3::zero(), "mass = 3\nmaxStepHeight = 0.3\nmaxStepHeight = 0.25\n"
                                                                  "maxSlopeAngle = 30\nextents = 9, 9, 9");
    ASSERT_TRUE(walker);
    EXPECT_EQ(walker->getMaxStepHeight(), 0.25f);
    EXPECT_EQ(walker->getMaxSlopeAngle(), 30.0f);
    // Without the key a file's character stands only on level ground.
    EXPECT_EQ(characterFromFile(Vector3(5, 0, 0))->getMaxSlopeAngle(), 0.0f);
    EXPECT_TRUE(log.errors().empty());

    Node* node = makeNode();
    // The node gets a model with a mesh so that the row with shape MESH is refused for the kind of
    // shape, not because there is no mesh to build it from.
    const VertexFormat::Element position(VertexFormat::POSITION, 3);
    Model* model = Model::create(Mesh::createMesh(VertexFormat(&position, 1), 3));
    // The model holds the mesh by now, so the test gives up its own reference; the model is
    // released the same way once the node has it.
    model->getMesh()->release();
    node->setModel(model);
    model->release();
    struct Case
    {
        std::string text;
        std::vector<std::string> errors;
    } cases[] = {
        {"physics\n{\n    type = CHARACTER\n}\n",
         {"create -- Failed to load physics character from properties object: must be non-null object and have "
          "namespace equal to 'collisionObject'."}},
        {"collisionObject\n{\n    shape = CAPSULE\n}\n",
         {"create -- Failed to load physics character from properties object; required attribute 'type' is "
          "missing."}},
        {"collisionObject\n{\n    type = GHOST_OBJECT\n    shape = CAPSULE\n}\n",
         {"create -- Failed to load physics character from properties object; attribute 'type' must be equal to "
          "'CHARACTER'."}},
        {"collisionObject\n{\n    type = CHARACTER\n}\n",
         {"create -- Missing 'shape' specifier for collision shape definition.",
          "create -- Failed to create collision shape during physics character creation."}},
        {"collisionObject\n{\n    type = CHARACTER\n    shape = MESH\n}\n",
         {"create -- Failed to load physics character 'node' from properties object; its shape must be a box, "
          "sphere or capsule."}},
    };
    // Each row must fail with exactly these messages in this order. A missing shape yields two,
    // first from reading the shape and then from creating the character.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The whole list is compared, so messages of the row before have to go.
        log.clear();
        // The parsed root is kept in a variable because the namespace passed to create belongs to
        // it.
        auto root = parseProperties(c.text);
        EXPECT_FALSE(PhysicsCharacter::create(node, root->getNextNamespace()));
        EXPECT_EQ(log.errors(), c.errors);
    }
}

TEST_F(PhysicsCharacterTest, StandingStillStaysStill)
{
    PhysicsCharacter* walker = character(Vector3(2, 0, 3));
    run(2.0f);
    expectVector(Vector3(2, 0, 3), feet(walker), 1e-3f);
    // The tolerance is zero: gravity must not leave even a small downward speed on a character
    // that stands.
    expectVector(Vector3::zero(), walker->getCurrentVelocity(), 0.0f);
}

TEST_F(PhysicsCharacterTest, TheSpeedIsTheLargestContributionAndTheDirectionTheirSum)
{
    PhysicsCharacter* walker = character(Vector3::zero());
    walker->setVelocity(3, 0, 0);
    walker->setForwardVelocity(1.0f);
    step();
    const Vector3 velocity = walker->getCurrentVelocity();
    // The sum (3, 0, 1) has length sqrt(10), about 3.16, and is scaled to the largest
    // contribution, 3. The result is about (2.85, 0, 0.95), so walking diagonally is not faster
    // than walking straight.
    expectVector(Vector3(3, 0, 1) * (3.0f / std::sqrt(10.0f)), velocity);

    // Forward is the node's +Z; right its +X, turning with the node.
    walker->setVelocity(0, 0, 0);
    walker->setForwardVelocity(0.0f);
    walker->setRightVelocity(2.0f);
    walker->setRotation(Vector3(0, 1, 0), 3.14159265f * 0.5f);
    step();
    // A quarter turn about Y takes the node's +X to the world's -Z, so 2 to the right becomes (0,
    // 0, -2).
    expectVector(Vector3(0, 0, -2), walker->getCurrentVelocity(), 1e-4f);
}

TEST_F(PhysicsCharacterTest, ALevelOnlyCharacterSlidesDownASlopeThatAFortyFiveDegreeOneStandsOn)
{
    // A ramp of 10 degrees whose surface passes through the origin.
    Node* ramp = makeNode();
    ramp->setRotation(Vector3(0, 0, 1), 10.0f * 0.017453292f);
    // The offset of -0.5 puts the top face of the box, which is 1 thick, on the node's origin, so
    // the ramp turns about a point of its surface.
    ramp->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                             PhysicsCollisionShape::box(Vector3(20, 1, 20), Vector3(0, -0.5f, 0)));
    // The height of the ramp at x = 2, about 0.35.
    const float surface = std::tan(10.0f * 0.017453292f) * 2.0f;

    // Both start 0.1 above the ramp, so neither begins inside it, and 8 apart along z. With no key
    // the slope limit is 0 degrees, less than the ramp's 10.
    PhysicsCharacter* slider = characterFromFile(Vector3(2, surface + 0.1f, -4));
    PhysicsCharacter* stander = characterFromFile(Vector3(2, surface + 0.1f, 4), "maxSlopeAngle = 45");
    run(2.0f);
    EXPECT_LT(feet(slider).x, 1.0f);
    // Height must be lost along with x, which shows that the slider follows the ramp down.
    EXPECT_LT(feet(slider).y, surface - 0.1f);
    EXPECT_NEAR(feet(stander).x, 2.0f, 0.05f);
    EXPECT_NEAR(feet(stander).y, surface, 0.1f);
    // Exactly zero: standing on a slope within the limit must not build up falling speed.
    EXPECT_EQ(stander->getCurrentVelocity().y, 0.0f);
}

TEST_F(PhysicsCharacterTest, APushedDynamicBoxMovesAndAStaticWallIsSlidAlong)
{
    PhysicsRigidBody::Parameters light(10.0f, 0.2f);
    Node* box = makeNode(Vector3(2, 0.5f, 0));
    box->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()), &light);
    // At a mass of 80 the character is heavy enough to move the box of 10.
    PhysicsCharacter* pusher = character(Vector3::zero(), 80.0f);
    pusher->setVelocity(3, 0, 0);
    run(1.0f);
    EXPECT_GT(box->getTranslationX(), 2.5f);
    // The character follows behind the box, never in it.
    EXPECT_LT(feet(pusher).x, box->getTranslationX() - 0.9f);

    // A wall along x at z = 12 (its face at 11.5).
    boxNode(Vector3(0, 1, 12), PhysicsCollisionObject::RIGID_BODY, Vector3(40, 2, 1));
    PhysicsCharacter* walker = character(Vector3(-10, 0, 10));
    walker->setVelocity(2, 0, 2);
    // At 2 per second the walker needs half a second for the 1 unit to the wall and slides for the
    // rest.
    run(2.0f);
    // The wall's face at 11.5 less the capsule's radius of 0.5 gives 11 as the furthest z; with no
    // wall it would be 14.
    EXPECT_LT(feet(walker).z, 11.0f + 0.01f);
    EXPECT_GT(feet(walker).z, 10.9f);
    // The speed along the wall has to survive the contact: being stopped dead would leave x near
    // -9.
    EXPECT_GT(feet(walker).x, -10.0f + 2.0f);
}

TEST_F(PhysicsCharacterTest, CapsulesSpheresAndBoxesClimbAStepUpToTheirStepHeight)
{
    // The half sizes let the test place each shape on the floor and work out where it should stop.
    struct Shape
    {
        const char* name;
        PhysicsCollisionShape::Definition shape;
        float halfHeight;
        float halfWidth;
    } shapes[] = {
        {"capsule", PhysicsCollisionShape::capsule(0.5f, 2.0f), 1.0f, 0.5f},
        {"sphere", PhysicsCollisionShape::sphere(0.5f), 0.5f, 0.5f},
        {"box", PhysicsCollisionShape::box(Vector3(1, 2, 1)), 1.0f, 0.5f},
    };
    struct Case
    {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.5f, true}, {0.1f, false}};
    // Six runs, three shapes by two step heights, use lanes from z = -25 to 25. The steps are 4
    // wide and the lanes 10 apart, so no run touches another's step.
    float z = -25.0f;
    for (const Shape& shape : shapes)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(shape.name) + " with step height " + std::to_string(c.stepHeight));
            // A step 0.3 high whose riser faces the character at x = 2.
            boxNode(Vector3(7, 0.15f, z), PhysicsCollisionObject::RIGID_BODY, Vector3(10, 0.3f, 4));
            Node* node = makeNode(Vector3(0, shape.halfHeight, z), "character");
            PhysicsRigidBody::Parameters parameters(1.0f);
            PhysicsCharacter* walker =
                node->setCollisionObject(PhysicsCollisionObject::CHARACTER, shape.shape, &parameters)->asCharacter();
            ASSERT_TRUE(walker);
            walker->setMaxStepHeight(c.stepHeight);
            walker->setVelocity(2, 0, 0);
            // Two seconds at speed 2 cover 4 units on open floor, enough to carry a climber well
            // past the riser at x = 2.
            run(2.0f);
            // Hides the fixture's helper of the same name, which always takes off 1 and would be
            // wrong for the sphere with its half height of 0.5.
            const Vector3 feet = node->getTranslation() - Vector3(0, shape.halfHeight, 0);
            if (c.climbs)
            {
                EXPECT_GT(feet.x, 3.5f);
                EXPECT_NEAR(feet.y, 0.3f, 0.02f);
            }
            else
            {
                // A blocked character stops with its front at the riser: 2 - 0.5 = 1.5.
                EXPECT_NEAR(feet.x, 2.0f - shape.halfWidth, 0.05f);
                EXPECT_NEAR(feet.y, 0.0f, 0.02f);
            }
            z += 10.0f;
        }
    }
}

TEST_F(PhysicsCharacterTest, AFastCharacterStopsAtAThinWall)
{
    // A wall 0.1 thick, its near face at x = 5.
    boxNode(Vector3(5.05f, 2, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(0.1f, 4, 40));
    float z = -15.0f;
    // At 60 steps per second these speeds cover 1, 3 and 7 units a step. From x = 3 a step of 3
    // would land at 6, wholly behind the wall, so checking only the end position would miss it.
    for (float speed : {60.0f, 180.0f, 420.0f})
    {
        SCOPED_TRACE(speed);
        PhysicsCharacter* runner = character(Vector3(0, 0, z));
        runner->setVelocity(speed, 0, 0);
        // Only an upper limit is checked, the near face at 5 less the radius of 0.5, since a fast
        // runner may stop well short of the wall.
        run(0.5f);
        // A step that would reach into the wall slides along it, here not at all.
        EXPECT_LE(feet(runner).x, 4.5f + 0.01f);
        z += 15.0f;
    }
}

TEST_F(PhysicsCharacterTest, ACharacterUnderATurnedParentMovesInTheWorld)
{
    // The parent turns a quarter round Y and doubles everything.
    Node* parent = makeNode(Vector3(3, 0, 0), "parent");
    parent->setRotation(Vector3(0, 1, 0), 3.14159265f * 0.5f);
    parent->setScale(2.0f);
    // Made by hand to hang under the parent; once addChild holds the node, the test drops its own
    // reference.
    Node* node = Node::create("character");
    // The parent's scale doubles this height to 1 in the world.
    node->setTranslation(0, 0.5f, 0);
    parent->addChild(node);
    node->release();
    PhysicsCharacter* walker =
        node->setCollisionObject(PhysicsCollisionObject::CHARACTER, PhysicsCollisionShape::capsule(0.5f, 2.0f))
            ->asCharacter();
    ASSERT_TRUE(walker);
    walker->setVelocity(2, 0, 0);
    run(1.0f);
    Vector3 place;
    node->getWorldMatrix().getTranslation(&place);
    // The walker starts at (3, 1, 0) in the world and covers 2 along the world's X. Were the
    // velocity taken in the parent's space, the turn and the scale would send it 4 along -Z
    // instead.
    expectVector(Vector3(5, 1, 0), place, 0.02f);
}

TEST_F(PhysicsCharacterTest, SpeedsThatAreNoFiniteNumbersAreRefused)
{
    PhysicsCharacter* walker = character(Vector3::zero());
    // A valid velocity goes first, so that the refused calls have something to leave in place.
    walker->setVelocity(1, 0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    walker->setVelocity(nan, 0, 0);
    walker->setVelocity(Vector3(0, 0, inf));
    walker->setForwardVelocity(nan);
    walker->setRightVelocity(-inf);
    walker->jump(nan);
    // Five refused calls give five messages in the order of the calls, each naming the character
    // and the value.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "setVelocity -- Character 'character': velocity (nan, 0, 0) must be a vector of length up to 1e+07; "
                  "the character keeps its own.",
                  "setVelocity -- Character 'character': velocity (0, 0, inf) must be a vector of length up to 1e+07; "
                  "the character keeps its own.",
                  "setForwardVelocity -- Character 'character': forward velocity nan must be a number from -1e+07 to "
                  "1e+07; the character keeps its own.",
                  "setRightVelocity -- Character 'character': right velocity -inf must be a number from -1e+07 to "
                  "1e+07; the character keeps its own.",
                  "jump -- Character 'character': jump height nan is not finite; the character does not jump."}));
    run(1.0f);
    // One second at the speed of 1 set at the start shows that none of the refused values took
    // effect.
    expectVector(Vector3(1, 0, 0), feet(walker), 0.02f);
}

TEST_F(PhysicsCharacterTest, AJumpStartsOnlyFromTheGroundAndNeverGoesInvalid)
{
    PhysicsCharacter* jumper = character(Vector3::zero());
    step();
    jumper->jump(1.0f);
    EXPECT_FLOAT_EQ(jumper->getCurrentVelocity().y, JUMP_SPEED);
    step();
    const float rising = jumper->getCurrentVelocity().y;
    EXPECT_GT(rising, 0.0f);
    // One step at about 4.4 per second rises some 0.07, so 0.05 is passed after a single step.
    EXPECT_GT(feet(jumper).y, 0.05f);
    // Airborne: a second jump does nothing.
    jumper->jump(5.0f);
    EXPECT_EQ(jumper->getCurrentVelocity().y, rising);

    struct Case
    {
        Vector3 gravity;
        Vector3 jump;
    } cases[] = {
        {Vector3(0, 9.8f, 0), Vector3(0, -JUMP_SPEED, 0)},
        {Vector3(3, -9.8f, 0), Vector3(-std::sqrt(6.0f), JUMP_SPEED, 0)},
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
    };
    // The speed is worked out per axis, against gravity: 3 along x gives -sqrt(2 * 3 * 1) =
    // -sqrt(6). Gravity that points up must make the jump point down, not put a negative number
    // under the root, and no gravity gives no jump.
    for (const Case& c : cases)
    {
        physics->setGravity(c.gravity);
        PhysicsCharacter* other = character(Vector3(10, 5, 0));
        // The new character hangs at y = 5 and has not been stepped; the jump still counts, so the
        // rows need no ground.
        other->jump(1.0f);
        const Vector3 velocity = other->getCurrentVelocity();
        EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
        expectVector(c.jump, velocity);
        // Takes the character out of the world, as the next row puts one at the same place.
        other->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    }
}

TEST_F(PhysicsCharacterTest, WithoutPhysicsACharacterGoesThroughWallsAndDoesNotFall)
{
    boxNode(Vector3(3, 5, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(1, 10, 10));
    PhysicsCharacter* ghostly = character(Vector3(0, 5, 0));
    ghostly->setPhysicsEnabled(false);
    EXPECT_FALSE(ghostly->isPhysicsEnabled());
    ghostly->setVelocity(3, 0, 0);
    run(2.0f);
    // Two seconds at speed 3 lead to x = 6, through the wall between 2.5 and 3.5. Without physics
    // gravity does not act either, so y stays at 5.
    expectVector(Vector3(6, 5, 0), feet(ghostly), 1e-3f);
}

TEST_F(PhysicsCharacterTest, OverlappingCharactersPushEachOtherApart)
{
    PhysicsCharacter* a = character(Vector3(0, 0, 0));
    PhysicsCharacter* b = character(Vector3(0.5f, 0, 0));
    run(1.0f);
    // Two capsules of radius 0.5 part when their centres are 1 apart; they start at 0.5, and 0.05
    // is left as slack.
    EXPECT_GT(feet(b).x - feet(a).x, 0.95f);
    // The push must be sideways and lift neither off the floor.
    EXPECT_NEAR(feet(a).y, 0.0f, 0.01f);
}

TEST_F(PhysicsCharacterTest, ADisabledCharacterStaysWhereItIsUntilEnabled)
{
    PhysicsCharacter* walker = character(Vector3::zero());
    walker->setVelocity(3, 0, 0);
    // Disabling stops the movement but keeps the velocity, which is not set again after enabling.
    walker->setEnabled(false);
    run(0.5f);
    expectVector(Vector3::zero(), feet(walker), 0.0f);
    walker->setEnabled(true);
    run(0.5f);
    // Only the enabled half second counts: 3 * 0.5 = 1.5.
    EXPECT_NEAR(feet(walker).x, 1.5f, 0.05f);

    // Switching the node off has the same effect as disabling the character: it waits at 1.5 and
    // then goes on to 3.
    walker->getNode()->setActive(false);
    run(0.5f);
    EXPECT_NEAR(feet(walker).x, 1.5f, 0.05f);
    walker->getNode()->setActive(true);
    run(0.5f);
    EXPECT_NEAR(feet(walker).x, 3.0f, 0.05f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsCharacterTest, ACharacterOfAShapeThatCannotBeSweptMovesWithoutCollisions)
{
    HeightField* field = HeightField::create(2, 2);
    Node* node = makeNode(Vector3(0, 5, 0), "flat");
    PhysicsCharacter* flat = node->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                      PhysicsCollisionShape::heightfield(field))
                                 ->asCharacter();
    // The shape has been handed over by now, so the test gives up its own reference to the field.
    field->release();
    // In code the character is still made and only an error is logged, while create from a file
    // refuses such a shape and returns null.
    ASSERT_TRUE(flat);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"PhysicsCharacter -- Character 'flat': a character needs a box, "
                                                     "sphere or capsule shape to collide; this one moves through "
                                                     "everything."});
    flat->setVelocity(0, 0, 3);
    run(1.0f);
    // It moves 3 along z in one second and keeps its height of 5, so it does not fall either.
    expectVector(Vector3(0, 5, 3), node->getTranslation(), 1e-3f);
    // The error is logged once, when the character is made, and not again on each step.
    EXPECT_EQ(log.errors().size(), 1u);
}

}
