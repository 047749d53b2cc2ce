/*
 * Joins rigid bodies through the physics controller's constraint factories and checks the outcome
 * at three levels: what the constraint objects report, what the Bullet objects beneath them hold,
 * and how bodies move once the world is stepped. Tests build their bodies with litBody or the
 * fixture's rigidBody, and worldConstraints tells whether a constraint is in the Bullet world at
 * that moment, which is not the same as whether it exists. Captured log messages are compared as
 * whole strings, so rewording one in the engine fails a test here. Removing a body's collision
 * object also deletes the constraints on it, so pointers to those must not be used afterwards.
 */
#include "physics/PhysicsConstraint.h"

#include "physics/PhysicsFixedConstraint.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsSpringConstraint.h"
#include "scene/HeightField.h"
#include "math/Matrix.h"
#include "scene/Light.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

using gameplay::test::bulletBody;

// Reaches past the engine's wrapper, so that a test can compare the frames and limits Bullet works
// with against those the wrapper reports.
btGeneric6DofConstraint* bullet(PhysicsGenericConstraint* constraint)
{
    return PhysicsControllerAccess::bulletConstraint<btGeneric6DofConstraint>(constraint);
}

// Where a frame held in a body lies in the world.
Vector3 worldPoint(PhysicsRigidBody* body, const btTransform& frame)
{
    // The frame is relative to the body's centre of mass, not to its node, so the centre-of-mass
    // transform carries it into the world. For a body at (2, 0, 0) and a frame origin of (-1, 0,
    // 0) the result is (1, 0, 0). The frame's rotation plays no part.
    return toVector3(bulletBody(body)->getCenterOfMassTransform() * frame.getOrigin());
}

class PhysicsConstraintTest : public gameplay::test::PhysicsFixture
{
protected:
    /**
     * A box body whose node's world bounds are a sphere of radius range
     * around it (before scaling); static with mass 0. A static node keeps
     * its transform, so it is scaled and turned first.
     */
    PhysicsRigidBody* litBody(const Vector3& translation, const char* id, float range = 1.0f, float mass = 0.0f,
                              float scale = 1.0f, const Quaternion& rotation = Quaternion::identity())
    {
        Node* node = makeNode(translation, id);
        node->setScale(scale);
        node->setRotation(rotation);
        // The light is there for its range alone: it gives the node the bounds from which a centre
        // of mass is worked out. A node at the origin without bounds would log a warning, and
        // tests that expect an empty log would fail.
        Light* light = Light::createPoint(Vector3::one(), range);
        node->setLight(light);
        // Gives back the reference that createPoint handed out; from here on the node keeps the
        // light.
        light->release();
        PhysicsRigidBody::Parameters parameters(mass);
        return node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
                                        &parameters)
            ->asRigidBody();
    }

    // Counts what the Bullet world holds now. A constraint whose body is disabled still exists but
    // is not counted, which the tests on leaving and entering the world rely on.
    int worldConstraints() const { return PhysicsControllerAccess::world(physics)->getNumConstraints(); }

    // Collects messages for the whole test, so a test that compares exact lists in a loop has to
    // clear it on each pass.
    LogCapture log;
};

TEST_F(PhysicsConstraintTest, GenericFramesMeetAtTheMidpointOfTheCentresOfMass)
{
    // The centres lie at x = 0 and x = 2, so the midpoint is x = 1, which is +1 from a and 1 - 2 =
    // -1 from b. The pass at 0.5 catches an offset left in node units, which would come out as 1 /
    // 0.5 = 2.
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        PhysicsRigidBody* a = litBody(Vector3::zero(), "a", 1.0f, 0.0f, scale);
        PhysicsRigidBody* b = litBody(Vector3(2, 0, 0), "b", 1.0f, 0.0f, scale);
        expectVector(Vector3(1, 0, 0), PhysicsConstraint::centerOfMassMidpoint(a->getNode(), b->getNode()));

        PhysicsGenericConstraint* constraint = physics->createGenericConstraint(a, b);
        ASSERT_TRUE(constraint);
        // Bullet bodies carry no scale: the frames lie 1 from each body whatever the nodes' scale.
        expectVector(Vector3(1, 0, 0), constraint->getTranslationOffsetA());
        expectVector(Vector3(-1, 0, 0), constraint->getTranslationOffsetB());
        const Quaternion& rotation = constraint->getRotationOffsetA();
        // A quaternion and its negation are the same turn, so the sign of w is dropped; |w| = 1
        // means no rotation at all.
        EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(constraint->getRotationOffsetB().w), 1.0f, 1e-6f);
        expectVector(Vector3(1, 0, 0), worldPoint(a, bullet(constraint)->getFrameOffsetA()));
        expectVector(Vector3(1, 0, 0), worldPoint(b, bullet(constraint)->getFrameOffsetB()));
        delete constraint;
    }
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(PhysicsConstraintTest, FramesAreMeasuredFromTheBodysCentreOfMass)
{
    // The sphere sits 1 above its node, so Bullet's body origin does too.
    Node* node = makeNode(Vector3(0, 0, 0), "offset");
    // A scale other than 1 is needed to tell node units from world units. The world point x = 3 is
    // 3 / 2 = 1.5 in the node's frame and 1.5 * 2 = 3 from the body; the shape's centre, 1 up in
    // the node, is 1 * 2 = 2 up in the world, hence y = 0 - 2.
    node->setScale(2.0f);
    node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(1, Vector3(0, 1, 0)));
    // (1.5, 0, 0) in the node's own frame is 3 from its body origin, and the centre 2 above it.
    expectVector(Vector3(3, -2, 0), PhysicsConstraint::getTranslationOffset(node, Vector3(3, 0, 0)));
    // Turned half round Y, the node's frame points the other way.
    Node* turned = makeNode(Vector3(1, 0, 0), "turned");
    turned->setRotation(Vector3(0, 1, 0), 3.14159265f);
    // The point is 3 - 1 = 2 along world x from the node, and the half turn makes that -2 in its
    // frame. The tolerance is there because the angle is a rounded pi.
    expectVector(Vector3(-2, 0, 0), PhysicsConstraint::getTranslationOffset(turned, Vector3(3, 0, 0)), 1e-5f);
    const Quaternion rotation = PhysicsConstraint::getRotationOffset(turned, Vector3(3, 0, 0));
    // The half turn round Y is (0, 1, 0, 0) and its inverse differs in sign alone, so |y| = 1
    // holds for both. This pins the axis and the size of the turn, not its direction.
    EXPECT_NEAR(std::fabs(rotation.y), 1.0f, 1e-5f);

    // Explicit offsets are taken from the body origin as they are, scaled with the node.
    PhysicsRigidBody* body = node->getCollisionObject()->asRigidBody();
    PhysicsGenericConstraint* constraint =
        physics->createGenericConstraint(body, Quaternion::identity(), Vector3(1, 0, 0));
    ASSERT_TRUE(constraint);
    // With a single body, Bullet's constructor takes it as its body B, so the engine's body A is
    // found in frame B here. The offset becomes 1 * 2 = 2 in x, and y stays 0 because the shape's
    // centre is not subtracted from an explicit offset.
    expectVector(Vector3(2, 0, 0), toVector3(bullet(constraint)->getFrameOffsetB().getOrigin()));
}

TEST_F(PhysicsConstraintTest, NodesWithoutBoundsOrBodiesUseTheirOrigin)
{
    Node* empty = makeNode(Vector3::zero(), "empty");
    Node* other = makeNode(Vector3(4, 0, 0), "other");
    // A node at the origin without bounds warns; one elsewhere has a point sphere at its place.
    expectVector(Vector3(2, 0, 0), PhysicsConstraint::centerOfMassMidpoint(empty, other));
    // Comparing the whole list also proves that the node at x = 4 added no warning of its own.
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"getWorldCenterOfMass -- Node empty' has no bounding volume - "
                                                       "center of mass is defaulting to local coordinate origin."});
    // Neither has a collision object: no centre-of-mass offset.
    expectVector(Vector3(-1, 0, 0), PhysicsConstraint::getTranslationOffset(other, Vector3(3, 0, 0)));
}

TEST_F(PhysicsConstraintTest, FactoriesRefuseAMissingBodyAndABodyJoinedToItself)
{
    PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
    const Quaternion q = Quaternion::identity();
    const Vector3 v = Vector3::zero();
    typedef std::function<PhysicsConstraint*(PhysicsRigidBody*, PhysicsRigidBody*)> Factory;
    // One row per factory overload. Overloads share a name because the expected messages are built
    // from it and do not tell them apart. The lambdas capture q and v by reference, so those must
    // outlive the table.
    struct Case
    {
        const char* name;
        Factory make;
        // True where a null B is an error. Where it is false the test does not try a null B, since
        // joining a single body is a proper use, as in createFixedConstraint(body).
        bool needsB;
    } cases[] = {
        {"createFixedConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createFixedConstraint(x, y); }, false},
        {"createGenericConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createGenericConstraint(x, y); }, false},
        {"createGenericConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createGenericConstraint(x, q, v, y); }, false},
        {"createHingeConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createHingeConstraint(x, q, v, y); }, false},
        {"createSocketConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createSocketConstraint(x, y); }, false},
        {"createSocketConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createSocketConstraint(x, v, y); }, false},
        {"createSpringConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createSpringConstraint(x, y); }, true},
        {"createSpringConstraint", [&](PhysicsRigidBody* x, PhysicsRigidBody* y) { return physics->createSpringConstraint(x, q, v, y, q, v); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(c.make(nullptr, a));
        EXPECT_FALSE(c.make(a, a));
        // The order follows the calls above: the null A first, then the body joined to itself. The
        // message for a null B is appended later, after its own call.
        std::vector<std::string> expected = {
            std::string(c.name) + " -- Rigid body A is null.",
            std::string(c.name) + " -- Rigid bodies A and B are the same body; a body cannot be joined to itself."};
        if (c.needsB)
        {
            EXPECT_FALSE(c.make(a, nullptr));
            expected.push_back(std::string(c.name) + " -- Rigid body B is null; this constraint joins two bodies.");
        }
        EXPECT_EQ(log.errors(), expected);
        // A refused request must return null and also leave nothing in the world.
        EXPECT_EQ(worldConstraints(), 0);
    }
}

TEST_F(PhysicsConstraintTest, BodiesThatTakeNoConstraintsAreReportedAndJoinedAllTheSame)
{
    HeightField* field = HeightField::create(2, 2);
    PhysicsRigidBody* terrain = rigidBody(Vector3::zero(), PhysicsCollisionShape::heightfield(field), 0.0f, "terrain");
    // The shape made from the field keeps it from here on, so the test gives up its own reference
    // at once.
    field->release();
    PhysicsRigidBody* box = litBody(Vector3(0, 3, 0), "box", 1.0f, 1.0f);

    // The terrain is passed once as A and once as B, because the check has to look at both sides.
    // It logs an error but does not refuse, so a constraint is still expected.
    for (bool terrainFirst : {true, false})
    {
        log.clear();
        PhysicsConstraint* constraint = terrainFirst ? physics->createSocketConstraint(terrain, box)
                                                     : physics->createSocketConstraint(box, terrain);
        ASSERT_TRUE(constraint);
        EXPECT_EQ(log.errors(), std::vector<std::string>{"checkConstraintRigidBodies -- Rigid body 'terrain' does not "
                                                         "support constraints; unexpected behavior may occur."});
        EXPECT_EQ(worldConstraints(), 1);
        // Deleting it takes it out of the world and leaves both bodies intact for the second pass.
        delete constraint;
        EXPECT_EQ(worldConstraints(), 0);
    }
}

TEST_F(PhysicsConstraintTest, JoinedBodiesKeepCollidingAndSettingsReachBullet)
{
    PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
    PhysicsRigidBody* b = litBody(Vector3(2, 0, 0), "b", 1.0f, 1.0f);
    PhysicsConstraint* constraint = physics->createFixedConstraint(a, b);
    ASSERT_TRUE(constraint);
    // Bullet can switch off collisions between two joined bodies when a constraint is added to its
    // world; true here shows that this was not asked for.
    EXPECT_TRUE(bulletBody(a)->checkCollideWith(bulletBody(b)));
    EXPECT_TRUE(constraint->isEnabled());
    constraint->setEnabled(false);
    EXPECT_FALSE(constraint->isEnabled());
    constraint->setBreakingImpulse(12.5f);
    EXPECT_EQ(constraint->getBreakingImpulse(), 12.5f);
}

TEST_F(PhysicsConstraintTest, OffsetCachesAreOneObjectRefreshedOnEveryCall)
{
    PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
    PhysicsRigidBody* b = litBody(Vector3(2, 0, 0), "b");
    PhysicsGenericConstraint* constraint = physics->createGenericConstraint(a, b);
    ASSERT_TRUE(constraint);

    // The getter returns a reference to a cached value, so what a caller holds changes when the
    // getter is called again. The address check below makes that second call before rotationA is
    // read, so the test does not depend on the setter refreshing the cache. Callers who need the
    // old value must copy it.
    const Quaternion* rotationA = &constraint->getRotationOffsetA();
    // Half a radian round Z gives z = sin(0.25), about 0.247, and w = cos(0.25), about 0.969. The
    // comparison allows a small error because Bullet's transform stores the rotation as a matrix.
    const Quaternion turned(Vector3(0, 0, 1), 0.5f);
    constraint->setRotationOffsetA(turned);
    EXPECT_EQ(&constraint->getRotationOffsetA(), rotationA);
    EXPECT_NEAR(rotationA->z, turned.z, 1e-6f);
    EXPECT_NEAR(rotationA->w, turned.w, 1e-6f);

    const Vector3* translationB = &constraint->getTranslationOffsetB();
    constraint->setTranslationOffsetB(Vector3(0, 4, 0));
    EXPECT_EQ(&constraint->getTranslationOffsetB(), translationB);
    expectVector(Vector3(0, 4, 0), *translationB);

    constraint->setRotationOffsetB(turned);
    EXPECT_NEAR(constraint->getRotationOffsetB().z, turned.z, 1e-6f);
    constraint->setTranslationOffsetA(Vector3(5, 0, 0));
    expectVector(Vector3(5, 0, 0), constraint->getTranslationOffsetA());
}

TEST_F(PhysicsConstraintTest, GenericLimitsReachBulletPerAxis)
{
    PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
    PhysicsGenericConstraint* constraint = physics->createGenericConstraint(a);
    ASSERT_TRUE(constraint);
    // The three axes get different values, and the upper limits differ from the lower ones in
    // sign, so swapped axes, swapped ends or linear limits sent to the angular ones would all
    // show.
    constraint->setLinearLowerLimit(Vector3(-1, -2, -3));
    constraint->setLinearUpperLimit(Vector3(1, 2, 3));
    constraint->setAngularLowerLimit(Vector3(-0.1f, -0.2f, -0.3f));
    constraint->setAngularUpperLimit(Vector3(0.1f, 0.2f, 0.3f));
    btVector3 lower, upper;
    bullet(constraint)->getLinearLowerLimit(lower);
    bullet(constraint)->getLinearUpperLimit(upper);
    expectVector(Vector3(-1, -2, -3), toVector3(lower));
    expectVector(Vector3(1, 2, 3), toVector3(upper));
    bullet(constraint)->getAngularLowerLimit(lower);
    bullet(constraint)->getAngularUpperLimit(upper);
    expectVector(Vector3(-0.1f, -0.2f, -0.3f), toVector3(lower));
    expectVector(Vector3(0.1f, 0.2f, 0.3f), toVector3(upper));
}

TEST_F(PhysicsConstraintTest, AFixedConstraintOnOneBodyHoldsItAgainstGravity)
{
    // The body starts away from the origin and tilted, so a constraint that held it to the origin
    // or to an upright pose would pull it visibly off its start.
    PhysicsRigidBody* body = litBody(Vector3(1, 5, 2), "body", 1.0f, 1.0f, 1.0f, Quaternion(Vector3(0, 0, 1), 0.3f));
    const Quaternion start = body->getNode()->getRotation();
    ASSERT_TRUE(physics->createFixedConstraint(body));
    step(120);
    expectVector(Vector3(1, 5, 2), body->getNode()->getTranslation(), 1e-3f);
    EXPECT_NEAR(body->getNode()->getRotation().z, start.z, 1e-3f);

    // Unconstrained, the same body falls.
    PhysicsRigidBody* free = litBody(Vector3(5, 5, 0), "free", 1.0f, 1.0f);
    step(60);
    // It drops by more than 4 in half the steps given to the fixed body. That shows gravity was
    // acting, so the other body stayed put because of its constraint.
    EXPECT_LT(free->getNode()->getTranslation().y, 1.0f);
}

// Deleting either body, or the constraint itself, leaves nothing behind
// (the leak and use-after-free checks of the sanitizer build watch this).
TEST_F(PhysicsConstraintTest, WhoeverGoesFirstTakesTheConstraintEverywhere)
{
    enum Owner
    {
        BODY_A,
        BODY_B,
        CALLER
    };
    // Each pass starts with three constraints in the world, and the owner named goes first.
    for (Owner first : {BODY_A, BODY_B, CALLER})
    {
        SCOPED_TRACE(first);
        PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
        PhysicsRigidBody* b = litBody(Vector3(2, 0, 0), "b", 1.0f, 1.0f);
        PhysicsConstraint* one = physics->createSocketConstraint(a, b);
        PhysicsConstraint* two = physics->createFixedConstraint(a, b);
        // Only a: it stays when b goes.
        PhysicsConstraint* onlyA = physics->createHingeConstraint(a, Quaternion::identity(), Vector3::zero());
        ASSERT_TRUE(one && two && onlyA);
        EXPECT_EQ(worldConstraints(), 3);

        if (first == CALLER)
        {
            delete one;
            delete two;
        }
        else
        {
            PhysicsRigidBody* gone = first == BODY_A ? a : b;
            // The type NONE destroys the body, so gone and the matching a or b dangle after this
            // call.
            gone->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
        // Removing a takes all three constraints, as a is in each of them: 0 remain. Removing b,
        // or deleting the two by hand, leaves the hinge on a: 1 remains.
        EXPECT_EQ(worldConstraints(), first == BODY_A ? 0 : 1);
        // The remaining bodies no longer list the deleted constraints: deleting them deletes nothing twice.
        for (PhysicsRigidBody* body : {a, b})
        {
            // The pointer of the body already destroyed is compared but not followed; the order of
            // the conditions keeps it from reaching getNode.
            if (!(first == BODY_A && body == a) && !(first == BODY_B && body == b))
                body->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
        EXPECT_EQ(worldConstraints(), 0);
    }
}

TEST_F(PhysicsConstraintTest, ConstraintsOutliveTheWorld)
{
    PhysicsRigidBody* a = litBody(Vector3::zero(), "a");
    PhysicsRigidBody* b = litBody(Vector3(2, 0, 0), "b", 1.0f, 1.0f);
    PhysicsConstraint* byCaller = physics->createSocketConstraint(a, b);
    ASSERT_TRUE(byCaller);
    ASSERT_TRUE(physics->createFixedConstraint(a, b));
    // From here there is no world to ask for a count. One constraint is then deleted by the caller
    // and the other goes with body a, and both must cope with the world being gone already.
    physics->finalize();
    delete byCaller;
    a->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsConstraintTest, TwentyThousandConstraintsOnOneHubFollowTheirBodiesInAndOutOfTheWorld)
{
    // Spokes far apart, each held to one hub by a socket at the spoke.
    const int spokes = 20000;
    physics->setGravity(Vector3::zero());
    PhysicsRigidBody* hub = rigidBody(Vector3::zero(), PhysicsCollisionShape::box(), 0.0f, "hub");
    std::vector<PhysicsRigidBody*> bodies;
    for (int i = 0; i < spokes; ++i)
    {
        // Rows of 100, with 10 between neighbours: i = 250 gives x = 50 * 10 = 500 and z = 2 * 10
        // = 20.
        const Vector3 place(static_cast<float>(i % 100) * 10.0f, 10.0f, static_cast<float>(i / 100) * 10.0f);
        bodies.push_back(rigidBody(place, PhysicsCollisionShape::box(), 1.0f, "spoke"));
        // The hub sits unturned at the origin, so a world position serves directly as the offset
        // in its frame. Both offsets are given, so no midpoint is needed.
        ASSERT_TRUE(physics->createSocketConstraint(bodies.back(), Vector3::zero(), hub, place));
    }
    EXPECT_EQ(worldConstraints(), spokes);

    // Out in the order they were made, back in the other.
    for (PhysicsRigidBody* body : bodies)
        body->setEnabled(false);
    EXPECT_EQ(worldConstraints(), 0);
    // Going backwards checks that re-entry does not depend on the order in which the bodies left.
    for (int i = spokes - 1; i >= 0; --i)
        bodies[i]->setEnabled(true);
    EXPECT_EQ(worldConstraints(), spokes);

    // A new world holds none of them until the bodies enter it again.
    physics->finalize();
    physics->initialize();
    EXPECT_EQ(worldConstraints(), 0);
    for (PhysicsRigidBody* body : bodies)
    {
        // Switching off and on again is what brings a body into the new world.
        body->setEnabled(false);
        body->setEnabled(true);
    }
    // All spokes are back, but the hub has not entered the new world yet, and a constraint needs
    // both of its bodies there.
    EXPECT_EQ(worldConstraints(), 0);
    hub->setEnabled(false);
    hub->setEnabled(true);
    // The hub was the one body missing from all of them, so its return alone brings in all 20000.
    EXPECT_EQ(worldConstraints(), spokes);

    // The spokes go first to last, then the hub.
    for (PhysicsRigidBody* body : bodies)
        body->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(worldConstraints(), 0);
    hub->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
}

// The placement of b in the frame of a: where b's origin lies and how b is turned.
struct RelativePose
{
    Vector3 place;
    Quaternion turn;
};

// Multiplying by the inverse of a's world matrix removes any motion the two share, so the result
// changes only if they shift against each other. With a unturned at (0, 20, 0) and b at (2, 20,
// 0), place is (2, 0, 0).
RelativePose relativePose(const Node* a, const Node* b)
{
    Matrix inverse;
    a->getWorldMatrix().invert(&inverse);
    const Matrix relative = inverse * b->getWorldMatrix();
    RelativePose pose;
    relative.getTranslation(&pose.place);
    relative.getRotation(&pose.turn);
    return pose;
}

void expectPose(const RelativePose& expected, const RelativePose& actual, float tolerance)
{
    expectVector(expected.place, actual.place, tolerance);
    // q and -q are one turn.
    const Quaternion& p = expected.turn;
    const Quaternion& q = actual.turn;
    // The dot product of two unit quaternions is the cosine of half the angle between them. The
    // tolerance therefore applies to that cosine: 0.02 lets through a turn of about 0.4 radians,
    // far looser than it is for the place.
    EXPECT_NEAR(std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w), 1.0f, tolerance);
}

// A factory of a constraint between two bodies, by name.
struct Joining
{
    const char* name;
    std::function<PhysicsConstraint*(PhysicsRigidBody*, PhysicsRigidBody*)> make;
};

TEST_F(PhysicsConstraintTest, FixedAndGenericConstraintsHoldTwoMovingBodiesTogether)
{
    const Joining cases[] = {
        {"fixed", [this](PhysicsRigidBody* a, PhysicsRigidBody* b) { return physics->createFixedConstraint(a, b); }},
        // Bullet's generic constraint starts with its linear axes locked and
        // its angular axes free; limits of zero lock them too.
        {"generic",
         [this](PhysicsRigidBody* a, PhysicsRigidBody* b) {
             PhysicsGenericConstraint* generic = physics->createGenericConstraint(a, b);
             generic->setAngularLowerLimit(Vector3::zero());
             generic->setAngularUpperLimit(Vector3::zero());
             return generic;
         }},
    };
    // Moves each pair 10 further along z, clear of the pair from the pass before, which is still
    // in the world.
    float z = 0.0f;
    for (const Joining& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsRigidBody* a = litBody(Vector3(0, 20, z), "a", 1.0f, 1.0f);
        // Turning b against a shows that the constraint keeps the relative turn it finds, rather
        // than lining the two bodies up.
        PhysicsRigidBody* b = litBody(Vector3(2, 20, z), "b", 1.0f, 1.0f, 1.0f, Quaternion(Vector3(0, 1, 0), 0.5f));
        // Taken before the joint is made, so a constraint that snapped the bodies together on
        // creation would fail as well.
        const RelativePose start = relativePose(a->getNode(), b->getNode());
        ASSERT_TRUE(c.make(a, b));
        // Thrown sideways and set spinning, they fall as one.
        a->applyImpulse(Vector3(0, 0, 3));
        a->applyTorqueImpulse(Vector3(0.5f, 1, 0));
        step(60);
        // The pose check alone would also pass for two bodies that never moved. These two lines
        // prove that the pair fell and was carried sideways; the impulse of 3 on a joint mass of 2
        // gives it a speed of 1.5 along z.
        EXPECT_LT(a->getNode()->getTranslationY(), 18.0f);
        EXPECT_GT(a->getNode()->getTranslationZ(), z + 1.0f);
        expectPose(start, relativePose(a->getNode(), b->getNode()), 0.02f);
        z += 10.0f;
    }
}

// A body that leaves the world takes its constraints along and brings them
// back; Bullet would otherwise solve a constraint on a body it no longer holds.
TEST_F(PhysicsConstraintTest, ABodyOutOfTheWorldTakesItsConstraintsAlong)
{
    const Joining kinds[] = {
        {"socket", [this](PhysicsRigidBody* a, PhysicsRigidBody* b) { return physics->createSocketConstraint(a, b); }},
        {"fixed", [this](PhysicsRigidBody* a, PhysicsRigidBody* b) { return physics->createFixedConstraint(a, b); }},
    };
    // Leaving the world can be triggered on the body or on its node, and both ways must have the
    // same effect on the constraints.
    typedef std::function<void(PhysicsRigidBody*, bool)> Switch;
    struct Way
    {
        const char* name;
        Switch set;
    } ways[] = {
        {"the body", [](PhysicsRigidBody* body, bool enabled) { body->setEnabled(enabled); }},
        {"its node", [](PhysicsRigidBody* body, bool enabled) { body->getNode()->setActive(enabled); }},
    };
    // Without gravity, movement along y comes from the impulse alone, and a body does not fall
    // away from its partner while the other is out.
    physics->setGravity(Vector3::zero());
    float z = 0.0f;
    for (const Joining& kind : kinds)
    {
        for (const Way& way : ways)
        {
            SCOPED_TRACE(std::string(kind.name) + " switched through " + way.name);
            PhysicsRigidBody* a = litBody(Vector3(0, 0, z), "a", 1.0f, 1.0f);
            PhysicsRigidBody* b = litBody(Vector3(2, 0, z), "b", 1.0f, 1.0f);
            z += 10.0f;
            ASSERT_TRUE(kind.make(a, b));
            step(5);

            way.set(b, false);
            EXPECT_EQ(worldConstraints(), 0);
            // Steps the world while b is out, which is when a constraint left behind would be
            // solved against a missing body.
            step(10);
            way.set(b, true);
            EXPECT_EQ(worldConstraints(), 1);
            // Back in, b is drawn along by a again.
            a->applyImpulse(Vector3(0, 3, 0));
            step(30);
            EXPECT_GT(a->getNode()->getTranslationY(), 0.5f);
            // The impulse went to a alone, so b can rise only if the constraint is working again,
            // not merely counted.
            EXPECT_GT(b->getNode()->getTranslationY(), 0.1f);
            EXPECT_NEAR(a->getNode()->getTranslation().distance(b->getNode()->getTranslation()), 2.0f, 0.05f);

            // Both out: it returns with the last of them.
            way.set(a, false);
            way.set(b, false);
            way.set(a, true);
            // a is back but b is not, so the constraint must still wait.
            EXPECT_EQ(worldConstraints(), 0);
            way.set(b, true);
            EXPECT_EQ(worldConstraints(), 1);
            step(5);
            a->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
            // Removing a deletes the constraint, so b goes next with nothing left to take along.
            EXPECT_EQ(worldConstraints(), 0);
            b->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
    }
    // A constraint made while a body is out waits for it.
    PhysicsRigidBody* a = litBody(Vector3(0, 0, z), "a", 1.0f, 1.0f);
    PhysicsRigidBody* b = litBody(Vector3(2, 0, z), "b", 1.0f, 1.0f);
    b->setEnabled(false);
    ASSERT_TRUE(physics->createHingeConstraint(a, Quaternion::identity(), Vector3::zero(), b));
    // The factory succeeds and logs no error even though b is out; the constraint exists but does
    // not enter the world until b does.
    EXPECT_EQ(worldConstraints(), 0);
    step(5);
    b->setEnabled(true);
    EXPECT_EQ(worldConstraints(), 1);
    // The log is not cleared anywhere in this test, so this covers every switch and step above.
    EXPECT_TRUE(log.errors().empty());
}

}
