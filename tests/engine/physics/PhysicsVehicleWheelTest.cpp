/*
 * Checks how a vehicle wheel finds its vehicle in the node tree, how its settings reach the Bullet
 * wheel behind it, and how its node follows the strut. A wheel looks for a vehicle when its
 * collision object is set, so the tests build the tree and the car first and create the wheel
 * last. A bound wheel is read back through its own getters and through the vehicle's btWheelInfo;
 * an unbound one has no Bullet object and reads defaults. The log is captured throughout, and
 * several tests end by demanding that it holds no errors or exactly the ones listed.
 */
#include "physics/PhysicsVehicleWheel.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "PhysicsVehicleAccess.h"
#include "physics/PhysicsVehicle.h"
#include "scene/Scene.h"
#include "scene/TransformBatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

// The base fixture supplies the node helpers (child, makeNode, attach); this class adds a car and
// a wheel on top. bulletWheel reads through the vehicle that wheelBeside stored last, so it needs
// an earlier wheelBeside call whose wheel bound.
class PhysicsVehicleWheelTest : public gameplay::test::PhysicsFixture
{
protected:
    static PhysicsVehicle* makeVehicle(Node* node)
    {
        // The mass matters to the tests: the default strut force cap of a bound wheel, 750,
        // follows from these 100.
        PhysicsRigidBody::Parameters parameters(100.0f);
        return node->setCollisionObject(PhysicsCollisionObject::VEHICLE, PhysicsCollisionShape::box(Vector3(2, 1, 4)),
                                        &parameters)
            ->asVehicle();
    }

    static PhysicsVehicleWheel* makeWheel(Node* node)
    {
        PhysicsCollisionObject* object =
            node->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL, PhysicsCollisionShape::box());
        // Null is passed on when the node took no object, so that a test can assert on the wheel
        // itself.
        return object ? object->asVehicleWheel() : nullptr;
    }

    /** A vehicle at the origin of a new root and a wheel beside it at offset. */
    PhysicsVehicleWheel* wheelBeside(const Vector3& offset, const std::string& keys = "")
    {
        // A fresh root per call keeps the cars of earlier calls out of reach, so a test may call
        // this in a loop and still bind to the newest one.
        Node* root = child(nullptr, Vector3::zero(), "root");
        // The car has to exist before the wheel, which picks its vehicle while its own object is
        // being set.
        vehicle = makeVehicle(child(root, Vector3::zero(), "car"));
        Node* node = child(root, offset, "wheel");
        // Without keys no setter runs, which leaves the connection point at the chassis' origin. A
        // strutConnectionOffset key, even one of zero, moves it to the default point beside the
        // chassis, so the two ways of making a wheel are not interchangeable.
        if (keys.empty())
            return makeWheel(node);
        PhysicsCollisionObject* object = attach(node, "type = VEHICLE_WHEEL\n" + keys);
        return object ? object->asVehicleWheel() : nullptr;
    }

    btWheelInfo& bulletWheel(int index = 0) { return PhysicsVehicleAccess::bulletWheel(vehicle, index); }

    PhysicsVehicle* vehicle = nullptr;
    LogCapture log;
};

// The rows fix the search order: previous siblings from the nearest back, then next siblings, each
// with its whole subtree, then the same around the parent and further up. The wheel's own subtree
// and its ancestors themselves are not searched. Each row builds its whole tree before the wheel
// is made, so a car added after the wheel's node still counts.
TEST_F(PhysicsVehicleWheelTest, AWheelBindsToTheFirstVehicleBesideItsNodeOrAnAncestor)
{
    struct Case
    {
        const char* name;
        // Builds a tree under root; returns the wheel's node and sets the vehicle expected (or null).
        std::function<Node*(Node* root, PhysicsVehicle** expected)> build;
    } cases[] = {
        {"a sibling",
         [this](Node* root, PhysicsVehicle** expected) {
             *expected = makeVehicle(child(root));
             return child(root);
         }},
        {"a child of the vehicle node does not bind",
         [this](Node* root, PhysicsVehicle** expected) {
             makeVehicle(child(root));
             *expected = nullptr;
             // The root's first child is the car, so the wheel sits directly below it. The car is
             // an ancestor here, not beside one.
             return child(root->getFirstChild());
         }},
        {"a previous sibling wins over a next one",
         [this](Node* root, PhysicsVehicle** expected) {
             *expected = makeVehicle(child(root));
             Node* wheel = child(root);
             makeVehicle(child(root));
             return wheel;
         }},
        {"the nearest previous sibling first",
         [this](Node* root, PhysicsVehicle** expected) {
             makeVehicle(child(root));
             *expected = makeVehicle(child(root));
             return child(root);
         }},
        {"a next sibling when no previous one",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* wheel = child(root);
             // An empty sibling lies between the wheel and the car, so the search has to go on
             // past the first next sibling.
             child(root);
             *expected = makeVehicle(child(root));
             return wheel;
         }},
        {"inside a sibling's subtree",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* group = child(root);
             *expected = makeVehicle(child(child(group)));
             return child(root);
         }},
        {"beside an ancestor",
         [this](Node* root, PhysicsVehicle** expected) {
             // The wheel is three levels deep with no siblings at its own level or its parent's.
             // Only at its topmost ancestor below the root does a car stand alongside.
             Node* wheel = child(child(child(root)));
             *expected = makeVehicle(child(root));
             return wheel;
         }},
        {"none anywhere",
         [](Node* root, PhysicsVehicle** expected) {
             *expected = nullptr;
             // The wheel goes on the root itself, which has neither a parent nor siblings.
             return root;
         }},
        {"the first vehicle of a sibling's subtree, depth-first",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* group = child(root);
             *expected = makeVehicle(child(child(group)));
             // This car is nearer the group, but it comes after the group's first child, whose
             // subtree holds the expected one. A breadth-first search would pick this car instead.
             makeVehicle(child(group));
             return child(root);
         }},
        {"a sibling whose vehicle was replaced by a body does not bind",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* car = child(root);
             makeVehicle(car);
             PhysicsRigidBody::Parameters parameters(1.0f);
             // The node keeps its place but no longer carries a vehicle, so anything remembered
             // about vehicles in this subtree has to be dropped along with the old object.
             car->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &parameters);
             *expected = nullptr;
             return child(root);
         }},
        {"a vehicle moved below the wheel's node does not bind",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* car = child(root);
             makeVehicle(car);
             Node* wheel = child(root);
             // addChild takes the car away from the root, where it was a sibling, and puts it into
             // the subtree that is not searched.
             wheel->addChild(car);
             *expected = nullptr;
             return wheel;
         }},
        {"a subtree moved from below the wheel's node to beside an ancestor brings its vehicle",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* wheel = child(child(root));
             Node* group = child(child(wheel));
             *expected = makeVehicle(child(group));
             // Until this move the car lies below the wheel and cannot be found. Afterwards its
             // group is a next sibling of the wheel's parent, which the search reaches one level
             // up.
             root->addChild(group);
             return wheel;
         }},
        {"a later sibling after an earlier one left",
         [this](Node* root, PhysicsVehicle** expected) {
             Node* early = child(root);
             makeVehicle(early);
             Node* wheel = child(root);
             *expected = makeVehicle(child(root));
             // Only the departed car is taken out of account; the one still under the root must
             // remain findable.
             root->removeChild(early);
             return wheel;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* root = child(nullptr, Vector3::zero(), "root");
        PhysicsVehicle* expected = nullptr;
        // The build runs first and fills in expected, and only then is the wheel made in the
        // finished tree.
        PhysicsVehicleWheel* wheel = makeWheel(c.build(root, &expected));
        // The node keeps a wheel whether it bound or not.
        ASSERT_TRUE(wheel);
        // A bound wheel has no body of its own and reports its vehicle's Bullet object; an unbound
        // one reports null.
        EXPECT_EQ(wheel->getBulletObject(), expected ? expected->getBulletObject() : nullptr);
        if (expected)
        {
            // Exactly one wheel at index 0 shows that binding registered it once and with this
            // car.
            EXPECT_EQ(expected->getNumWheels(), 1u);
            EXPECT_EQ(expected->getWheel(0), wheel);
        }
    }
    EXPECT_TRUE(log.errors().empty());
}

// At the top of a scene the wheel's siblings are the scene's other top-level nodes.
TEST_F(PhysicsVehicleWheelTest, AtTheTopOfASceneAWheelBindsToTheNearestVehicleLeftInTheScene)
{
    Scene* scene = Scene::create();
    Node* first = scene->addNode("wheel");
    // The car to be removed is added between the wheel and the expected car, so it would be the
    // nearest next sibling if the search still saw it.
    makeVehicle(scene->addNode("gone"));
    PhysicsVehicle* expected = makeVehicle(scene->addNode("car"));
    scene->removeNode(scene->findNode("gone", false));
    PhysicsVehicleWheel* wheel = makeWheel(first);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->getBulletObject(), expected->getBulletObject());
    EXPECT_EQ(expected->getNumWheels(), 1u);

    // Appended after the car, this wheel finds it looking backwards, while the first one found it
    // looking forwards.
    PhysicsVehicleWheel* last = makeWheel(scene->addNode("last"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getBulletObject(), expected->getBulletObject());
    EXPECT_EQ(expected->getNumWheels(), 2u);
    // The log is read after the release, so an error logged while the scene goes away fails the
    // test too.
    scene->release();
    EXPECT_TRUE(log.errors().empty());
}

// Siblings without a vehicle in their subtrees are passed over, not walked
// one by one for every wheel (the two rows took 14 s that way).
TEST_F(PhysicsVehicleWheelTest, ManyWheelsFindTheirVehicleInProportion)
{
    // The count makes a quadratic walk show: in the first row the car is the first child, so wheel
    // number i has i earlier wheels between itself and the car. Summed over 20,000 wheels, that is
    // about 200 million siblings to step over.
    const unsigned int wheels = 20000;
    struct Row
    {
        const char* name;
        bool vehicleFirst;
    } rows[] = {
        {"20,000 wheels after their car", true},
        {"20,000 wheels among groups of nodes, with no vehicle anywhere", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Node* root = child(nullptr, Vector3::zero(), "root");
        PhysicsVehicle* car = row.vehicleFirst ? makeVehicle(child(root, Vector3::zero(), "car")) : nullptr;
        unsigned int bound = 0;
        // As a scene load builds its nodes: one parent appended so many children is told once.
        TransformBatch batch;
        for (unsigned int i = 0; i < wheels; ++i)
        {
            // Each wheel is made straight after its node is appended, so the search runs once per
            // wheel on a sibling list that is still growing. In the row without a car, two more
            // nodes hang below each one, giving a walk something to descend into.
            Node* node = child(root, Vector3::zero(), "w");
            if (!row.vehicleFirst)
                child(child(node));
            PhysicsVehicleWheel* wheel = makeWheel(node);
            ASSERT_TRUE(wheel);
            if (wheel->getBulletObject())
                ++bound;
        }
        EXPECT_EQ(bound, row.vehicleFirst ? wheels : 0u);
        if (car)
        {
            EXPECT_EQ(car->getNumWheels(), wheels);
        }
    }
    EXPECT_TRUE(log.errors().empty());
}

// Both wheels must read the same defaults except for the strut force cap. The unbound one must go
// on reading them after its setters are called.
TEST_F(PhysicsVehicleWheelTest, NewAndUnboundWheelsReadANewBulletWheel)
{
    // No keys are given, so nothing has set the connection offset; that is why the connection
    // point is still zero when it is read further down.
    PhysicsVehicleWheel* bound = wheelBeside(Vector3(1, 0, 2));
    PhysicsVehicleWheel* unbound = makeWheel(makeNode());
    ASSERT_TRUE(bound->getBulletObject());
    ASSERT_FALSE(unbound->getBulletObject());
    for (PhysicsVehicleWheel* wheel : {bound, unbound})
    {
        SCOPED_TRACE(wheel == bound ? "bound" : "unbound");
        // Bullet holds this as 500 centimetres and the getter converts it to 5.
        EXPECT_FLOAT_EQ(wheel->getStrutTravelMax(), 5.0f);
        EXPECT_FLOAT_EQ(wheel->getStrutRestLength(), 0.6f);
        EXPECT_FLOAT_EQ(wheel->getWheelRadius(), 0.5f);
        Vector3 v;
        wheel->getWheelDirection(&v);
        expectVector(Vector3(0, -1, 0), v, 0.0f);
        wheel->getWheelAxle(&v);
        expectVector(Vector3(-1, 0, 0), v, 0.0f);
        EXPECT_FLOAT_EQ(wheel->getRollInfluence(), 0.1f);
        EXPECT_FALSE(wheel->isSteerable());
        EXPECT_FLOAT_EQ(wheel->getStrutStiffness(), 5.88f);
        EXPECT_FLOAT_EQ(wheel->getStrutDampingCompression(), 0.83f);
        EXPECT_FLOAT_EQ(wheel->getStrutDampingRelaxation(), 0.88f);
        // A bound wheel's cap follows its chassis' mass of 100; an unbound one reads Bullet's.
        EXPECT_FLOAT_EQ(wheel->getStrutForceMax(), wheel == bound ? 750.0f : 6000.0f);
        EXPECT_FLOAT_EQ(wheel->getFrictionBreakout(), 10.5f);
    }
    expectVector(Vector3::zero(), toVector3(bulletWheel().m_chassisConnectionPointCS), 0.0f);

    // Setters reach no Bullet wheel when there is none.
    unbound->setSteerable(true);
    unbound->setWheelRadius(3.0f);
    unbound->setWheelDirection(Vector3(1, 0, 0));
    EXPECT_FALSE(unbound->isSteerable());
    // Still the default, not the 3 just set: the value is dropped, not kept for a later binding.
    EXPECT_EQ(unbound->getWheelRadius(), 0.5f);
    Vector3 direction;
    unbound->getWheelDirection(&direction);
    expectVector(Vector3(0, -1, 0), direction, 0.0f);
    EXPECT_TRUE(log.errors().empty());
}

// The order shows in two places. A repeated key ends with its last value, while the connection
// offset is worked out from whatever was set above it at that moment.
TEST_F(PhysicsVehicleWheelTest, FileKeysApplyInFileOrder)
{
    // wheelRadius is 0.25 when strutConnectionOffset is applied and 0.3 only afterwards. The
    // sideways nudge is therefore 0.068 x 0.25 = 0.017; with the final radius it would be 0.0204.
    // The direction has length 2 on purpose: without normalising, the rise would be 1.16 and not
    // 0.58.
    PhysicsVehicleWheel* wheel =
        wheelBeside(Vector3(1, 0, 2), "steerable = true\nwheelDirection = 0, -2, 0\nwheelAxle = 1, 0, 0\n"
                                      "strutRestLength = 1\nwheelRadius = 0.25\nstrutConnectionOffset = 0, 0.5, 0\n"
                                      "strutTravelMax = 0.2\nstrutStiffness = 20\nstrutDampingCompression = 2\n"
                                      "strutDampingRelaxation = 3\nstrutForceMax = 1000\nfrictionBreakout = 4\n"
                                      "rollInfluence = 0.5\nwheelRadius = 0.3\nwheelAxle = bad\nmass = 7");
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->isSteerable());
    // Bullet keeps the travel in centimetres.
    EXPECT_FLOAT_EQ(bulletWheel().m_maxSuspensionTravelCm, 20.0f);
    EXPECT_FLOAT_EQ(wheel->getStrutTravelMax(), 0.2f);
    EXPECT_EQ(wheel->getStrutStiffness(), 20.0f);
    EXPECT_EQ(wheel->getStrutDampingCompression(), 2.0f);
    EXPECT_EQ(wheel->getStrutDampingRelaxation(), 3.0f);
    EXPECT_EQ(wheel->getStrutForceMax(), 1000.0f);
    EXPECT_EQ(wheel->getFrictionBreakout(), 4.0f);
    EXPECT_EQ(wheel->getRollInfluence(), 0.5f);
    // The second wheelRadius key wins over the first.
    EXPECT_FLOAT_EQ(wheel->getWheelRadius(), 0.3f);
    EXPECT_EQ(wheel->getStrutRestLength(), 1.0f);
    // A vector that is not three floats changes nothing.
    Vector3 axle;
    // The last wheelAxle line does not parse, so the axle from the earlier line stays in force.
    wheel->getWheelAxle(&axle);
    expectVector(Vector3(1, 0, 0), axle, 0.0f);

    // The offset used the settings before it: up 0.58 x 1 along the
    // normalised direction, out 0.068 x 0.25 along the axle, towards the
    // wheel's side (+x here).
    expectVector(Vector3(1 + 0.017f, 0.58f + 0.5f, 2), toVector3(bulletWheel().m_chassisConnectionPointCS));
}

// The default point comes from the wheel's place and default sizes: 0.58 x 0.6 (rest length) =
// 0.348 up, and 0.068 x 0.5 (radius) = 0.034 outwards, to the side the wheel is on. At (-1, 0.5,
// -2) this gives (-1.034, 0.848, -2).
TEST_F(PhysicsVehicleWheelTest, TheConnectionOffsetIsFromADefaultPointBesideTheChassis)
{
    struct Case
    {
        Vector3 place;
        Vector3 connection;
    } cases[] = {
        {Vector3(1, 0, 2), Vector3(1.034f, 0.348f, 2)},
        {Vector3(-1, 0.5f, -2), Vector3(-1.034f, 0.848f, -2)},
        // Centred on the chassis: no nudge sideways.
        {Vector3(0, 0, 2), Vector3(0, 0.348f, 2)},
    };
    for (const Case& c : cases)
    {
        // The key is needed although its value is zero, as it is what moves the connection point
        // off the chassis' origin. Each pass has a new car, so Bullet wheel 0 is this wheel.
        PhysicsVehicleWheel* wheel = wheelBeside(c.place, "strutConnectionOffset = 0, 0, 0");
        expectVector(c.connection, toVector3(bulletWheel().m_chassisConnectionPointCS));
        Vector3 offset;
        // The getter gives the distance from the default point, not the connection point that
        // Bullet holds.
        wheel->getStrutConnectionOffset(&offset);
        expectVector(Vector3::zero(), offset);

        wheel->setStrutConnectionOffset(Vector3(0.5f, 0, 0));
        expectVector(c.connection + Vector3(0.5f, 0, 0), toVector3(bulletWheel().m_chassisConnectionPointCS));
        wheel->getStrutConnectionOffset(&offset);
        expectVector(Vector3(0.5f, 0, 0), offset);
    }
}

TEST_F(PhysicsVehicleWheelTest, TheWheelNodeFollowsItsStrutAtOnceOnlyForAJump)
{
    // Without keys the strut is attached at the chassis' origin and not above the wheel, and the
    // first jump below relies on that distance.
    PhysicsVehicleWheel* wheel = wheelBeside(Vector3(1, 0, 2));
    Node* car = vehicle->getNode();
    Node* node = wheel->getNode();
    // Without a physics step the simulated wheel stays where it is while
    // the car's node moves: the suspension seems to move by the opposite.
    auto strutOffset = [&]() {
        // transform places the node at its rest position plus the strut's offset. The check that x
        // and z match the rest position shows the offset acts along the strut alone, so the
        // difference in y is the whole of it.
        wheel->transform(node);
        const Vector3 rest = car->getTranslation() + Vector3(1, 0, 2);
        expectVector(Vector3(rest.x, node->getTranslationY(), rest.z), node->getTranslation());
        return node->getTranslationY() - rest.y;
    };

    wheel->update(0.0f);
    EXPECT_EQ(strutOffset(), 0.0f);

    // Before any step the wheel hangs at its rest length below its
    // connection point, here the chassis' origin, 2.24 from the wheel's
    // rest position: beyond twice the rest length (1.2), so at once.
    wheel->update(16.0f);
    EXPECT_FLOAT_EQ(strutOffset(), -0.6f);
    car->translateY(-100.0f);
    wheel->update(16.0f);
    const float settled = strutOffset();
    // The second drop is measured against the state after the first one, so only its own 100 units
    // count. That is far beyond 1.2, and the offset has to take all of it in a single update.
    car->translateY(-100.0f);
    wheel->update(16.0f);
    EXPECT_NEAR(strutOffset() - settled, 100.0f, 1e-3f);

    // Below it with a 60 ms response.
    const float before = strutOffset();
    car->translateY(-0.5f);
    wheel->update(16.0f);
    const float after = strutOffset();
    // The share taken in one frame is dt / (dt + 60): 16 / 76 of 0.5 is about 0.105, and the rest
    // is left for later frames.
    EXPECT_NEAR(after - before, 0.5f * 16.0f / 76.0f, 1e-4f);

    // A frame without time leaves it.
    car->translateY(-0.5f);
    // With no elapsed time the share is 0 / 60, so the offset must stay exactly as it was,
    // although the car has moved.
    wheel->update(0.0f);
    EXPECT_EQ(strutOffset(), after);
}

TEST_F(PhysicsVehicleWheelTest, EnablingAWheelIsNotSupported)
{
    PhysicsVehicleWheel* wheel = wheelBeside(Vector3(1, 0, 2));
    wheel->setEnabled(false);
    // Comparing the whole list also shows that the call logs once and nothing else.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"setEnabled -- Operation not supported "
                                                     "(PhysicsVehicleWheel::setEnabled(bool)). Use host vehicle "
                                                     "instead."});
    EXPECT_TRUE(wheel->isEnabled());
}

TEST_F(PhysicsVehicleWheelTest, ADirectionOrAxleWithoutLengthOrEndIsRefused)
{
    PhysicsVehicleWheel* wheel = wheelBeside(Vector3(1, 0, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neither vector can be normalised: one has no length, the other has a component that is not a
    // number.
    wheel->setWheelDirection(Vector3::zero());
    wheel->setWheelAxle(Vector3(nan, 0, 0));
    // The messages come in call order and take the wheel's name from its node's id.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "setWheelDirection -- Wheel 'wheel': direction (0, 0, 0) must be a finite vector of "
                                "finite length above 0; the wheel keeps its own.",
                                "setWheelAxle -- Wheel 'wheel': axle (nan, 0, 0) must be a finite vector of finite "
                                "length above 0; the wheel keeps its own."}));
    Vector3 direction;
    wheel->getWheelDirection(&direction);
    expectVector(Vector3(0, -1, 0), direction, 0.0f);
    Vector3 axle;
    wheel->getWheelAxle(&axle);
    expectVector(Vector3(-1, 0, 0), axle, 0.0f);
    // A short one is a direction all the same.
    wheel->setWheelDirection(Vector3(0, -1e-3f, 0));
    wheel->getWheelDirection(&direction);
    // Compared without tolerance, so the vector is stored as given and not normalised by the
    // setter. That happens only where a unit direction is needed, as in the connection offset.
    expectVector(Vector3(0, -1e-3f, 0), direction, 0.0f);
}

}
