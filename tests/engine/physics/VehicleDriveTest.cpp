// A car and a walker on generated ground, driven headless the way a game
// would: a static floor, a height field with a ramp up to a plateau, a
// four-wheel car from a ".physics" file (front wheels steering) and a
// character from the same file.
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"

#include "CollisionRecorder.h"
#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "scene/HeightField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

const float FRAME_MS = 1000.0f / 60.0f;
const float RAMP_START = 40.0f;
const float RAMP_END = 52.0f;
const float PLATEAU = 2.0f;
// This and TRAVEL repeat strutRestLength and strutTravelMax from the wheel text below. Changing
// one without the other breaks the strut checks.
const float REST_LENGTH = 0.6f;
const float TRAVEL = 0.3f;

// Front and rear wheels differ only in steering.
const std::string WHEEL = R"(
    type = VEHICLE_WHEEL
    strutRestLength = 0.6
    strutTravelMax = 0.3
    strutStiffness = 20
    strutDampingCompression = 2.3
    strutDampingRelaxation = 4.4
    wheelRadius = 0.4
    strutConnectionOffset = 0, 0, 0
)";

// WHEEL is spliced in while this string is being initialised, so it has to be defined above. It
// begins with a line break, which ends the steerable line, and it supplies the type that both
// wheel blocks need.
const std::string PHYSICS = R"(
collisionObject car
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 800
}
collisionObject frontWheel
{
    steerable = true)" + WHEEL + R"(}
collisionObject rearWheel
{)" + WHEEL + R"(}
collisionObject walker
{
    type = CHARACTER
    shape = CAPSULE
    radius = 0.4
    height = 1.8
    mass = 70
    maxSlopeAngle = 45
}
)";

// Each test starts with a car standing just above the floor with four wheels bound to it. The
// wheel nodes are siblings of the car's node, so moving the car does not move them along.
class VehicleDriveTest : public gameplay::test::PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // The file has to be written before the car and wheels below are loaded from it.
        files.write("res/drive.physics", PHYSICS);
        // One unit thick and centred at -0.5, so the floor's top is at y = 0.
        boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(400, 1, 400));

        // 21 by 41 heights, one unit apart, centred on the node: level, then
        // up a ramp to a plateau, along +Z.
        HeightField* field = HeightField::create(21, 41);
        Node* ramp = makeNode(Vector3(0, 0, RAMP_START + 15.0f), "ramp");
        for (unsigned int row = 0; row < 41; ++row)
        {
            // Row 0 lies at z = 35 and row 40 at z = 75. Row 11, at z = 46, is halfway up the
            // ramp: 2 x 6 / 12 = 1.
            const float z = ramp->getTranslationZ() + static_cast<float>(row) - 20.0f;
            const float height = PLATEAU * std::min(1.0f, std::max(0.0f, (z - RAMP_START) / (RAMP_END - RAMP_START)));
            std::fill(field->getArray() + row * 21, field->getArray() + row * 21 + 21, height);
        }
        ramp->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(field));
        field->release();

        Node* root = makeNode(Vector3::zero(), "root");
        // The car is set up before its wheels, because each wheel looks for a vehicle beside it
        // when its object is set.
        carNode = child(root, "car", Vector3(0, 1, 0));
        car = carNode->setCollisionObject("res/drive.physics#car")->asVehicle();
        // The two places with positive z come first, which is why i < 2 picks the steering wheels
        // in the loop.
        const Vector3 places[] = {Vector3(0.9f, -0.3f, 1.4f), Vector3(-0.9f, -0.3f, 1.4f), Vector3(0.9f, -0.3f, -1.4f),
                                  Vector3(-0.9f, -0.3f, -1.4f)};
        for (int i = 0; i < 4; ++i)
        {
            Node* node = child(root, "wheel", carNode->getTranslation() + places[i]);
            node->setCollisionObject(i < 2 ? "res/drive.physics#frontWheel" : "res/drive.physics#rearWheel");
            offsets.push_back(places[i]);
        }
    }

    Node* child(Node* parent, const char* id, const Vector3& place)
    {
        // The parent holds the node after addChild, so the reference from create can be released
        // and the returned pointer stays valid as long as the parent keeps the node.
        Node* node = Node::create(id);
        node->setTranslation(place);
        parent->addChild(node);
        node->release();
        return node;
    }

    /** One frame: the physics step, then the car's own update. */
    void drive(float seconds, float steering, float braking, float driving)
    {
        // Rounded and not cut off, so a product just under a whole number does not lose a frame.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i)
            frame(steering, braking, driving);
    }

    void frame(float steering, float braking, float driving)
    {
        // The step runs first, so the car's update works on the chassis as this step left it. The
        // walker test also uses this with zero controls, just to let time pass.
        physics->update(FRAME_MS);
        car->update(FRAME_MS, steering, braking, driving);
    }

    /** Degrees the car has turned about Y from +Z. */
    float heading() const
    {
        // The back vector is the matrix's +Z axis, which is the way this car drives. atan2(x, z)
        // is 0 there and 90 when it faces +X.
        Vector3 back;
        carNode->getMatrix().getBackVector(&back);
        return std::atan2(back.x, back.z) * 57.29578f;
    }

    // The cosine of the car's tilt: 1 when level, 0 on its side. The limits used in the tests,
    // 0.95 and 0.9, stand for about 18 and 26 degrees.
    float uprightness() const
    {
        Vector3 up;
        carNode->getMatrix().getUpVector(&up);
        return up.normalize().y;
    }

    /** Each wheel node lies on its strut, within the strut's travel around its rest length. */
    void expectWheelsOnTheirStruts()
    {
        // The strut's direction turns with the car, so it is taken into world space.
        // transformVector leaves out the translation, and normalising removes any scale.
        Vector3 down;
        carNode->getMatrix().transformVector(Vector3(0, -1, 0), &down);
        down.normalize();
        for (unsigned int i = 0; i < car->getNumWheels(); ++i)
        {
            PhysicsVehicleWheel* wheel = car->getWheel(i);
            Vector3 rest;
            // Where the wheel would be if it were fixed to the car. It relies on offsets having
            // the same order as the car's wheels, which SetUp ensures by creating both in one
            // loop.
            carNode->getMatrix().transformPoint(offsets[i], &rest);
            const Vector3 along = wheel->getNode()->getTranslation() - rest;
            // The strut's top is 0.58 of the rest length above the rest position.
            const float length = along.dot(down) + 0.58f * REST_LENGTH;
            // With 0.02 of slack, the length may run from 0.28 to 0.92. A strut at its rest length
            // puts the wheel 0.6 - 0.348 = 0.252 below the rest position.
            EXPECT_NEAR(length, REST_LENGTH, TRAVEL + 0.02f) << "wheel " << i;
            // What is left after taking out the part along the strut is sideways drift, and there
            // should be none.
            EXPECT_NEAR((along - down * along.dot(down)).length(), 0.0f, 1e-4f) << "wheel " << i;
        }
    }

    Node* carNode = nullptr;
    PhysicsVehicle* car = nullptr;
    // Wheel places relative to the car, indexed like getWheel.
    std::vector<Vector3> offsets;
    LogCapture log;
};

TEST_F(VehicleDriveTest, TheCarIsBuiltFromItsFile)
{
    ASSERT_TRUE(car);
    ASSERT_EQ(car->getNumWheels(), 4u);
    EXPECT_TRUE(car->getWheel(0)->isSteerable());
    EXPECT_TRUE(car->getWheel(1)->isSteerable());
    EXPECT_FALSE(car->getWheel(2)->isSteerable());
    EXPECT_FALSE(car->getWheel(3)->isSteerable());
    EXPECT_FLOAT_EQ(car->getWheel(3)->getStrutTravelMax(), TRAVEL);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleDriveTest, DrivingGainsSpeedSteeringTurnsAndBrakingStops)
{
    // The car starts above the floor, so it gets a second to drop onto its wheels before anything
    // is measured.
    drive(1.0f, 0, 0, 0);
    const float startZ = carNode->getTranslationZ();
    EXPECT_NEAR(car->getSpeedKph(), 0.0f, 1.0f);
    expectWheelsOnTheirStruts();

    float speed = car->getSpeedKph();
    for (int second = 0; second < 3; ++second)
    {
        drive(1.0f, 0, 0, 1);
        // Each second has to add more than 5 km/h to the last, so a car that reaches its limit
        // early fails.
        EXPECT_GT(car->getSpeedKph(), speed + 5.0f) << "second " << second + 1;
        speed = car->getSpeedKph();
        expectWheelsOnTheirStruts();
    }
    EXPECT_GT(carNode->getTranslationZ() - startZ, 10.0f);
    EXPECT_NEAR(heading(), 0.0f, 2.0f);

    drive(2.0f, 1, 0, 0.3f);
    EXPECT_GT(std::fabs(heading()), 20.0f);
    EXPECT_GT(uprightness(), 0.95f);

    int frames = 0;
    // Stepped frame by frame to stop at the first one below 1 km/h. The limit of 300 frames, five
    // seconds, ends the loop if the brakes do not hold, and the checks after it tell the two
    // endings apart.
    while (std::fabs(car->getSpeedKph()) >= 1.0f && frames < 5 * 60)
    {
        frame(0, 1, 0);
        ++frames;
    }
    EXPECT_LT(std::fabs(car->getSpeedKph()), 1.0f);
    EXPECT_LT(frames, 5 * 60);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleDriveTest, TheCarClimbsTheRampUpright)
{
    // Starts the car at z = 15, which leaves 25 units of level floor before the ramp. The wheel
    // nodes are not children of the car, so the loop below moves them by the same distance.
    carNode->setTranslation(0, 1, RAMP_START - 25.0f);
    for (int i = 0; i < 4; ++i)
        car->getWheel(i)->getNode()->translateZ(RAMP_START - 25.0f);
    drive(0.5f, 0, 0, 0);

    // Starts at the highest value uprightness can have, so the first frame replaces it with a real
    // one if the car tilts at all.
    float lowest = 1.0f;
    int frames = 0;
    // Ends four units onto the plateau or after 15 seconds; the position check after the loop
    // shows which it was.
    while (carNode->getTranslationZ() < RAMP_END + 4.0f && frames < 15 * 60)
    {
        frame(0, 0, 0.8f);
        lowest = std::min(lowest, uprightness());
        expectWheelsOnTheirStruts();
        ++frames;
    }
    EXPECT_GT(carNode->getTranslationZ(), RAMP_END + 4.0f);
    EXPECT_GT(carNode->getTranslationY(), PLATEAU + 0.5f);
    // The ramp's own slope costs little, as the cosine of 9.5 degrees is about 0.986. The rest of
    // the margin is for pitching on the struts.
    EXPECT_GT(lowest, 0.9f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleDriveTest, AWalkerWalksJumpsLandsAndStopsAtAWall)
{
    Node* node = makeNode(Vector3(20, 0.9f, 0), "walker");
    PhysicsCharacter* walker = node->setCollisionObject("res/drive.physics#walker")->asCharacter();
    ASSERT_TRUE(walker);
    // The capsule is 1.8 high and the node is at its centre, so the feet are 0.9 below.
    auto feet = [node]() { return node->getTranslation() - Vector3(0, 0.9f, 0); };
    drive(0.5f, 0, 0, 0);

    walker->setForwardVelocity(3.0f);
    drive(2.0f, 0, 0, 0);
    // 3 units per second for two seconds.
    EXPECT_NEAR(feet().z, 6.0f, 0.2f);
    EXPECT_NEAR(feet().y, 0.0f, 0.01f);

    walker->setForwardVelocity(0.0f);
    walker->jump(1.0f);
    float highest = 0.0f;
    // The peak lies somewhere within the jump, so the height is sampled each frame. Two seconds
    // leave time to land again before the checks below.
    for (int i = 0; i < 2 * 60; ++i)
    {
        frame(0, 0, 0);
        highest = std::max(highest, feet().y);
    }
    EXPECT_NEAR(highest, 1.0f, 0.1f);
    EXPECT_NEAR(feet().y, 0.0f, 0.01f);
    EXPECT_EQ(walker->getCurrentVelocity().y, 0.0f);

    // A wall 4 ahead: its face at z = 10 - 0.5.
    boxNode(Vector3(20, 1, 10), PhysicsCollisionObject::RIGID_BODY, Vector3(10, 2, 1));
    walker->setForwardVelocity(3.0f);
    // Three seconds at this speed would carry the walker 9 units, well past the wall. It has to
    // stop with its centre one capsule radius, 0.4, short of the face.
    drive(3.0f, 0, 0, 0);
    EXPECT_NEAR(feet().z, 9.5f - 0.4f, 0.05f);
    EXPECT_NEAR(feet().x, 20.0f, 0.01f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleDriveTest, ListenersOnTheCarAndOnAWheelHearAGateItDrivesThrough)
{
    // A ghost gate across the road, 6 wide and 3 high, its near face at z = 7.5.
    Node* gate = boxNode(Vector3(0, 1, 8), PhysicsCollisionObject::GHOST_OBJECT, Vector3(6, 3, 1));
    PhysicsVehicleWheel* wheel = car->getWheel(0);
    // Lets the recorder write the objects as words, which the expected lines below are made of.
    const std::map<const PhysicsCollisionObject*, std::string> names{
        {car, "car"}, {wheel, "wheel"}, {gate->getCollisionObject(), "gate"}};
    std::vector<std::string> carHeard;
    std::vector<std::string> wheelHeard;
    gameplay::test::CollisionRecorder carListener(&carHeard, names);
    gameplay::test::CollisionRecorder wheelListener(&wheelHeard, names);
    car->addCollisionListener(&carListener);
    // The wheel's listener asks only for contacts with the gate, while the car's listener names no
    // partner.
    wheel->addCollisionListener(&wheelListener, gate->getCollisionObject());

    drive(1.0f, 0, 0, 0);
    // Settling on the wheels must not count as a contact of the chassis.
    EXPECT_TRUE(carHeard.empty());
    drive(4.0f, 0, 0, 1);
    // The chassis is 4 long and the gate ends at z = 8.5, so the car is clear of it once its
    // centre is past 10.5. At 12 the end of the contact must have been reported.
    ASSERT_GT(carNode->getTranslationZ(), 12.0f);
    // The car hears its chassis; the wheel, which has no body, hears its car's chassis as its own.
    EXPECT_EQ(carHeard, (std::vector<std::string>{"COLLIDING car gate", "NOT_COLLIDING car gate"}));
    EXPECT_EQ(wheelHeard, (std::vector<std::string>{"COLLIDING wheel gate", "NOT_COLLIDING wheel gate"}));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleDriveTest, ADisabledCarWaitsWhereItIsAndComesBackAtRest)
{
    drive(1.0f, 0, 0, 0);
    const Vector3 place = carNode->getTranslation();
    // Kept along with the place, to show that switching the car off and on restores exactly the
    // velocity it had and not merely zero.
    const Vector3 velocity = car->getRigidBody()->getLinearVelocity();
    car->setEnabled(false);
    // Driven while out of the world, it neither moves nor gathers speed for its return.
    drive(2.0f, 0.5f, 0, 1);
    expectVector(place, carNode->getTranslation(), 0.0f);
    car->setEnabled(true);
    expectVector(velocity, car->getRigidBody()->getLinearVelocity(), 0.0f);
    // Back in the world the car may settle a little on its struts, hence the tolerance in the next
    // check.
    drive(0.5f, 0, 0, 0);
    expectVector(place, carNode->getTranslation(), 0.05f);
    EXPECT_TRUE(log.errors().empty());
}

}
