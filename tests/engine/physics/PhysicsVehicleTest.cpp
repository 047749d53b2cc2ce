/*
 * Tests the raycast vehicle from its input formulas up to its life in the world. The first tests
 * call computeControls directly with a tuning and a speed, with no world at all. The others build
 * a car and its wheels under a common root, feed driver inputs through update and read the result
 * from Bullet's own vehicle and wheel records. Much of the rest is about lifetime: vehicle, wheels
 * and world are taken down in different orders, and the captured error log shows whether each
 * order is accepted quietly.
 */
#include "physics/PhysicsVehicle.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "PhysicsVehicleAccess.h"
#include "math/Ray.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsVehicleWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

// Steerdown fades the steering linearly from full to its gain and then holds it: at 50 of 100 with
// gain 0.25, 1 - 0.75 x 0.5 = 0.625. Boost runs the other way, from its gain at standstill to 1 at
// its speed: at 25 of 50 with gain 2, 2 - 1 x 0.5 = 1.5.
TEST(PhysicsVehicleControlsTest, InputsChangeWithSpeedAsTheTuningSays)
{
    // The rows are filled in by position, so the order of these fields has to match the table.
    struct Case
    {
        const char* name;
        // Changes a default tuning, so a row names only the settings it is about; whatever it
        // leaves alone must have no effect on the inputs.
        std::function<void(PhysicsVehicle::Tuning&)> tune;
        // In km/h, negative in reverse. Steerdown and boost go by the size of the speed, so -50
        // steers like 50, while brakedown and drivedown do nothing in reverse.
        float speed;
        float steering, braking, driving;
        // Brakedown and drivedown take off the square of the way from start to full. At 150
        // between 100 and 200 that is 0.5 squared, leaving 1 - 0.25 = 0.75. At 300 it is 2
        // squared, or 4: braking stops at 0, but driving goes on to 1 - 4 = -3 and so pulls
        // backwards. Any braking input sets driving to 0 instead.
        float expectedSteering, expectedBraking, expectedDriving;
    } cases[] = {
        {"defaults change nothing", [](PhysicsVehicle::Tuning&) {}, 80, 0.3f, 0, 0.7f, 0.3f, 0, 0.7f},
        {"defaults: braking alone", [](PhysicsVehicle::Tuning&) {}, 80, 0, 0.4f, 0, 0, 0.4f, 0},
        {"steerdown halfway", [](PhysicsVehicle::Tuning& t) { t.steerdownSpeed = 100; t.steerdownGain = 0.25f; },
         50, 1, 0, 0, 0.625f, 0, 0},
        {"steerdown at its speed", [](PhysicsVehicle::Tuning& t) { t.steerdownSpeed = 100; t.steerdownGain = 0.25f; },
         100, 1, 0, 0, 0.25f, 0, 0},
        {"steerdown beyond its speed",
         [](PhysicsVehicle::Tuning& t) { t.steerdownSpeed = 100; t.steerdownGain = 0.25f; }, 150, -1, 0, 0, -0.25f, 0,
         0},
        {"steerdown reversing", [](PhysicsVehicle::Tuning& t) { t.steerdownSpeed = 100; t.steerdownGain = 0.25f; },
         -50, 1, 0, 0, 0.625f, 0, 0},
        {"brakedown a quarter", [](PhysicsVehicle::Tuning& t) { t.brakedownStart = 100; t.brakedownFull = 200; }, 150,
         0, 1, 0, 0, 0.75f, 0},
        {"brakedown past full", [](PhysicsVehicle::Tuning& t) { t.brakedownStart = 100; t.brakedownFull = 200; }, 300,
         0, 1, 0, 0, 0, 0},
        {"brakedown never while reversing",
         [](PhysicsVehicle::Tuning& t) { t.brakedownStart = 100; t.brakedownFull = 200; }, -300, 0, 1, 0, 0, 1, 0},
        {"drivedown pulls backwards", [](PhysicsVehicle::Tuning& t) { t.drivedownStart = 100; t.drivedownFull = 200; },
         300, 0, 0, 1, 0, 0, -3},
        {"drivedown off while braking; braking wins",
         [](PhysicsVehicle::Tuning& t) { t.drivedownStart = 100; t.drivedownFull = 200; }, 300, 0, 0.1f, 1, 0, 0.1f,
         0},
        {"drivedown never while reversing",
         [](PhysicsVehicle::Tuning& t) { t.drivedownStart = 100; t.drivedownFull = 200; }, -300, 0, 0, 1, 0, 0, 1},
        {"boost at standstill", [](PhysicsVehicle::Tuning& t) { t.boostSpeed = 50; t.boostGain = 2; }, 0, 0, 0, 1, 0,
         0, 2},
        {"boost halfway", [](PhysicsVehicle::Tuning& t) { t.boostSpeed = 50; t.boostGain = 2; }, 25, 0, 0, 1, 0, 0,
         1.5f},
        {"boost reversing", [](PhysicsVehicle::Tuning& t) { t.boostSpeed = 50; t.boostGain = 2; }, -25, 0, 0, 1, 0, 0,
         1.5f},
        {"boost at its speed", [](PhysicsVehicle::Tuning& t) { t.boostSpeed = 50; t.boostGain = 2; }, 50, 0, 0, 1, 0,
         0, 1},
        {"boost beyond its speed", [](PhysicsVehicle::Tuning& t) { t.boostSpeed = 50; t.boostGain = 2; }, 80, 0, 0, 1,
         0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsVehicle::Tuning tuning;
        c.tune(tuning);
        // Starting the smoothed speed at the real one leaves the smoothing nothing to do, so a row
        // depends on its speed alone.
        float smooth = c.speed;
        const PhysicsVehicle::Controls controls =
            PhysicsVehicle::computeControls(tuning, c.speed, &smooth, 16.0f, c.steering, c.braking, c.driving);
        EXPECT_NEAR(controls.steering, c.expectedSteering, 1e-6f);
        EXPECT_NEAR(controls.braking, c.expectedBraking, 1e-6f);
        EXPECT_NEAR(controls.driving, c.expectedDriving, 1e-6f);
    }
}

TEST(PhysicsVehicleControlsTest, SpeedIsSmoothedOnlyOnTheWayDownAndGivesTheDownforce)
{
    PhysicsVehicle::Tuning tuning;
    tuning.downforce = 1.0f;

    // 36 km/h is 10 m/s: 0.6 x 10^2.
    float smooth = 36.0f;
    PhysicsVehicle::Controls controls = PhysicsVehicle::computeControls(tuning, 36.0f, &smooth, 16.0f, 0, 0, 0);
    expectVector(Vector3(0, -60, 0), controls.downforce, 1e-3f);

    // A paused frame adds none and leaves the smoothed speed.
    smooth = 36.0f;
    // With no time passed, the smoothed speed has to stay exactly 36 even though the real speed is
    // now 0.
    controls = PhysicsVehicle::computeControls(tuning, 0.0f, &smooth, 0.0f, 0, 0, 0);
    expectVector(Vector3::zero(), controls.downforce, 0.0f);
    EXPECT_EQ(smooth, 36.0f);

    smooth = 100.0f;
    PhysicsVehicle::computeControls(tuning, 0.0f, &smooth, 16.0f, 0, 0, 0);
    // In 16 ms the smoothed speed closes 16/1216 of the gap to 0, about 1.32, and ends near 98.68.
    EXPECT_FLOAT_EQ(smooth, 100.0f - 100.0f * 16.0f / 1216.0f);

    // Upwards there is no lag: a real speed above the smoothed one replaces it in a single frame,
    // 10 to 80.
    smooth = 10.0f;
    PhysicsVehicle::computeControls(tuning, 80.0f, &smooth, 16.0f, 0, 0, 0);
    EXPECT_EQ(smooth, 80.0f);
}

class PhysicsVehicleTest : public gameplay::test::PhysicsFixture
{
protected:
    /** A vehicle node with a box chassis of mass 800, in a root node that the fixture releases. */
    Node* vehicleNode(const Vector3& place = Vector3(0, 1.5f, 0), const Vector3& size = Vector3(3, 0.2f, 4))
    {
        // Each call starts a new root and replaces the members, so addWheel puts its wheels beside
        // the car made last. It needs this call first, since root is null until then.
        root = makeNode(Vector3::zero(), "root");
        Node* node = Node::create("car");
        node->setTranslation(place);
        // The root keeps the node from here on, so the creating reference can go and the returned
        // pointer stays good while the node is in the tree.
        root->addChild(node);
        node->release();
        PhysicsRigidBody::Parameters parameters(800.0f);
        vehicle = node->setCollisionObject(PhysicsCollisionObject::VEHICLE, PhysicsCollisionShape::box(size),
                                           &parameters)
                      ->asVehicle();
        return node;
    }

    /** A wheel on a new last child of the root, at place. */
    PhysicsVehicleWheel* addWheel(const Vector3& place, bool steerable = false)
    {
        Node* node = Node::create("wheel");
        node->setTranslation(place);
        // Comes before the wheel object is made, so that the wheel already has the car as a
        // sibling. No call hands the wheel to the vehicle; the shared root is the one tie given
        // here.
        root->addChild(node);
        node->release();
        PhysicsVehicleWheel* wheel =
            node->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL, PhysicsCollisionShape::box())
                ->asVehicleWheel();
        wheel->setSteerable(steerable);
        return wheel;
    }

    btRaycastVehicle* bullet() const { return PhysicsVehicleAccess::bulletVehicle(vehicle); }

    // Counts what is in the physics world. A chassis counts as one and its wheels add nothing, as
    // they are rays and not bodies.
    int worldObjects() const { return PhysicsControllerAccess::worldObjectCount(physics); }

    Node* root = nullptr;
    // Not owned. It dangles once the car's collision object is replaced, so a test that drops the
    // vehicle must go on through the node until vehicleNode sets this again.
    PhysicsVehicle* vehicle = nullptr;
    // Tests end by comparing this with an empty or an exact list, so one stray message fails them.
    LogCapture log;
};

TEST_F(PhysicsVehicleTest, AVehicleIsItsChassisInTheWorld)
{
    Node* node = vehicleNode();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(node->getCollisionObject(), vehicle);
    ASSERT_TRUE(vehicle->getRigidBody());
    // The vehicle has no Bullet object of its own and reports that of its chassis, so two engine
    // objects share one Bullet body.
    EXPECT_EQ(vehicle->getBulletObject(), vehicle->getRigidBody()->getBulletObject());
    EXPECT_EQ(vehicle->getRigidBody()->getMass(), 800.0f);
    // Bullet would otherwise put a chassis at rest to sleep, and a force set on a wheel does not
    // wake it.
    EXPECT_EQ(vehicle->getBulletObject()->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(vehicle->getShapeType(), PhysicsCollisionShape::SHAPE_NONE);
    EXPECT_EQ(worldObjects(), 1);
    // Right is X, up is Y and forward is Z, so driving towards +Z counts as positive speed.
    EXPECT_EQ(bullet()->getRightAxis(), 0);
    EXPECT_EQ(bullet()->getUpAxis(), 1);
    EXPECT_EQ(bullet()->getForwardAxis(), 2);
    EXPECT_EQ(vehicle->getNumWheels(), 0u);
    EXPECT_TRUE(log.errors().empty());
}

// The wheels' nodes are told of their moves once the update has placed them
// all: a listener may drop the vehicle there.
TEST_F(PhysicsVehicleTest, AWheelListenerMayDropTheVehicleItsUpdateMoves)
{
    Node* car = vehicleNode();
    // The first wheel's listener drops the vehicle while the second is still to be placed.
    PhysicsVehicleWheel* first = addWheel(Vector3(-1.5f, 1.0f, 1.5f));
    addWheel(Vector3(1.5f, 1.0f, 1.5f));
    // Takes the car's node as well as the wheel's, because it is the car's collision object that
    // goes when the first wheel moves.
    gameplay::test::DropOnMove dropper(first->getNode(), car);
    step();
    vehicle->update(16.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(dropper.told, 1);
    // Checked through the node, because the vehicle pointer is no longer valid after the update.
    EXPECT_EQ(car->getCollisionObject(), nullptr);
}

TEST_F(PhysicsVehicleTest, AFileGivesTheChassisAndTheTuningInFileOrder)
{
    Node* node = makeNode(Vector3(0, 2, 0));
    // steeringGain is given twice, and the later 0.3 has to win. wheelRadius is a wheel's setting;
    // on a vehicle it is passed over without an error.
    PhysicsCollisionObject* object = attach(node, "type = VEHICLE\nshape = BOX\nextents = 2, 1, 4\nmass = 500\n"
                                                  "steeringGain = 0.1\nsteeringGain = 0.3\nbrakingForce = 10\n"
                                                  "drivingForce = 20\nsteerdownSpeed = 30\nsteerdownGain = 0.4\n"
                                                  "brakedownStart = 50\nbrakedownFull = 60\ndrivedownStart = 70\n"
                                                  "drivedownFull = 80\nboostSpeed = 90\nboostGain = 1.5\n"
                                                  "downforce = 2\nwheelRadius = 9");
    ASSERT_TRUE(object);
    PhysicsVehicle* v = object->asVehicle();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getRigidBody()->getMass(), 500.0f);
    EXPECT_FLOAT_EQ(v->getSteeringGain(), 0.3f);
    EXPECT_EQ(v->getBrakingForce(), 10.0f);
    EXPECT_EQ(v->getDrivingForce(), 20.0f);
    EXPECT_EQ(v->getSteerdownSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(v->getSteerdownGain(), 0.4f);
    EXPECT_EQ(v->getBrakedownStart(), 50.0f);
    EXPECT_EQ(v->getBrakedownFull(), 60.0f);
    EXPECT_EQ(v->getDrivedownStart(), 70.0f);
    EXPECT_EQ(v->getDrivedownFull(), 80.0f);
    EXPECT_EQ(v->getBoostSpeed(), 90.0f);
    EXPECT_EQ(v->getBoostGain(), 1.5f);
    EXPECT_EQ(v->getDownforce(), 2.0f);
    EXPECT_TRUE(log.errors().empty());

    // The chassis reports what is wrong with it.
    EXPECT_FALSE(attach(node, "type = VEHICLE\nmass = 5"));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "create -- Missing 'shape' specifier for collision shape definition.",
                                "create -- Failed to create collision shape during rigid body creation."}));
    // The node's earlier vehicle is gone too: a failed replacement does not bring it back.
    EXPECT_EQ(worldObjects(), 0);
}

TEST_F(PhysicsVehicleTest, TheDriverInputsReachTheBulletWheels)
{
    vehicleNode();
    // Wheel 0 steers and wheel 1 does not. The checks below rely on this order, as wheels are
    // numbered in the order they are added.
    addWheel(Vector3(1, 1, 2), true);
    addWheel(Vector3(1, 1, -2));
    ASSERT_EQ(vehicle->getNumWheels(), 2u);

    // The vehicle stands still with its default settings, so each output is input times gain or
    // force: steering -0.5 x 0.5 = -0.25, driving 1 x 2000, braking 1 x 350. In the last row both
    // pedals are down and braking cancels the engine force.
    struct Case
    {
        float steering, braking, driving;
        float steeringValue, engineForce, brake;
    } cases[] = {
        {1, 0, 0, 0.5f, 0, 0},
        {-0.5f, 0, 1, -0.25f, 2000, 0},
        {0, 1, 1, 0, 0, 350},
    };
    for (const Case& c : cases)
    {
        // The same vehicle serves all rows, so a force left over from the row before would show up
        // as well.
        vehicle->update(16.0f, c.steering, c.braking, c.driving);
        EXPECT_FLOAT_EQ(bullet()->getSteeringValue(0), c.steeringValue);
        EXPECT_FLOAT_EQ(bullet()->getWheelInfo(1).m_engineForce, c.engineForce);
        EXPECT_FLOAT_EQ(bullet()->getWheelInfo(1).m_brake, c.brake);
        // Steerable wheels neither drive nor brake; the others do not steer.
        EXPECT_EQ(bullet()->getWheelInfo(0).m_engineForce, 0.0f);
        EXPECT_EQ(bullet()->getWheelInfo(0).m_brake, 0.0f);
        EXPECT_EQ(bullet()->getSteeringValue(1), 0.0f);
    }
}

TEST_F(PhysicsVehicleTest, WheelRaysPassThroughTheChassisAndStopAtGhostsAndCharacters)
{
    // The floor is 1 high and centred at 0.5, which puts its top at 1.
    boxNode(Vector3(0, 0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(20, 1, 20));
    vehicleNode(Vector3(0, 1.5f, 0), Vector3(3, 0.2f, 4));
    addWheel(Vector3(1, 1.5f, 1.5f));
    // The strut starts above the chassis (1.4 to 1.6) at 2; its ray ends
    // below the floor's top (1), at 2 - 0.6 - 0.5.
    PhysicsVehicleAccess::bulletWheel(vehicle, 0).m_chassisConnectionPointCS = btVector3(1, 0.5f, 1.5f);
    // Keeps the chassis from falling between cases, since the same car is used for all of them.
    physics->setGravity(Vector3::zero());

    struct Case
    {
        const char* name;
        PhysicsCollisionObject::Type blocker;
        bool ground;
        float groundHeight;
    } cases[] = {
        {"nothing between: the floor", PhysicsCollisionObject::NONE, true, 1.0f},
        {"a ghost between", PhysicsCollisionObject::GHOST_OBJECT, false, 0.0f},
        {"a character between", PhysicsCollisionObject::CHARACTER, false, 0.0f},
        {"a rigid body between", PhysicsCollisionObject::RIGID_BODY, true, 1.25f},
    };
    // The blocker is 0.1 thick and centred at 1.2, so it fills 1.15 to 1.25: below the chassis,
    // above the floor and right under the strut.
    Node* blocker = makeNode(Vector3(1, 1.2f, 1.5f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Setting a new type replaces the blocker of the case before, so there is never more than
        // one in the way.
        blocker->setCollisionObject(c.blocker, PhysicsCollisionShape::box(Vector3(1, 0.1f, 1)));
        step();
        const btWheelInfo::RaycastInfo& ray = bullet()->getWheelInfo(0).m_raycastInfo;
        // A ghost or a character ends the ray without counting as ground. The wheel then hangs in
        // the air, although the floor below is within reach.
        EXPECT_EQ(ray.m_isInContact, c.ground);
        if (c.ground)
        {
            EXPECT_NEAR(ray.m_contactPointWS.y(), c.groundHeight, 0.01f);
        }
    }
}

TEST_F(PhysicsVehicleTest, AnIndexPastTheWheelsIsAnError)
{
    vehicleNode();
    PhysicsVehicleWheel* wheel = addWheel(Vector3(1, 1, 2));
    EXPECT_EQ(vehicle->getWheel(0), wheel);
    // The number of wheels is the first index out of range. The call returns null and logs the
    // error.
    EXPECT_FALSE(vehicle->getWheel(vehicle->getNumWheels()));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{
                  "getWheel -- Vehicle 'car': wheel index 1 is out of range; the vehicle has 1 wheels."});
}

TEST_F(PhysicsVehicleTest, ADestroyedWheelEmptiesItsSlotAndItsBulletWheelGetsNoForce)
{
    vehicleNode();
    addWheel(Vector3(1, 1, -2));
    PhysicsVehicleWheel* doomed = addWheel(Vector3(-1, 1, -2));
    vehicle->update(16.0f, 0, 0, 1);
    EXPECT_EQ(bullet()->getWheelInfo(1).m_engineForce, 2000.0f);

    // Setting the type to NONE destroys the wheel object while its node stays in the tree.
    doomed->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    ASSERT_EQ(vehicle->getNumWheels(), 2u);
    // Null without an error, because index 1 is still in range. Keeping the slot leaves the
    // vehicle's indices in step with Bullet's, which also still has two wheels.
    EXPECT_FALSE(vehicle->getWheel(1));
    EXPECT_EQ(bullet()->getNumWheels(), 2);

    // Bullet's second wheel still holds the 2000 from the update above. The vehicle has to clear
    // it, or a wheel that no longer exists would go on driving the car.
    vehicle->update(16.0f, 0, 1, 1);
    EXPECT_EQ(bullet()->getWheelInfo(1).m_engineForce, 0.0f);
    EXPECT_EQ(bullet()->getWheelInfo(1).m_brake, 0.0f);
    EXPECT_EQ(bullet()->getWheelInfo(0).m_brake, 350.0f);
    step(3);
    EXPECT_TRUE(log.errors().empty());
}

// Listens to a wheel, so the controller tests it every update.
struct CountingListener : public PhysicsCollisionObject::CollisionListener
{
    void collisionEvent(EventType, const PhysicsCollisionObject::CollisionPair&, const Vector3&,
                        const Vector3&) override
    {
        ++events;
    }

    int events = 0;
};

TEST_F(PhysicsVehicleTest, ADestroyedVehicleLeavesTheWorldAndUnbindsItsWheels)
{
    boxNode(Vector3(0, 0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(20, 1, 20));
    Node* car = vehicleNode();
    PhysicsVehicleWheel* wheel = addWheel(Vector3(1, 1.4f, 2));
    // Differs from the default of 0.6, so the fall back to the default can be seen once the
    // vehicle is gone.
    wheel->setStrutRestLength(0.9f);
    CountingListener listener;
    wheel->addCollisionListener(&listener);
    step(5);
    // The floor and the chassis; the wheel is not in the world.
    EXPECT_EQ(worldObjects(), 2);

    // The wheel outlives its vehicle here and still has a listener, so the steps further down have
    // to cope with an unbound wheel that is being listened to.
    car->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(worldObjects(), 1);
    // An unbound wheel: no Bullet object, a new wheel's settings, no effect.
    EXPECT_FALSE(wheel->getBulletObject());
    EXPECT_EQ(wheel->getStrutRestLength(), 0.6f);
    wheel->setStrutRestLength(2.0f);
    // An unbound wheel does not store the new length and keeps reporting the default.
    EXPECT_EQ(wheel->getStrutRestLength(), 0.6f);
    const Vector3 before = wheel->getNode()->getTranslation();
    wheel->update(16.0f);
    wheel->transform(wheel->getNode());
    expectVector(before, wheel->getNode()->getTranslation(), 0.0f);
    EXPECT_FALSE(wheel->collidesWith(wheel));
    step(5);
    EXPECT_TRUE(log.errors().empty());

    // The wheel may go first too.
    vehicleNode();
    PhysicsVehicleWheel* first = addWheel(Vector3(1, 1.4f, 2));
    // The opposite order: here the vehicle has to carry on with an empty wheel slot through the
    // steps and the update that follow.
    first->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    step(5);
    vehicle->update(16.0f, 1, 0, 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsVehicleTest, VehiclesAndCharactersGoneAfterTheWorldLeaveNothingBehind)
{
    vehicleNode();
    addWheel(Vector3(1, 1, 2));
    Node* walker = makeNode(Vector3(5, 1, 0));
    walker->setCollisionObject(PhysicsCollisionObject::CHARACTER, PhysicsCollisionShape::capsule(0.5f, 2.0f));
    step();
    // Takes the world down while the vehicle, the wheel and the character still exist. Their own
    // destruction comes afterwards and must not reach for a world that is gone.
    physics->finalize();
    // The car is the root's first child, because vehicleNode adds it before any wheel.
    root->getFirstChild()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    walker->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsVehicleTest, EnablingActsOnTheChassisWhileTheNodeReachesTheBase)
{
    Node* node = vehicleNode();
    vehicle->setEnabled(false);
    EXPECT_FALSE(vehicle->getRigidBody()->isEnabled());
    // Bullet gives an object a broadphase handle while it is in the world, so null here means that
    // the chassis was really taken out.
    EXPECT_FALSE(vehicle->getBulletObject()->getBroadphaseHandle());
    step();
    vehicle->setEnabled(true);
    EXPECT_TRUE(vehicle->getBulletObject()->getBroadphaseHandle());
    EXPECT_TRUE(log.errors().empty());

    // The node's activity goes through the base operation, which the
    // controller refuses for a vehicle.
    node->setActive(false);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"removeCollisionObject -- Unsupported collision object type (3)."});
    // The refused call changed nothing: the node is inactive, but the chassis is still in the
    // world.
    EXPECT_TRUE(vehicle->getBulletObject()->getBroadphaseHandle());
}

// The controller refuses a wheel or a vehicle without touching the chassis,
// whose Bullet object they both report: rays keep finding the chassis itself,
// also after the wheel is gone.
TEST_F(PhysicsVehicleTest, SwitchingAWheelOrCarNodeLeavesTheChassisNamedAsItself)
{
    // The type is kept as a plain number because the expected message and the trace print it.
    struct Case
    {
        bool wheelNode;
        int type;
    } cases[] = {{true, PhysicsCollisionObject::VEHICLE_WHEEL}, {false, PhysicsCollisionObject::VEHICLE}};
    // Runs down the middle of the car and meets the chassis at its top, 1.5 + 0.1 = 1.6. The
    // wheel's node stands off to the side, and there is no floor to hit instead.
    const Ray down(Vector3(0, 5, 0), Vector3(0, -1, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Node* car = vehicleNode();
        PhysicsVehicleWheel* wheel = addWheel(Vector3(1, 1.4f, 2));
        Node* switched = c.wheelNode ? wheel->getNode() : car;
        // Drops what the round before logged, so the list below holds just the two refusals.
        log.clear();
        switched->setActive(false);
        switched->setActive(true);
        const std::string refused = " -- Unsupported collision object type (" + std::to_string(c.type) + ").";
        EXPECT_EQ(log.errors(), (std::vector<std::string>{"removeCollisionObject" + refused, "addCollisionObject" + refused}));

        PhysicsController::HitResult hit;
        ASSERT_TRUE(physics->rayTest(down, 10.0f, &hit));
        // Wheel, vehicle and chassis all report the same Bullet object, so a refused switch that
        // still renamed its owner would make the ray return the wheel or the vehicle here.
        EXPECT_EQ(hit.object, vehicle->getRigidBody());
        // Destroying the wheel must not clear the chassis's claim to the shared Bullet object
        // either, which the second ray checks.
        wheel->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        ASSERT_TRUE(physics->rayTest(down, 10.0f, &hit));
        ASSERT_EQ(hit.object, vehicle->getRigidBody());
        EXPECT_EQ(hit.object->getType(), PhysicsCollisionObject::RIGID_BODY);
        step();
        // The next round builds its car at the same place, so this one has to go or the ray could
        // hit the wrong chassis.
        car->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    }
}

TEST_F(PhysicsVehicleTest, ResetStopsTheChassisAndForgetsTheSmoothedSpeed)
{
    vehicleNode();
    PhysicsRigidBody* chassis = vehicle->getRigidBody();
    // 10 m/s along +Z is 10 x 3.6 = 36 km/h forwards.
    chassis->setLinearVelocity(0, 0, 10);
    chassis->setAngularVelocity(0, 1, 0);
    // The speed is worked out during the step, not when the velocity is set, so it has to run
    // before the speed is read.
    step();
    vehicle->update(16.0f, 0, 0, 0);
    EXPECT_NEAR(vehicle->getSpeedKph(), 36.0f, 1.0f);
    // Exactly equal, since a rising speed is taken over at once: the smoothed speed goes from 0 to
    // the full value in one update.
    EXPECT_EQ(vehicle->getSpeedSmoothKph(), vehicle->getSpeedKph());
    // Has to clear the smoothed speed itself; left to the updates, it would sink only slowly.
    vehicle->reset();
    expectVector(Vector3::zero(), chassis->getLinearVelocity(), 0.0f);
    expectVector(Vector3::zero(), chassis->getAngularVelocity(), 0.0f);
    EXPECT_EQ(vehicle->getSpeedSmoothKph(), 0.0f);

    // Backwards is negative.
    chassis->setLinearVelocity(0, 0, -10);
    step();
    EXPECT_NEAR(vehicle->getSpeedKph(), -36.0f, 1.0f);
}

}
