// Numbers a file or a script hands to physics are untrusted: a wheel radius
// that is not above 0, and any setting that is no finite number (a gravity
// also when its length is not), would turn bodies, cars and characters into
// NaN. A file is refused by the key and nothing is made of it; a setter keeps
// the value it had; a car frame with such an argument, or whose forces
// overflow, hands Bullet none of them. The same holds for the numbers that
// reach Bullet by other doors (a shape made in code, a node's place, a turn)
// and for finite ones whose products overflow: one error each, and the rest
// of the world goes on.
#include "physics/PhysicsSetting.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "PhysicsVehicleAccess.h"
#include "TempDir.h"
#include "math/Ray.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsSpringConstraint.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/HeightField.h"
#include "scene/Model.h"
#include "scene/Scene.h"
#include "script/ScriptController.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <functional>
#include <sstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

// Four wheels around a chassis of 2 by 0.6 by 4, the front ones steering; wheels and chassis refused.
const char* const SETTING_CAR = R"(
collisionObject car
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 800
}
collisionObject frontWheel
{
    type = VEHICLE_WHEEL
    steerable = true
    strutStiffness = 20
    wheelRadius = 0.4
    strutConnectionOffset = 0, 0, 0
}
collisionObject rearWheel
{
    type = VEHICLE_WHEEL
    strutStiffness = 20
    wheelRadius = 0.4
    strutConnectionOffset = 0, 0, 0
}
collisionObject badWheel
{
    type = VEHICLE_WHEEL
    strutRestLength = 2
    wheelRadius = 0
}
collisionObject rollingWheel
{
    type = VEHICLE_WHEEL
    rollInfluence = 1e30
}
collisionObject heavyCar
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 1e30
}
collisionObject tonnesCar
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 1e17
}
collisionObject truck
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 40000
}
collisionObject heaviestTruck
{
    type = VEHICLE
    shape = BOX
    extents = 2, 0.6, 4
    mass = 1e6
}
collisionObject smallestWheel
{
    type = VEHICLE_WHEEL
    wheelRadius = 1e-6
}
collisionObject tinyWheel
{
    type = VEHICLE_WHEEL
    wheelRadius = 1e-40
}
collisionObject longWheel
{
    type = VEHICLE_WHEEL
    strutRestLength = 3e38
}
collisionObject hardWheel
{
    type = VEHICLE_WHEEL
    strutDampingCompression = 3e38
}
)";

// Shared ground for the tests below. SetUp writes the car file, car() and loadScene() build from
// text, drive() runs frames, and log collects the errors that each test compares word for word.
// Tests clear the log just before the call they judge, so that errors from building do not mix
// with it.
class PhysicsSettingTest : public gameplay::test::PhysicsFixture
{
protected:
    // A NaN compares unequal to itself, so a check that a value equals what it was before also
    // fails if the value turned NaN in between.
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    static constexpr float inf = std::numeric_limits<float>::infinity();
    // Physics takes its times in milliseconds: this is one frame at 60 a second, about 16.6667,
    // which is also how the vehicle's error messages print it.
    static constexpr float FRAME_MS = 1000.0f / 60.0f;

    // Inside this class and those derived from it, this name hides the gameplay::isFinite that
    // takes a Bullet transform. Code in here that needs the other one has to write the namespace
    // out, as goesOn does.
    static bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    void SetUp() override
    {
        // The base fixture comes first, then the file goes to disk, since car() names its objects
        // by "res/car.physics#id" and the file has to be there when a test first asks for one.
        PhysicsFixture::SetUp();
        files.write("res/car.physics", SETTING_CAR);
    }

    void TearDown() override
    {
        // The pointer is null when a test loaded no scene and also when its last load was refused,
        // so the check is needed in both cases.
        if (scene)
            scene->release();
    }

    /**
     * A car from the file at x on a floor, on node "car": the chassis named
     * and its four wheels on nodes "wheel0" to "wheel3", with the wheels
     * named in between made after the second, on nodes "extra".
     */
    PhysicsVehicle* car(float x, const Strings& between = Strings(), const std::string& chassis = "car",
                        float ground = 0.0f)
    {
        // The parameter ground, a height, hides the member ground, the floor's node, for the whole
        // of this method. The floor is therefore made through floor(), which sees the member.
        floor();
        Node* root = child(nullptr, Vector3::zero(), "root");
        // The chassis is 0.6 high, so with its centre 1 above the ground its underside starts 0.7
        // above it, and the car settles onto its wheels in the first frames.
        Node* node = child(root, Vector3(x, ground + 1, 0), "car");
        // When the file refuses the chassis this is null. The wheels are still made on their nodes
        // then, and the caller gets null back at the end.
        PhysicsCollisionObject* object = node->setCollisionObject(("res/car.physics#" + chassis).c_str());
        // Places relative to the chassis' centre. The first two, at z = 1.4, get the steerable
        // wheel and the last two, at z = -1.4, the rear one, so index 0 is a wheel that steers and
        // index 2 one that does not.
        const Vector3 places[] = {Vector3(0.9f, -0.3f, 1.4f), Vector3(-0.9f, -0.3f, 1.4f),
                                  Vector3(0.9f, -0.3f, -1.4f), Vector3(-0.9f, -0.3f, -1.4f)};
        for (int i = 0; i < 4; ++i)
        {
            // Extra wheels come in the middle of the car's own instead of at the end. If a refused
            // one were to join, it would take a place between good wheels, and the checks on the
            // count and on each index would see it.
            if (i == 2)
            {
                // Extra wheels sit at the centre of the chassis, where a strut that wrongly joined
                // the car would lift it off its four corners.
                for (const std::string& wheel : between)
                    child(root, node->getTranslation(), "extra")->setCollisionObject(("res/car.physics#" + wheel).c_str());
            }
            // Node ids "wheel0" to "wheel3" follow the order in which the wheels are made. The
            // tests rely on that order matching getWheel(i), since the expected messages name the
            // wheel by its node.
            child(root, node->getTranslation() + places[i], ("wheel" + std::to_string(i)).c_str())
                ->setCollisionObject(i < 2 ? "res/car.physics#frontWheel" : "res/car.physics#rearWheel");
        }
        // Null means that the chassis was refused. Rows that expect a refusal count on getting
        // null here and not on a crash.
        return object ? object->asVehicle() : nullptr;
    }

    /** A static floor whose top is at height 0, made once. */
    void floor()
    {
        // The box is 1 thick and centred at -0.5, so its top is at -0.5 + 0.5 = 0. The guard
        // matters because car() and goesOn() both call this, and a test may make several cars; two
        // floors in one place would touch each body twice.
        if (!ground)
            ground = boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(400, 1, 400));
    }

    // Runs the car for a number of frames with fixed controls. It steps the whole world each time,
    // so two cars that are to be compared must not each be driven through it: the world would then
    // take two steps a frame.
    void drive(PhysicsVehicle* vehicle, int frames, float steering, float braking, float driving)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The world steps first and the car's controls are applied after it, so the forces set
            // in one frame act in the world step of the next one.
            physics->update(FRAME_MS);
            vehicle->update(FRAME_MS, steering, braking, driving);
        }
    }

    // Two dynamic boxes, a at the origin and b at (2, 0, 0); then the given physics namespace.
    Scene* loadScene(const std::string& physicsNamespace)
    {
        // One block of text serves for both nodes, so the boxes a and b differ only in their
        // place. The constraint blocks of the tests refer to them by these two ids.
        const std::string box = "collisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1, 1, 1\nmass = 1\n}\n";
        // The physics text goes inside the scene's braces, after the nodes, so that the
        // constraints find a and b already described. The same file name is written again on each
        // call.
        files.write("s.scene", "scene s\n{\nnode a\n{\n" + box + "}\nnode b\n{\ntranslate = 2, 0, 0\n" + box + "}\n" +
                                   physicsNamespace + "}\n");
        // The scene of an earlier call is let go before the next load, so that its boxes and
        // constraints do not count among those the tests look for in the world.
        if (scene)
            scene->release();
        // A refused load leaves null here. This clears the pointer to the scene released just
        // above, so TearDown does not release it a second time.
        scene = Scene::load("s.scene");
        return scene;
    }

    // Null until floor() is first called, and then the floor's node. This is what makes the floor
    // a single one per test.
    Node* ground = nullptr;
    Scene* scene = nullptr;
    TempDir files;
    LogCapture log;
};

// Attaches one object per row from a file text with a single bad key. Each row must give no
// object, exactly one error that names the key and its range, and a world with as many objects as
// before.
TEST_F(PhysicsSettingTest, FileKeysThatAreNoFiniteNumbersAreRefused)
{
    // Each file is read for a node "file"; the errors name the object by it.
    const std::string wheelFile = "create -- Failed to load vehicle wheel 'file' from properties object; ";
    // A vehicle's chassis is a rigid body, so body keys such as angularDamping are refused with
    // this prefix even when the type is VEHICLE. Only the vehicle's own tuning keys are refused
    // with the vehicle prefix below.
    const std::string bodyFile = "create -- Failed to load physics rigid body 'file' from properties object; ";
    const std::string vehicleFile = "create -- Failed to load vehicle 'file' from properties object; ";
    const std::string characterFile = "create -- Failed to load physics character 'file' from properties object; ";
    // A file's text and the one error it must give. The text holds only the keys, as attach()
    // takes them.
    struct FileCase
    {
        std::string keys;
        std::string error;
    };
    // This list hides the fixture's member of the same name, the temporary directory, until the
    // end of the test.
    std::vector<FileCase> files = {
        {"type = VEHICLE_WHEEL\nwheelRadius = 0", wheelFile + "'wheelRadius' must be a number from 1e-06 to 1e+06."},
        {"type = VEHICLE_WHEEL\nwheelRadius = -0.5",
         wheelFile + "'wheelRadius' must be a number from 1e-06 to 1e+06."},
        {"type = VEHICLE_WHEEL\nwheelRadius = nan", wheelFile + "'wheelRadius' must be a number from 1e-06 to 1e+06."},
        {"type = VEHICLE_WHEEL\nstrutRestLength = inf", wheelFile + "'strutRestLength' must be a number from 0 to 1e+06."},
        {"type = VEHICLE_WHEEL\nstrutStiffness = nan", wheelFile + "'strutStiffness' must be a number from 0 to 1e+06."},
        {"type = VEHICLE_WHEEL\nstrutDampingCompression = -inf",
         wheelFile + "'strutDampingCompression' must be a number from 0 to 1e+06."},
        {"type = VEHICLE_WHEEL\nstrutDampingRelaxation = nan",
         wheelFile + "'strutDampingRelaxation' must be a number from 0 to 1e+06."},
        {"type = VEHICLE_WHEEL\nfrictionBreakout = 1e39", wheelFile + "'frictionBreakout' must be a finite number."},
        {"type = VEHICLE_WHEEL\nrollInfluence = nan", wheelFile + "'rollInfluence' must be a number from 0 to 1."},
        {"type = VEHICLE_WHEEL\nstrutConnectionOffset = nan, 0, 0",
         wheelFile + "'strutConnectionOffset' must be a vector of numbers from -1e+06 to 1e+06."},
        {"type = RIGID_BODY\nshape = BOX\nfriction = nan", bodyFile + "'friction' must be a finite number."},
        {"type = RIGID_BODY\nshape = BOX\nrestitution = inf", bodyFile + "'restitution' must be a number from 0 to 1."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\nlinearDamping = nan",
         bodyFile + "'linearDamping' must be a finite number."},
        {"type = VEHICLE\nshape = BOX\nmass = 10\nangularDamping = -inf",
         bodyFile + "'angularDamping' must be a finite number."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\ngravity = 0, nan, 0",
         bodyFile + "'gravity' must be a vector of length up to 1000."},
        // Each component is finite; the length is not.
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\ngravity = 0, -1e30, 0",
         bodyFile + "'gravity' must be a vector of length up to 1000."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\nlinearFactor = 1, nan, 1",
         bodyFile + "'linearFactor' must be a vector of numbers from 0 to 1."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\nangularFactor = inf, 1, 1",
         bodyFile + "'angularFactor' must be a vector of numbers from 0 to 1."},
        {"type = VEHICLE\nshape = BOX\nmass = 10\nanisotropicFriction = 1, 1, -inf",
         bodyFile + "'anisotropicFriction' must be a vector of numbers from 0 to 1."},
        {"type = CHARACTER\nshape = SPHERE\nradius = 0.5\nmaxStepHeight = nan",
         characterFile + "'maxStepHeight' must be a finite number."},
        {"type = CHARACTER\nshape = SPHERE\nradius = 0.5\nmaxSlopeAngle = inf",
         characterFile + "'maxSlopeAngle' must be a finite number."},
    };
    // Every tuning key, each after a good one of its own kind.
    const char* const tuning[] = {"steeringGain",   "brakingForce",  "drivingForce",   "steerdownSpeed",
                                  "steerdownGain",  "brakedownStart", "brakedownFull", "drivedownStart",
                                  "drivedownFull",  "boostSpeed",    "boostGain",      "downforce"};
    // The last value is written as a finite number but lies past the largest float, about 3.4e38,
    // so it has to be refused like an infinity.
    const char* const values[] = {"nan", "inf", "-inf", "1e39"};
    // The four bad values take turns over the twelve keys, three keys each: steeringGain gets nan,
    // brakingForce inf, drivingForce -inf, steerdownSpeed 1e39, and steerdownGain nan again. Each
    // text gives the key twice, first as 1 and then as the bad value.
    for (size_t i = 0; i < sizeof(tuning) / sizeof(tuning[0]); ++i)
        files.push_back({std::string("type = VEHICLE\nshape = BOX\nmass = 10\n") + tuning[i] + " = 1\n" + tuning[i] +
                             " = " + values[i % 4],
                         vehicleFile + "'" + tuning[i] + "' must be a finite number."});

    // Taken once before the loop, since no row may add to it. A body left behind by one row would
    // then show in that row and in the ones after it.
    const int objects = PhysicsControllerAccess::worldObjectCount(physics);
    for (const FileCase& c : files)
    {
        SCOPED_TRACE(c.keys);
        log.clear();
        // The node hangs below a fresh parent and away from the origin, and its id is the name the
        // expected messages carry.
        EXPECT_FALSE(attach(child(child(nullptr), Vector3(1, 0, 2), "file"), c.keys));
        // The whole list is compared, so a second error about the same key, or one from a later
        // stage that ran on after the refusal, fails the row.
        EXPECT_EQ(log.errors(), Strings{c.error});
        // Nothing of a refused object stays in the world.
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), objects);
    }

    // Made in code, a body's parameters are refused the same way.
    struct ParametersCase
    {
        // The arguments run in the order mass, friction, restitution, linear damping, angular
        // damping, kinematic, anisotropic friction, linear factor. The first row spoils the third
        // of them and the second row the eighth.
        PhysicsRigidBody::Parameters parameters;
        std::string error;
    } parameters[] = {
        {PhysicsRigidBody::Parameters(1.0f, 0.5f, nan),
         "PhysicsRigidBody -- Rigid body 'node': restitution must be a number from 0 to 1; no collision object "
         "is made."},
        {PhysicsRigidBody::Parameters(1.0f, 0.5f, 0.0f, 0.0f, 0.0f, false, Vector3::one(), Vector3(nan, 1, 1)),
         "PhysicsRigidBody -- Rigid body 'node': linearFactor must be a vector of numbers from 0 to 1; no "
         "collision object is made."},
    };
    for (const ParametersCase& c : parameters)
    {
        SCOPED_TRACE(c.error);
        log.clear();
        // The row is const and the call takes the address of its parameters, so it is handed a
        // copy.
        PhysicsRigidBody::Parameters given = c.parameters;
        EXPECT_FALSE(
            makeNode()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &given));
        EXPECT_EQ(log.errors(), Strings{c.error});
    }
}

// One line of a level file would give every dynamic body a gravity, or a
// constraint a frame, limit or spring, of NaN.
TEST_F(PhysicsSettingTest, SceneGravityAndConstraintNumbersThatAreNoFiniteNumbersFailTheLoad)
{
    // The messages name the constraint by its id in the file, here c, and not by the bodies it
    // joins, as the setters' messages do.
    const std::string constraint = "loadPhysics -- Failed to load constraint 'c' from properties object; ";
    // The type is part of the keys here. The function of the same name further down takes it as an
    // argument of its own.
    const auto joint = [](const std::string& keys) {
        return "physics\n{\nconstraint c\n{\nrigidBodyA = a\nrigidBodyB = b\n" + keys + "\n}\n}\n";
    };
    // A physics block and the one error with which the whole load must fail. In the gravity of
    // -1e30 each part is finite, but the square of its length would be 1e60, far past a float.
    struct Row
    {
        std::string physics;
        std::string error;
    } rows[] = {
        {"physics\n{\ngravity = 0, nan, 0\n}\n",
         "loadPhysics -- Failed to load physics from properties object; 'gravity' must be a vector of length up "
         "to 1000."},
        {"physics\n{\ngravity = 0, -1e30, 0\n}\n",
         "loadPhysics -- Failed to load physics from properties object; 'gravity' must be a vector of length up "
         "to 1000."},
        {joint("type = FIXED\nbreakingImpulse = nan"),
         constraint + "'breakingImpulse' must be a number from 0 to infinity."},
        {joint("type = GENERIC\ntranslationOffsetA = nan, 0, 0"),
         constraint + "'translationOffsetA' must be a vector of numbers from -1e+06 to 1e+06."},
        {joint("type = GENERIC\nrotationOffsetA = 0, 1, 0, inf"),
         constraint + "'rotationOffsetA' must be a finite rotation."},
        {joint("type = GENERIC\nlinearLowerLimit = -inf, 0, 0"),
         constraint + "'linearLowerLimit' must be a vector of numbers from -1e+06 to 1e+06."},
        {joint("type = HINGE\nrotationOffsetB = nan, 1, 0, 90"),
         constraint + "'rotationOffsetB' must be a finite rotation."},
        {joint("type = HINGE\nlimits = -45, inf"),
         constraint + "'limits' must be finite angles and a bounciness from 0 to 1."},
        {joint("type = SOCKET\ntranslationOffsetA = 0, 1, 0\ntranslationOffsetB = 0, 1e39, 0"),
         constraint + "'translationOffsetB' must be a vector of numbers from -1e+06 to 1e+06."},
        {joint("type = SPRING\nlinearStrengthY = nan"), constraint + "'linearStrengthY' must be a finite number."},
        {joint("type = SPRING\nangularDampingZ = 0.5\nangularUpperLimit = 1, nan, 0"),
         constraint + "'angularUpperLimit' must be a finite vector."},
        {joint("type = SPRING\nangularDampingZ = inf"), constraint + "'angularDampingZ' must be a number from 0 to 1."},
    };
    // Read before any load. A block that set the gravity first and refused it after would show as
    // a difference in the loop.
    const Vector3 gravity = physics->getGravity();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.physics);
        log.clear();
        // One bad number fails the scene as a whole, not just the constraint that carries it.
        EXPECT_EQ(loadScene(row.physics), nullptr);
        EXPECT_EQ(log.errors(), Strings{row.error});
        // The tolerance is 0: the world's gravity must be the very same numbers, not merely close
        // ones.
        expectVector(gravity, physics->getGravity(), 0.0f);
        // The nodes a and b come before the physics block and carry good bodies. After the failure
        // neither a constraint nor those bodies may remain in the world, which is what this count
        // and the next one check.
        EXPECT_EQ(PhysicsControllerAccess::world(physics)->getNumConstraints(), 0);
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);
    }

    // An infinite breaking impulse is Bullet's own: the constraint never breaks.
    log.clear();
    ASSERT_NE(loadScene(joint("type = FIXED\nbreakingImpulse = inf")), nullptr) << log.text();
    // This has to stop the test when it fails, because the next line takes the constraint at index
    // 0.
    ASSERT_EQ(PhysicsControllerAccess::world(physics)->getNumConstraints(), 1);
    EXPECT_EQ(PhysicsControllerAccess::world(physics)->getConstraint(0)->getBreakingImpulseThreshold(), inf);
}

// Hands each setter of a wheel, a body, a car, a character and the world one bad number. The
// getter must give the same value before and after, and the log one error. At the end the whole
// scene is driven for a second to show that nothing bad got through.
TEST_F(PhysicsSettingTest, SettersKeepTheirOwnValue)
{
    Node* root = child(nullptr, Vector3::zero(), "root");
    // The character and the loose box are placed 5 units to either side of the car, so that the
    // three do not touch when the scene is driven at the end.
    PhysicsVehicle* vehicle = car(0.0f);
    PhysicsVehicleWheel* wheel = vehicle->getWheel(0);
    PhysicsRigidBody* body = rigidBody(Vector3(5, 5, 0), PhysicsCollisionShape::box(), 1.0f, "box");
    PhysicsCharacter* character = child(root, Vector3(-5, 1, 0), "walker")
                                      ->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                           PhysicsCollisionShape::capsule(0.4f, 1.8f))
                                      ->asCharacter();
    ASSERT_TRUE(vehicle && wheel && body && character);
    // A bad number with the getter and setter of the value it is meant for. Setters that take two
    // numbers get a good one for the other, so the error can only be about the number under test;
    // the getter reads just that one.
    struct SetterCase
    {
        float value;
        std::function<float()> get;
        std::function<void(float)> set;
        std::string error;
    } setters[] = {
        {0.0f, [&] { return wheel->getWheelRadius(); }, [&](float v) { wheel->setWheelRadius(v); },
         "setWheelRadius -- Wheel 'wheel0': radius 0 must be a number from 1e-06 to 1e+06; the wheel keeps its own."},
        {-1.0f, [&] { return wheel->getWheelRadius(); }, [&](float v) { wheel->setWheelRadius(v); },
         "setWheelRadius -- Wheel 'wheel0': radius -1 must be a number from 1e-06 to 1e+06; the wheel keeps its own."},
        {nan, [&] { return wheel->getStrutRestLength(); }, [&](float v) { wheel->setStrutRestLength(v); },
         "setStrutRestLength -- Wheel 'wheel0': strut rest length nan must be a number from 0 to 1e+06; the wheel "
         "keeps its own."},
        {inf, [&] { return wheel->getStrutStiffness(); }, [&](float v) { wheel->setStrutStiffness(v); },
         "setStrutStiffness -- Wheel 'wheel0': strut stiffness inf must be a number from 0 to 1e+06; the wheel keeps "
         "its own."},
        {nan, [&] { return wheel->getStrutDampingCompression(); },
         [&](float v) { wheel->setStrutDampingCompression(v); },
         "setStrutDampingCompression -- Wheel 'wheel0': strut damping on compression nan must be a number from 0 to "
         "1e+06; the wheel keeps its own."},
        {-inf, [&] { return wheel->getStrutDampingRelaxation(); },
         [&](float v) { wheel->setStrutDampingRelaxation(v); },
         "setStrutDampingRelaxation -- Wheel 'wheel0': strut damping on relaxation -inf must be a number from 0 to "
         "1e+06; the wheel keeps its own."},
        {nan, [&] { return wheel->getFrictionBreakout(); }, [&](float v) { wheel->setFrictionBreakout(v); },
         "setFrictionBreakout -- Wheel 'wheel0': friction breakout nan must be a finite number; the wheel keeps its "
         "own."},
        {inf, [&] { return wheel->getRollInfluence(); }, [&](float v) { wheel->setRollInfluence(v); },
         "setRollInfluence -- Wheel 'wheel0': roll influence inf must be a number from 0 to 1; the wheel keeps its "
         "own."},
        {nan, [&] { return body->getFriction(); }, [&](float v) { body->setFriction(v); },
         "setFriction -- Rigid body 'box': friction nan must be a finite number; the body keeps its own."},
        {inf, [&] { return body->getRestitution(); }, [&](float v) { body->setRestitution(v); },
         "setRestitution -- Rigid body 'box': restitution inf must be a number from 0 to 1; the body keeps its own."},
        {nan, [&] { return body->getLinearDamping(); }, [&](float v) { body->setDamping(v, 0.0f); },
         "setDamping -- Rigid body 'box': linear damping nan must be a finite number; the body keeps its own."},
        {-inf, [&] { return body->getAngularDamping(); }, [&](float v) { body->setDamping(0.0f, v); },
         "setDamping -- Rigid body 'box': angular damping -inf must be a finite number; the body keeps its own."},
        {nan, [&] { return vehicle->getSteeringGain(); }, [&](float v) { vehicle->setSteeringGain(v); },
         "setSteeringGain -- Vehicle 'car': steering gain nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getBrakingForce(); }, [&](float v) { vehicle->setBrakingForce(v); },
         "setBrakingForce -- Vehicle 'car': braking force inf must be a finite number; the vehicle keeps its own."},
        {-inf, [&] { return vehicle->getDrivingForce(); }, [&](float v) { vehicle->setDrivingForce(v); },
         "setDrivingForce -- Vehicle 'car': driving force -inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getSteerdownSpeed(); }, [&](float v) { vehicle->setSteerdown(v, 0.5f); },
         "setSteerdown -- Vehicle 'car': steerdown speed nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getSteerdownGain(); }, [&](float v) { vehicle->setSteerdown(100.0f, v); },
         "setSteerdown -- Vehicle 'car': steerdown gain inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getBrakedownStart(); }, [&](float v) { vehicle->setBrakedown(v, 200.0f); },
         "setBrakedown -- Vehicle 'car': brakedown start nan must be a finite number; the vehicle keeps its own."},
        {-inf, [&] { return vehicle->getDrivedownFull(); }, [&](float v) { vehicle->setDrivedown(100.0f, v); },
         "setDrivedown -- Vehicle 'car': drivedown full -inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getBoostGain(); }, [&](float v) { vehicle->setBoost(50.0f, v); },
         "setBoost -- Vehicle 'car': boost gain nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getDownforce(); }, [&](float v) { vehicle->setDownforce(v); },
         "setDownforce -- Vehicle 'car': downforce inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return character->getMaxStepHeight(); }, [&](float v) { character->setMaxStepHeight(v); },
         "setMaxStepHeight -- Character 'walker': max step height nan must be a finite number; the character keeps its "
         "own."},
        {inf, [&] { return character->getMaxSlopeAngle(); }, [&](float v) { character->setMaxSlopeAngle(v); },
         "setMaxSlopeAngle -- Character 'walker': max slope angle inf must be a finite number; the character keeps its "
         "own."},
    };
    for (const SetterCase& c : setters)
    {
        SCOPED_TRACE(c.error);
        log.clear();
        // Read afresh for each row, as several rows work on the same object, and a good second
        // argument in an earlier row might have been taken or not.
        const float before = c.get();
        c.set(c.value);
        // An exact comparison is right here, because a kept value is not computed again. If the
        // setter had stored a NaN, the comparison would fail too, as a NaN equals nothing.
        EXPECT_EQ(c.get(), before);
        EXPECT_EQ(log.errors(), Strings{c.error});
    }

    // Forces and torques add up inside Bullet until the next step, so these rows read them from
    // Bullet's own body. No step runs between the calls, which means that a refused push must
    // leave the sums just as they were.
    btRigidBody* bullet = gameplay::test::bulletBody(body);
    // A good place off the body's centre, so that the impulse row goes down the path that also
    // turns the body. Only the impulse itself is bad there.
    const Vector3 here(0.5f, 0, 0);
    // The same idea as the rows above for settings of three numbers. Two kinds of refusal meet
    // here: a part that is not finite, and finite parts whose length is past a bound, such as a
    // gravity of 1e20 against 1000.
    struct VectorCase
    {
        Vector3 value;
        std::function<Vector3()> get;
        std::function<void(const Vector3&)> set;
        std::string error;
    } vectors[] = {
        {Vector3(nan, 0, 0),
         [&] {
             // The wheel writes its offset into a vector it is given, so the row wraps that into a
             // getter that returns one.
             Vector3 offset;
             wheel->getStrutConnectionOffset(&offset);
             return offset;
         },
         [&](const Vector3& v) { wheel->setStrutConnectionOffset(v); },
         "setStrutConnectionOffset -- Wheel 'wheel0': strut connection offset (nan, 0, 0) must be a vector of numbers "
         "from -1e+06 to 1e+06; the wheel keeps its own."},
        {Vector3(0, nan, 0), [&] { return body->getGravity(); }, [&](const Vector3& v) { body->setGravity(v); },
         "setGravity -- Rigid body 'box': gravity (0, nan, 0) must be a vector of length up to 1000; the body keeps "
         "its own."},
        {Vector3(0, -1e30f, 0), [&] { return body->getGravity(); }, [&](const Vector3& v) { body->setGravity(v); },
         "setGravity -- Rigid body 'box': gravity (0, -1e+30, 0) must be a vector of length up to 1000; the body keeps "
         "its own."},
        {Vector3(1, inf, 1), [&] { return body->getLinearFactor(); },
         [&](const Vector3& v) { body->setLinearFactor(v); },
         "setLinearFactor -- Rigid body 'box': linear factor (1, inf, 1) must be a vector of numbers from 0 to 1; the "
         "body keeps its own."},
        {Vector3(nan, 1, 1), [&] { return body->getAngularFactor(); },
         [&](const Vector3& v) { body->setAngularFactor(v.x, v.y, v.z); },
         "setAngularFactor -- Rigid body 'box': angular factor (nan, 1, 1) must be a vector of numbers from 0 to 1; "
         "the body keeps its own."},
        {Vector3(1, 1, -inf), [&] { return body->getAnisotropicFriction(); },
         [&](const Vector3& v) { body->setAnisotropicFriction(v); },
         "setAnisotropicFriction -- Rigid body 'box': anisotropic friction (1, 1, -inf) must be a vector of numbers "
         "from 0 to 1; the body keeps its own."},
        {Vector3(nan, 0, 0), [&] { return body->getLinearVelocity(); },
         [&](const Vector3& v) { body->setLinearVelocity(v); },
         "setLinearVelocity -- Rigid body 'box': linear velocity (nan, 0, 0) must be a vector of length up to 1e+07; "
         "the body keeps its own."},
        {Vector3(0, 0, inf), [&] { return body->getAngularVelocity(); },
         [&](const Vector3& v) { body->setAngularVelocity(v.x, v.y, v.z); },
         "setAngularVelocity -- Rigid body 'box': angular velocity (0, 0, inf) must be a vector of length up to "
         "3.40282e+38, at which its shape turns at 1e+07; the body keeps its own."},
        {Vector3(nan, 0, 0), [&] { return toVector3(bullet->getTotalForce()); },
         [&](const Vector3& v) { body->applyForce(v); },
         "applyForce -- Rigid body 'box': force (nan, 0, 0) must be a finite vector; the body keeps its own."},
        {Vector3(1, nan, 0), [&] { return toVector3(bullet->getTotalTorque()); },
         [&](const Vector3& v) { body->applyForce(Vector3(10, 0, 0), &v); },
         "applyForce -- Rigid body 'box': relative position (1, nan, 0) must be a finite vector; the body keeps its "
         "own."},
        {Vector3(0, inf, 0), [&] { return body->getLinearVelocity(); },
         [&](const Vector3& v) { body->applyImpulse(v, &here); },
         "applyImpulse -- Rigid body 'box': impulse (0, inf, 0) must be a finite vector; the body keeps its own."},
        {Vector3(0, 0, nan), [&] { return toVector3(bullet->getTotalTorque()); },
         [&](const Vector3& v) { body->applyTorque(v); },
         "applyTorque -- Rigid body 'box': torque (0, 0, nan) must be a finite vector; the body keeps its own."},
        {Vector3(-inf, 0, 0), [&] { return body->getAngularVelocity(); },
         [&](const Vector3& v) { body->applyTorqueImpulse(v); },
         "applyTorqueImpulse -- Rigid body 'box': torque impulse (-inf, 0, 0) must be a finite vector; the body keeps "
         "its own."},
        {Vector3(nan, -9.8f, 0), [&] { return physics->getGravity(); },
         [&](const Vector3& v) { physics->setGravity(v); },
         "setGravity -- World gravity (nan, -9.8, 0) must be a vector of length up to 1000; the world keeps its "
         "own."},
        {Vector3(1e20f, -9.8f, 0), [&] { return physics->getGravity(); },
         [&](const Vector3& v) { physics->setGravity(v); },
         "setGravity -- World gravity (1e+20, -9.8, 0) must be a vector of length up to 1000; the world keeps its "
         "own."},
    };
    for (const VectorCase& c : vectors)
    {
        SCOPED_TRACE(c.error);
        log.clear();
        const Vector3 before = c.get();
        c.set(c.value);
        // With a tolerance of 0, a push that was partly applied before its refusal is seen,
        // however small it is.
        expectVector(before, c.get(), 0.0f);
        EXPECT_EQ(log.errors(), Strings{c.error});
    }

    log.clear();
    // One second at 60 frames, steering and driving. Anything bad that had been stored without
    // showing in a getter would now spread through the car, the box or the character.
    drive(vehicle, 60, 0.5f, 0, 1);
    for (Node* node : {vehicle->getNode(), wheel->getNode(), body->getNode(), character->getNode()})
        EXPECT_TRUE(isFinite(node->getTranslationWorld())) << node->getId();
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Scripts reach the constraints' setters and the controller's factories with numbers of their own.
TEST_F(PhysicsSettingTest, ConstraintSettersAndFactoriesRefuseNumbersThatAreNotFinite)
{
    // The bodies hang in the air 2 apart, and their ids are the ones the messages use to name a
    // constraint, "joining 'a' and 'b'".
    PhysicsRigidBody* a = rigidBody(Vector3(0, 5, 0), PhysicsCollisionShape::box(), 1.0f, "a");
    PhysicsRigidBody* b = rigidBody(Vector3(2, 5, 0), PhysicsCollisionShape::box(), 1.0f, "b");
    ASSERT_TRUE(a && b);
    // The test owns these three. They are deleted when its body ends, before the fixture is torn
    // down, so the bodies they join are still there at that time.
    std::unique_ptr<PhysicsGenericConstraint> generic(physics->createGenericConstraint(a, b));
    std::unique_ptr<PhysicsHingeConstraint> hinge(
        physics->createHingeConstraint(a, Quaternion::identity(), Vector3(1, 0, 0), b));
    std::unique_ptr<PhysicsSpringConstraint> spring(physics->createSpringConstraint(a, b));
    ASSERT_TRUE(generic && hinge && spring);
    // Each constraint gets a value of the test's own first, so the rows compare with a number that
    // was put there on purpose.
    generic->setBreakingImpulse(100.0f);
    spring->setLinearStrengthY(5.0f);
    hinge->setLimits(-0.5f, 0.5f);
    // Limits, stiffness and damping are read from Bullet's constraints and not from the wrappers.
    // That shows what the solver will use, even if a wrapper kept a copy of its own.
    auto* bulletGeneric = PhysicsControllerAccess::bulletConstraint<btGeneric6DofConstraint>(generic.get());
    auto* bulletHinge = PhysicsControllerAccess::bulletConstraint<btHingeConstraint>(hinge.get());
    // Bullet numbers the six directions of such a constraint 0 to 2 for moving along x, y and z
    // and 3 to 5 for turning about them. Index 1 below is therefore the linear y and index 4 the
    // angular y.
    auto* bulletSpring = PhysicsControllerAccess::bulletConstraint<btGeneric6DofSpringConstraint>(spring.get());
    // Each part of it is finite, but its length is 0, so it cannot be scaled to a rotation. It
    // shows that the check covers more than NaN and infinity.
    const Quaternion none(0, 0, 0, 0);
    // Writes any count of numbers as one string, so that rows whose state is one number, three or
    // four fit into the same table. A NaN is written as a word and so differs from the number that
    // was there before.
    const auto text = [](std::initializer_list<float> values) {
        std::ostringstream out;
        for (float value : values)
            out << value << ' ';
        return out.str();
    };
    // A call and the state it must leave alone. For setters that is the value they would set; for
    // the factories it is the count of constraints in the world, as they have nothing to keep.
    struct Row
    {
        std::function<void()> call;
        // What the call must leave as it was.
        std::function<std::string()> state;
        std::string error;
    } rows[] = {
        {[&] { generic->setBreakingImpulse(nan); }, [&] { return text({generic->getBreakingImpulse()}); },
         "setBreakingImpulse -- Constraint joining 'a' and 'b': breaking impulse nan must be a number from 0 to "
         "infinity; the constraint keeps its own."},
        {[&] { generic->setRotationOffsetA(none); },
         [&] {
             // All four parts are compared, so a rotation that was only scaled or partly written
             // would show.
             const Quaternion& q = generic->getRotationOffsetA();
             return text({q.x, q.y, q.z, q.w});
         },
         "setRotationOffsetA -- Constraint joining 'a' and 'b': rotation offset A (0, 0, 0, 0) must be a finite "
         "rotation; the constraint keeps its own."},
        {[&] { generic->setTranslationOffsetB(Vector3(0, nan, 0)); },
         [&] {
             const Vector3& v = generic->getTranslationOffsetB();
             return text({v.x, v.y, v.z});
         },
         "setTranslationOffsetB -- Constraint joining 'a' and 'b': translation offset B (0, nan, 0) must be a vector "
         "of numbers from -1e+06 to 1e+06; the constraint keeps its own."},
        {[&] { generic->setLinearLowerLimit(Vector3(-inf, 0, 0)); },
         [&] {
             // Bullet gives its limits through an argument, so each row fills a local vector and
             // writes out its three parts.
             btVector3 v;
             bulletGeneric->getLinearLowerLimit(v);
             return text({v.x(), v.y(), v.z()});
         },
         "setLinearLowerLimit -- Constraint joining 'a' and 'b': linear lower limit (-inf, 0, 0) must be a vector of "
         "numbers from -1e+06 to 1e+06; the constraint keeps its own."},
        {[&] { generic->setAngularUpperLimit(Vector3(0, 0, nan)); },
         [&] {
             btVector3 v;
             bulletGeneric->getAngularUpperLimit(v);
             return text({v.x(), v.y(), v.z()});
         },
         "setAngularUpperLimit -- Constraint joining 'a' and 'b': angular upper limit (0, 0, nan) must be a finite "
         "vector; the constraint keeps its own."},
        {[&] { hinge->setLimits(-0.25f, inf); },
         [&] { return text({bulletHinge->getLowerLimit(), bulletHinge->getUpperLimit()}); },
         "setLimits -- Constraint joining 'a' and 'b': maximum angle inf must be a finite number; the constraint keeps "
         "its own."},
        {[&] { spring->setLinearStrengthY(nan); }, [&] { return text({bulletSpring->getStiffness(1)}); },
         "setStrength -- Constraint joining 'a' and 'b': spring strength nan must be a finite number; the constraint "
         "keeps its own."},
        {[&] { spring->setDamping(4, -inf); }, [&] { return text({bulletSpring->getDamping(4)}); },
         "setDamping -- Constraint joining 'a' and 'b': spring damping -inf must be a number from 0 to 1; the "
         "constraint keeps its own."},
        {[&] { EXPECT_FALSE(physics->createGenericConstraint(a, Quaternion(nan, 0, 0, 1), Vector3::zero(), b)); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createGenericConstraint -- Constraint joining 'a' and 'b': rotation offset A must be a finite rotation; no "
         "constraint is made."},
        {[&] { EXPECT_FALSE(physics->createHingeConstraint(a, Quaternion::identity(), Vector3(inf, 0, 0))); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createHingeConstraint -- Constraint joining 'a' to the world: translation offset A must be a vector of "
         "numbers from -1e+06 to 1e+06; no constraint is made."},
        {[&] { EXPECT_FALSE(physics->createSocketConstraint(a, Vector3::zero(), b, Vector3(0, 0, nan))); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createSocketConstraint -- Constraint joining 'a' and 'b': translation offset B must be a vector of numbers "
         "from -1e+06 to 1e+06; no constraint is made."},
        {[&] {
             // Only the second body's rotation is bad. The arguments before it are good, so this
             // shows that the second frame is checked as well as the first.
             EXPECT_FALSE(physics->createSpringConstraint(a, Quaternion::identity(), Vector3::zero(), b, none,
                                                          Vector3::zero()));
         },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createSpringConstraint -- Constraint joining 'a' and 'b': rotation offset B must be a finite rotation; no "
         "constraint is made."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        log.clear();
        // Taken before each call and compared after it, so that the rows do not depend on the
        // order in which they stand.
        const std::string before = row.state();
        row.call();
        EXPECT_EQ(row.state(), before);
        EXPECT_EQ(log.errors(), Strings{row.error});
    }

    // Bullet's own breaking impulse, infinite, is one that never breaks.
    log.clear();
    // The one infinity that is accepted: the range for this setting runs from 0 to infinity with
    // infinity included, while -inf and NaN are refused.
    generic->setBreakingImpulse(inf);
    EXPECT_EQ(generic->getBreakingImpulse(), inf);
    // The constraints now act on the falling pair for 60 steps with the values they kept, and both
    // bodies must still have finite places.
    step(60);
    EXPECT_TRUE(isFinite(a->getNode()->getTranslationWorld()) && isFinite(b->getNode()->getTranslationWorld()));
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Calls the car's update with one bad argument at a time and checks that it changed nothing:
// neither the smoothed speed, nor the engine force on a rear wheel, nor the steering of a front
// wheel.
TEST_F(PhysicsSettingTest, ACarFrameWithAnArgumentThatIsNotFiniteIsIgnored)
{
    PhysicsVehicle* vehicle = car(0.0f);
    ASSERT_TRUE(vehicle);
    // The car is driven for a second first, so that it has a speed and an engine force of its own
    // to keep.
    drive(vehicle, 60, 0, 0, 1);
    btRaycastVehicle* bullet = PhysicsVehicleAccess::bulletVehicle(vehicle);
    // The four arguments of one update and the error it must give. The message lists all four, the
    // good ones too, which is why 16.6667 stands in three of them.
    struct Frame
    {
        float elapsedTime, steering, braking, driving;
        std::string error;
    } frames[] = {
        {nan, 0, 0, 1,
         "update -- Vehicle 'car': elapsed time nan, steering 0, braking 0 and driving 1 must be finite numbers; the "
         "vehicle ignores the frame."},
        {FRAME_MS, inf, 0, 1,
         "update -- Vehicle 'car': elapsed time 16.6667, steering inf, braking 0 and driving 1 must be finite numbers; "
         "the vehicle ignores the frame."},
        {FRAME_MS, 0, nan, 1,
         "update -- Vehicle 'car': elapsed time 16.6667, steering 0, braking nan and driving 1 must be finite numbers; "
         "the vehicle ignores the frame."},
        {FRAME_MS, 0, 0, -inf,
         "update -- Vehicle 'car': elapsed time 16.6667, steering 0, braking 0 and driving -inf must be finite "
         "numbers; the vehicle ignores the frame."},
    };
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.error);
        log.clear();
        // The speed and the force are read again for each row. There is no world step in between,
        // so only the update under test could change them.
        const float smooth = vehicle->getSpeedSmoothKph();
        // Wheel 2 is the first of the rear wheels, made without steering.
        const float engine = bullet->getWheelInfo(2).m_engineForce;
        vehicle->update(f.elapsedTime, f.steering, f.braking, f.driving);
        EXPECT_EQ(log.errors(), Strings{f.error});
        EXPECT_EQ(vehicle->getSpeedSmoothKph(), smooth);
        EXPECT_EQ(bullet->getWheelInfo(2).m_engineForce, engine);
        // Wheel 0 can steer, and the car has been driven straight up to here, so its angle must
        // still be exactly 0 after the row that steers by infinity.
        EXPECT_EQ(bullet->getWheelInfo(0).m_steering, 0.0f);
    }
    log.clear();
    // After the four ignored frames the car takes good ones again. A smoothed speed that had taken
    // in a NaN could not pass the comparison that follows.
    drive(vehicle, 60, 0, 0, 1);
    EXPECT_GT(vehicle->getSpeedSmoothKph(), 5.0f);
    EXPECT_TRUE(isFinite(vehicle->getNode()->getTranslationWorld()));
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Finite tuning can still overflow at some speed; Bullet's speeds have no
// bound, so the forces are checked every frame instead. A downforce this
// large that does not overflow would throw the car through the ground at
// once: the chassis refuses it as a push past Bullet's bounds.
TEST_F(PhysicsSettingTest, ACarFrameWhoseForcesOverflowAppliesNone)
{
    // A tuning that the setters accept, since each number in it is finite, but whose products
    // leave the range of a float once the car moves.
    struct Case
    {
        const char* what;
        std::function<void(PhysicsVehicle*)> tune;
    } cases[] = {
        {"a downforce that overflows with the speed squared", [](PhysicsVehicle* v) { v->setDownforce(1e38f); }},
        {"a drive fade whose speeds nearly meet", [](PhysicsVehicle* v) { v->setDrivedown(0.0f, 1e-36f); }},
        {"a boosted driving force", [](PhysicsVehicle* v) {
             // 3e38 is a float and passes its own check, but with a boost gain of 2 the product is
             // 6e38, past the largest float of about 3.4e38.
             v->setDrivingForce(3e38f);
             v->setBoost(50.0f, 2.0f);
         }},
    };
    // Tells whether an error is one of the two that may come up here: forces that are not finite,
    // or a finite push that the chassis refuses as too large. The speed or force in the middle of
    // the text varies, so only the start and the end are compared.
    const auto refusal = [](const std::string& error) {
        const std::string start = "update -- Vehicle 'car': its forces at ";
        const std::string end = " km/h are no finite numbers; the frame applies none.";
        const std::string push = "applyForce -- Rigid body 'car': force ";
        const std::string kept = ", which must be a vector of length up to 1e+07; the body keeps its own.";
        // The size is checked first because the subtraction works on unsigned numbers. With a tail
        // longer than the error it would wrap around to a huge position, and compare would throw.
        const auto ends = [&error](const std::string& tail) {
            return error.size() > tail.size() && error.compare(error.size() - tail.size(), tail.size(), tail) == 0;
        };
        return (error.compare(0, start.size(), start) == 0 && ends(end)) ||
               (error.compare(0, push.size(), push) == 0 && ends(kept));
    };
    // Each case has a car of its own, at x = 10, 20 and 30. The earlier ones stay in the world but
    // get no further updates, and the distance keeps them apart.
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PhysicsVehicle* vehicle = car(x += 10.0f);
        ASSERT_TRUE(vehicle);
        // Half a second without any controls, to let the car settle on its wheels before its
        // tuning changes.
        drive(vehicle, 30, 0, 0, 0);
        // Cleared before the tuning and not after it. An error from one of the setters would then
        // land among those judged below, match neither text and fail the case.
        log.clear();
        c.tune(vehicle);
        btRaycastVehicle* bullet = PhysicsVehicleAccess::bulletVehicle(vehicle);
        // The frames run one by one so that the wheels can be looked at after each. The failure
        // message then names the first frame and wheel at which a number went bad.
        for (int frame = 0; frame < 60; ++frame)
        {
            drive(vehicle, 1, 0.5f, 0, 1);
            for (int i = 0; i < bullet->getNumWheels(); ++i)
            {
                const btWheelInfo& wheel = bullet->getWheelInfo(i);
                // These are the three numbers the car hands to Bullet for each wheel. A frame
                // whose forces overflow must leave finite ones there, since the next world step
                // would carry anything else into the chassis.
                ASSERT_TRUE(std::isfinite(wheel.m_engineForce) && std::isfinite(wheel.m_brake) &&
                            std::isfinite(wheel.m_steering))
                    << "frame " << frame << ", wheel " << i;
            }
        }
        EXPECT_TRUE(isFinite(vehicle->getNode()->getTranslationWorld()));
        const Quaternion rotation = vehicle->getNode()->getRotation();
        EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                    std::isfinite(rotation.w));
        const Strings errors = log.errors();
        // At least one refusal must have come up. Without it the tuning never overflowed and the
        // finite numbers above would prove nothing.
        ASSERT_FALSE(errors.empty());
        for (const std::string& error : errors)
            EXPECT_TRUE(refusal(error)) << error;
    }
}

// Bullet never gives back a wheel it was handed: a wheel refused by its file
// must not have joined the car.
TEST_F(PhysicsSettingTest, ARefusedWheelLeavesTheCarItsGoodWheelsOnly)
{
    // Two cars that differ only in the refused wheel, 10 units apart on the same floor. The plain
    // one gives the height that the other has to match.
    PhysicsVehicle* plain = car(-5.0f);
    PhysicsVehicle* refused = car(5.0f, {"badWheel"});
    ASSERT_TRUE(plain && refused);
    EXPECT_EQ(log.errors(),
              Strings{"create -- Failed to load vehicle wheel 'extra' from properties object; 'wheelRadius' must be a "
                      "number from 1e-06 to 1e+06."});

    // Both cars stand on the same four wheels: a long strut at the chassis' centre would lift one.
    for (int i = 0; i < 60; ++i)
    {
        // One world step serves both cars, followed by an update of each. Calling drive() for each
        // of them would step the world twice per frame.
        physics->update(FRAME_MS);
        plain->update(FRAME_MS, 0, 0, 0);
        refused->update(FRAME_MS, 0, 0, 0);
    }
    // The refused wheel asks for a strut 2 long at the centre of the chassis. Had it joined the
    // car in Bullet, this height would come out different from that of the plain car.
    EXPECT_NEAR(refused->getNode()->getTranslationY(), plain->getNode()->getTranslationY(), 0.01f);

    EXPECT_EQ(refused->getNumWheels(), 4u);
    // The engine's count and Bullet's are checked apart, as each side keeps a list of wheels and
    // the refused one could be left in only one of them.
    EXPECT_EQ(PhysicsVehicleAccess::bulletVehicle(refused)->getNumWheels(), 4);
    for (unsigned int i = 0; i < refused->getNumWheels(); ++i)
        EXPECT_TRUE(refused->getWheel(i)) << i;
}


// Named ahead of its definition because the functions in GateRow take it by reference, while the
// fixture itself is defined only after the row type.
class GateWorld;

/** A number handed to physics by some door, and the errors it must give. */
struct GateRow
{
    // Also becomes the name of the test in the reports, so it may hold only letters, digits and
    // underscores and must be unique within its table. It is a bare pointer, so the text has to
    // outlive the row.
    const char* name;
    // Hands the number over; it may set the fixture's frame to act each frame after.
    std::function<void(GateWorld&)> hand;
    // The whole log after the frames, in order. An empty list means that the number must be
    // accepted without a word. As the world runs on for 120 frames, an error repeated each frame
    // fails the row.
    Strings errors;
    // Checks, after the frames, what the row made.
    std::function<void(GateWorld&)> after = nullptr;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// GateRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const GateRow& row, std::ostream* out)
{
    *out << row.name;
}

// The rows reach the fixture's helpers through these.
class GateWorld : public PhysicsSettingTest
{
public:
    using PhysicsFixture::attach;

    // A node without a parent, so its place here is also its place in the world.
    Node* node(const Vector3& place, const char* id) { return child(nullptr, place, id); }

    // A box of edge 1 with friction 0.5 and neither bounce nor damping, so it comes to rest with
    // its centre 0.5 above whatever it lies on. A mass of 0 makes it static. It returns null when
    // physics refuses the body, which several rows expect.
    PhysicsRigidBody* body(const Vector3& place, float mass, const char* id = "body", bool kinematic = false)
    {
        PhysicsRigidBody::Parameters parameters(mass, 0.5f, 0.0f, 0.0f, 0.0f, kinematic);
        PhysicsCollisionObject* object = node(place, id)->setCollisionObject(
            PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()), &parameters);
        return object ? object->asRigidBody() : nullptr;
    }

    /** A character walking along x on the floor. */
    PhysicsCharacter* walker()
    {
        // The capsule is 1.8 high in all, so its centre rests 0.9 above the floor; it starts at 1
        // and drops the last 0.1. The walking speed makes sure that it moves in the frames that
        // follow.
        PhysicsCollisionObject* object = node(Vector3(0, 1, 0), "walker")
                                             ->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                                  PhysicsCollisionShape::capsule(0.4f, 1.8f));
        object->asCharacter()->setVelocity(1, 0, 0);
        return object->asCharacter();
    }

    /** Two boxes hinged in the air, b swinging fast against its limits. */
    PhysicsHingeConstraint* hinge()
    {
        // The first body has mass 0 and stays put, so only the second swings. The offsets meet
        // halfway: 0 + 0.75 and 1.5 - 0.75 are both x = 0.75.
        PhysicsRigidBody* a = body(Vector3(0, 3, 0), 0.0f, "a");
        PhysicsRigidBody* b = body(Vector3(1.5f, 3, 0), 1.0f, "b");
        // At 50 radians a second the box turns by about 0.83 in one frame of 1/60 s. Limits of 1
        // either way are reached within two frames, and the bounciness then comes into play.
        b->setAngularVelocity(Vector3(0, 0, 50));
        return physics->createHingeConstraint(a, Quaternion::identity(), Vector3(0.75f, 0, 0), b,
                                              Quaternion::identity(), Vector3(-0.75f, 0, 0));
    }

    /** A car from the file at x, driven each frame when it was made, with the wheels named made among its own. */
    PhysicsVehicle* drivenCar(float x, const Strings& between = Strings(), const std::string& chassis = "car")
    {
        // The name of the chassis is passed on so that rows can ask for one that the file must
        // refuse. The car is null then.
        PhysicsVehicle* vehicle = car(x, between, chassis);
        // The controls are set up only for a car that exists. The function keeps a bare pointer to
        // it, so the car has to stay alive for all the frames that goesOn runs.
        if (vehicle)
            frame = [vehicle] { vehicle->update(FRAME_MS, 0.3f, 0.0f, 1.0f); };
        return vehicle;
    }

    // The rows are functions outside the class and cannot reach its protected members. This and
    // controller() open just what they need.
    Scene* load(const std::string& physicsNamespace) { return loadScene(physicsNamespace); }

    PhysicsController* controller() { return physics; }

    /**
     * Runs script lines after these globals: physics, the game's controller;
     * gateScene, a scene; body(id, x, y, z, mass, shape), a rigid body (a unit box
     * by default) on a new node of the scene; pair(), bodies a and b in the air.
     */
    void lua(const std::string& chunk)
    {
        // The state belongs to the game, so globals set by one call, the scene among them, are
        // still there at the next call within the same state.
        lua_State* state = game->getScriptController()->getLuaState();
        // The globals are defined again on each call, but the scene is taken over if there is one
        // already. In the script, body() gives nil when physics refuses the object, so a row that
        // goes on to use its result must expect the body to be made.
        const std::string script =
            "physics = Game.getInstance():getPhysicsController()\n"
            "gateScene = rawget(_G, 'gateScene') or Scene.create('gate')\n"
            "function body(id, x, y, z, mass, shape)\n"
            "    local node = gateScene:addNode(id) node:setTranslation(x, y, z)\n"
            "    local object = node:setCollisionObject('RIGID_BODY', shape or PhysicsCollisionShape.box(Vector3.one()),\n"
            "        PhysicsRigidBody.Parameters.new(mass))\n"
            "    return object and object:asRigidBody()\n"
            "end\n"
            "function pair() return body('a', 0, 3, 0, 1), body('b', 2, 3, 0, 1) end\n" +
            chunk;
        // On failure the message lies on top of the Lua stack. It is reported as a failed check
        // that does not end the test, and then popped so that the stack is as it was.
        if (luaL_dostring(state, script.c_str()) != LUA_OK)
        {
            ADD_FAILURE() << lua_tostring(state, -1);
            lua_pop(state, 1);
        }
    }

    /** Runs script lines as the body of a function of node, called with node. */
    void luaOn(Node* node, const std::string& lines)
    {
        // The function is defined as a global in one step and called by name in the next. That is
        // how a node made in C++ gets into the script: as an argument with its type given as
        // "<Node>".
        lua("function gateStep(node)\n" + lines + "\nend");
        game->getScriptController()->executeFunction<void>("gateStep", "<Node>", node);
    }

    /** A node carrying a model whose bounds are the box from -1 to 1 on each axis. */
    Node* modelNode(const Vector3& place, const char* id)
    {
        // Only the bounds matter here, as shapes without a size of their own take it from them.
        // The mesh has room for three vertices, and none are filled in.
        const VertexFormat::Element position(VertexFormat::POSITION, 3);
        Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 3);
        const BoundingBox bounds(-1, -1, -1, 1, 1, 1);
        mesh->setBoundingBox(bounds);
        // The sphere has to reach the corners of the box at (1, 1, 1), whose distance is sqrt(3),
        // about 1.732. Rows that size a sphere from the node use this number.
        mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), std::sqrt(3.0f)));
        Model* model = Model::create(mesh);
        // Creating the mesh gave this method a reference; the model holds one of its own by now.
        // The same goes for the model below, once the node has it.
        mesh->release();
        Node* made = node(place, id);
        made->setModel(model);
        model->release();
        return made;
    }

    /** A static field of those heights (taken) on a node at (-20, 3, 0) of that scale. */
    void placeField(HeightField* made, const Vector3& scale)
    {
        // Fields stand 3 above the floor and 20 away from the middle, so what lands on them does
        // not touch the bystander at x = 20 or rest on the floor by mistake.
        Node* fieldNode = node(Vector3(-20, 3, 0), "field");
        // The scale is set before the shape is made, so the shape is built with it. The row that
        // mirrors a field later covers the other order.
        fieldNode->setScale(scale);
        PhysicsRigidBody::Parameters fixed(0.0f);
        PhysicsCollisionObject* object = fieldNode->setCollisionObject(
            PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(made), &fixed);
        // Both pointers are null when the field is refused, and landed() and groundMoves() stop at
        // that. The heights are only borrowed: the shape keeps them alive, not this fixture.
        field = object ? object->asRigidBody() : nullptr;
        heights = field ? made : nullptr;
        // Gives up the reference of the caller, which is what "taken" means above. After a refusal
        // nobody holds the heights any longer, so they must not be used past this line.
        made->release();
    }

    /**
     * A static field of 11 by 11 rising 0.1 a column and 0.05 a row, on a node
     * at (-20, 3, 0) of that scale, with a box and a character dropped above
     * it. Both come to rest on it where it is drawn (see landed).
     */
    void fieldWithLanders(const Vector3& scale)
    {
        // The two slopes differ, so the field is not the same when mirrored along x or along z. A
        // shape that collides unmirrored, or with its axes exchanged, leaves the landers at the
        // wrong height.
        HeightField* made = HeightField::create(11, 11);
        for (unsigned int row = 0; row < 11; ++row)
        {
            // Heights lie row after row, 11 to a row: column 4 of row 2 is at index 26 and gets
            // 0.4 + 0.1 = 0.5. The highest corner, column 10 of row 10, gets 1.5.
            for (unsigned int column = 0; column < 11; ++column)
                made->getArray()[row * 11 + column] = 0.1f * column + 0.05f * row;
        }
        placeField(made, scale);
        // The box falls 2 to the left of the field's middle and the character below it falls 3 to
        // the right and on the other side in z, so two different parts of the surface are tested.
        lander = body(Vector3(-22, 7, 2), 1.0f, "lander");
        landingWalker = node(Vector3(-17, 7, -3), "walker")
                            ->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                 PhysicsCollisionShape::capsule(0.4f, 1.8f))
                            ->asCharacter();
    }

    /** The box and the character of fieldWithLanders rest on the field's surface under them. */
    void landed() const
    {
        // Stops the test when the field was refused or a lander was not made. Rows that expect a
        // refusal therefore do not use this check.
        ASSERT_TRUE(field && lander && landingWalker);
        // The height is asked at the place where the box is now, not where it was dropped, since
        // it may slide on the slope.
        const Vector3 box = lander->getNode()->getTranslationWorld();
        // getHeight leaves out where the node stands, so its height of 3 is added here, and then
        // half the box, 0.5.
        EXPECT_NEAR(box.y, 3.0f + field->getHeight(box.x, box.z) + 0.5f, 0.05f);
        const Vector3 walker = landingWalker->getNode()->getTranslationWorld();
        // The same sum with 0.9, half the height of the capsule, in place of the half box.
        EXPECT_NEAR(walker.y, 3.0f + field->getHeight(walker.x, walker.z) + 0.9f, 0.05f);
    }

    /**
     * The box dropped at (x, 2, z) rests on a surface at height 0 there, as
     * near as floats tell it at the surface's size, and a ray down finds it.
     */
    void restsAt(float x, float z, float near = 0.01f) const
    {
        // The row has to store its box in lander before this runs. The box is 1 high, so on a
        // surface at 0 its centre is at 0.5.
        ASSERT_TRUE(lander);
        EXPECT_NEAR(lander->getNode()->getTranslationY(), 0.5f, near);
        PhysicsController::HitResult hit;
        // The ray starts 5 above the surface and is 10 long, so it would reach the ground as well.
        // That it reports the box shows that queries still find things in their right order at
        // this place.
        EXPECT_TRUE(physics->rayTest(Ray(Vector3(x, 5, z), Vector3(0, -1, 0)), 10.0f, &hit));
        EXPECT_EQ(hit.object, lander);
    }

    /**
     * On a floor, hands physics something, then drops a box 20 units away and
     * runs 120 frames: the box lands and a ray finds it, and no object in
     * the world, nor a car's wheel node, turns NaN or is dropped by Bullet.
     */
    void goesOn(const std::function<void()>& hand)
    {
        // The floor is made first and the log cleared after it, so the errors that the row is
        // compared with start with its own call.
        floor();
        log.clear();
        hand();
        // Made only after the number was handed over, so that adding a new body to the world is
        // part of what must still work. It is dropped from 1.5 and falls by 1, which takes under
        // half a second.
        PhysicsRigidBody* bystander =
            rigidBody(Vector3(20, 1.5f, 0), PhysicsCollisionShape::box(Vector3::one()), 1.0f, "bystander");
        ASSERT_TRUE(bystander);
        // Two seconds of frames. The row's own function acts after each world step, in the same
        // order as drive().
        for (int i = 0; i < 120; ++i)
        {
            physics->update(FRAME_MS);
            if (frame)
                frame();
        }
        // Half the height of the box over the floor. A world that stopped stepping would leave it
        // at 1.5, and one without its floor would let it fall far below 0.
        EXPECT_NEAR(bystander->getNode()->getTranslationY(), 0.5f, 0.01f);
        PhysicsController::HitResult hit;
        EXPECT_TRUE(physics->rayTest(Ray(Vector3(20, 5, 0), Vector3(0, -1, 0)), 10.0f, &hit));
        EXPECT_EQ(hit.object, bystander);
        const btDiscreteDynamicsWorld* world = PhysicsControllerAccess::world(physics);
        // Goes over the objects of the world themselves instead of those the row made, so bodies,
        // ghosts and characters are covered without the row naming them.
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        {
            const btCollisionObject* object = world->getCollisionObjectArray()[i];
            Node* node = static_cast<PhysicsCollisionObject*>(object->getUserPointer())->getNode();
            // The namespace is written out because the fixture's own isFinite, which takes a
            // vector, hides this one.
            EXPECT_TRUE(gameplay::isFinite(object->getWorldTransform())) << node->getId();
            // Bullet puts an object into this state when its bounds in the world grow past what it
            // can handle, and from then on no longer moves it. An object can thus have a finite
            // place and still be lost to the world.
            EXPECT_NE(object->getActivationState(), DISABLE_SIMULATION) << node->getId();
            // A car's wheel nodes follow its Bullet wheels, outside the world's objects.
            PhysicsVehicle* vehicle = node->getCollisionObject() ? node->getCollisionObject()->asVehicle() : nullptr;
            // The test for a vehicle stands in the loop's condition, so for any other object the
            // loop ends before it touches the null pointer.
            for (unsigned int w = 0; vehicle && w < vehicle->getNumWheels(); ++w)
                EXPECT_TRUE(isFinite(vehicle->getWheel(w)->getNode()->getTranslationWorld())) << "wheel " << w;
        }
    }

    /** What stands on the ground that changes under it. */
    enum class Stander
    {
        // Kept from falling asleep by hand, so that the change of the ground meets a body that
        // Bullet is still simulating, with its contacts in use.
        AWAKE_BOX,
        // Left alone until Bullet puts it to sleep. A sleeping body is not moved by the world, so
        // it has to be woken or lifted when the ground below it changes.
        SLEEPING_BOX,
        // Tested by itself because it is not a rigid body: it stands by its own movement code.
        CHARACTER,
        // Stands on rays cast by its wheels, not on contacts, so it finds the ground in yet
        // another way.
        CAR
    };

    /**
     * A flat static field of 21 by 21 at height 0 on a node at (-20, 3, 0)
     * of that scale, with the stander come to rest at its middle; then the
     * heights of the 5 by 5 places about the middle, set in code or from a
     * script, move the ground there by change in the world (up above 0).
     */
    void groundMoves(const Vector3& scale, Stander kind, float change, bool script)
    {
        // 21 places have 20 gaps between them, so at a scale of 1 the field reaches 10 to each
        // side and place (10, 10) is its middle.
        placeField(HeightField::create(21, 21), scale);
        ASSERT_TRUE(field);
        const Vector3 middle(-20, 3, 0);
        switch (kind)
        {
        case Stander::AWAKE_BOX:
        case Stander::SLEEPING_BOX:
            // The centre is 0.6 over the ground and half the box is 0.5, so it drops by 0.1 and
            // comes to rest without bouncing about.
            stander = body(middle + Vector3(0, 0.6f, 0), 1.0f, "stander")->getNode();
            break;
        case Stander::CHARACTER:
            // With half a height of 0.9, the capsule starts 0.1 above the ground.
            stander = node(middle + Vector3(0, 1, 0), "stander")
                          ->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                               PhysicsCollisionShape::capsule(0.4f, 1.8f))
                          ->getNode();
            break;
        case Stander::CAR:
            // The height of the field is passed as the ground, so the car starts 1 above the field
            // and not 1 above the floor below it.
            stander = car(middle.x, Strings(), "car", middle.y)->getNode();
            break;
        }
        // Long enough for a box to fall asleep; an awake one is kept awake.
        for (int i = 0; i < 200; ++i)
        {
            // Called each frame, since Bullet counts how long a body has been still; one call
            // before the loop would be forgotten by the end of it. The 200 frames are some 3.3
            // seconds, and Bullet lets a still body sleep after 2.
            if (kind == Stander::AWAKE_BOX)
                gameplay::test::bulletBody(stander->getCollisionObject())->activate(true);
            physics->update(FRAME_MS);
        }
        // Proves the setup before the ground moves: only the box that is meant to sleep may be
        // asleep, and it has to be. Otherwise two kinds of row would test the same thing.
        const int state = stander->getCollisionObject()->getBulletObject()->getActivationState();
        EXPECT_EQ(state == ISLAND_SLEEPING, kind == Stander::SLEEPING_BOX) << state;
        // Kept as the measure for later: the height of the node over the ground, about 0.5 for a
        // box and 0.9 for the capsule. Comparing with it spares a number for the car, whose struts
        // settle on their own.
        standing = stander->getTranslationWorld().y - middle.y;

        // The field's own heights point the other way along a mirrored axis.
        const float height = scale.y < 0.0f ? -change : change;
        // Raising mirrored ground by 1 takes a height of -1, which the scale of -1 turns into +1
        // in the world. Only the sign of the scale is used, so its y has to be 1 or -1 here.
        if (script)
            luaSetHeights(heights, height);
        // The condition on script keeps this loop from running after the script has set the same
        // places. Rows and columns 8 to 12 are the middle place, 10, and two to each side, so the
        // changed ground reaches 2 units from the middle.
        for (unsigned int row = 8; row <= 12 && !script; ++row)
        {
            // Each place is set by a call of its own, so the ground under the stander goes through
            // 25 partial changes. Each of them must be accepted.
            for (unsigned int column = 8; column <= 12; ++column)
                EXPECT_TRUE(heights->setHeight(column, row, height));
        }
        // Stored as the change in the world, not as the height in the field, because
        // standsOnTheNewGround works with places in the world.
        moved = change;
    }

    /** Sets the 5 by 5 places about the middle of heights to height, from a script. */
    void luaSetHeights(HeightField* field, float height)
    {
        // The number goes into the script as text with six decimals, such as -0.300000. The assert
        // turns a refused height into a script error, so it cannot pass unseen.
        lua("function gateHeights(field)\n"
            "    for row = 8, 12 do for column = 8, 12 do\n"
            "        assert(field:setHeight(column, row, " + std::to_string(height) + "))\n"
            "    end end\n"
            "end");
        // The argument is the field of heights. Its name hides the fixture's member field, which
        // is the body that carries them.
        game->getScriptController()->executeFunction<void>("gateHeights", "<HeightField>", field);
    }

    /**
     * The stander of groundMoves stands as high over the moved ground as it
     * stood before, and rays down find it there and the new ground beside it.
     */
    void standsOnTheNewGround() const
    {
        // Runs after the 120 frames of goesOn, which give a stander time to fall or settle on the
        // new ground.
        ASSERT_TRUE(stander && field);
        const Vector3 middle(-20, 3 + moved, 0);
        const Vector3 place = stander->getTranslationWorld();
        // Raised by 1, a box that stood 0.5 above 3 has to be near 4.5; lowered by 1, near 2.5.
        // One that hangs at the old height or lies below the surface fails here.
        EXPECT_NEAR(place.y - middle.y, standing, 0.05f);
        // The ground moved straight up or down, so the stander may not have been pushed aside.
        EXPECT_NEAR(place.x, middle.x, 0.1f);
        EXPECT_NEAR(place.z, middle.z, 0.1f);
        PhysicsController::HitResult hit;
        // A car's chassis stands for it.
        PhysicsCollisionObject* own = stander->getCollisionObject();
        // A ray hits the rigid body of the chassis, while the node carries the vehicle, so the two
        // have to be brought together before they are compared.
        if (PhysicsVehicle* vehicle = own->asVehicle())
            own = vehicle->getRigidBody();
        EXPECT_TRUE(physics->rayTest(Ray(middle + Vector3(0, 10, 0), Vector3(0, -1, 0)), 20.0f, &hit));
        EXPECT_EQ(hit.object, own);
        // 1.7 from the middle is still on the changed ground, which reaches to 2, but beside the
        // stander: the box reaches 0.5, the capsule 0.4 and the chassis 1. The ray therefore has
        // to meet the field.
        EXPECT_TRUE(physics->rayTest(Ray(middle + Vector3(-1.7f, 10, 0), Vector3(0, -1, 0)), 20.0f, &hit));
        EXPECT_EQ(hit.object, field);
        // A tight tolerance, as nothing has to settle here: the surface is just where the new
        // heights put it.
        EXPECT_NEAR(hit.point.y, middle.y, 1e-4f);
    }

    /** The body spun on the floor is still simulated, and moves no faster than speeds may be. */
    void spunOff()
    {
        // The row made its body without keeping it, so it is looked up in the world by the id that
        // body() gives by default. A row that uses this check must leave that id as it is.
        const btCollisionObject* spun = nullptr;
        const btDiscreteDynamicsWorld* world = PhysicsControllerAccess::world(physics);
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        {
            const btCollisionObject* object = world->getCollisionObjectArray()[i];
            if (std::string(static_cast<PhysicsCollisionObject*>(object->getUserPointer())->getNode()->getId()) == "body")
                spun = object;
        }
        // Also fails when the body is no longer in the world at all.
        ASSERT_TRUE(spun);
        EXPECT_NE(spun->getActivationState(), DISABLE_SIMULATION);
        // A fast spin becomes a speed where the box touches the floor. The hundredth on top allows
        // for rounding and for what a last step adds.
        EXPECT_LE(btRigidBody::upcast(spun)->getLinearVelocity().length(), MAX_SPEED * 1.01f);
    }

    /** The car of drivenCar stands upright on its wheels, its chassis clear of the floor. */
    void onItsWheels()
    {
        // The function is only set for a car that was made, so this stops the test early when the
        // chassis was refused.
        ASSERT_TRUE(frame);
        Node* chassis = nullptr;
        const btDiscreteDynamicsWorld* world = PhysicsControllerAccess::world(physics);
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        {
            // The car is found through the world's objects by the id of its node, as the row does
            // not hand on its pointer.
            Node* node = static_cast<PhysicsCollisionObject*>(world->getCollisionObjectArray()[i]->getUserPointer())
                             ->getNode();
            if (std::string(node->getId()) == "car")
                chassis = node;
        }
        ASSERT_TRUE(chassis);
        // Lying on its chassis, the car's middle is 0.3 over the floor.
        EXPECT_GT(chassis->getTranslationWorld().y, 0.6f);
        // The height alone does not do, as a car on its side is high up too. An upward part above
        // 0.99 allows a tilt of about 8 degrees.
        Vector3 up;
        chassis->getUpVector(&up);
        EXPECT_GT(up.y, 0.99f);
    }

    // Called by goesOn once a frame after the world step, and empty unless a row sets it. A second
    // drivenCar replaces the first one's controls.
    std::function<void()> frame;
    // The static body made by placeField, null when it was refused.
    PhysicsRigidBody* field = nullptr;
    // The field's heights, held by its shape.
    HeightField* heights = nullptr;
    // The box that landed() or restsAt() looks at. Rows that make one of their own store it here.
    PhysicsRigidBody* lander = nullptr;
    PhysicsCharacter* landingWalker = nullptr;
    // The node and not the object, because what stands on it may be a body, a character or a car.
    Node* stander = nullptr;
    // Stored by the row that jumps and read after the frames by its check.
    PhysicsCharacter* leaper = nullptr;
    // How high the stander stood over the ground, and how far the ground moved.
    float standing = 0.0f;
    float moved = 0.0f;
};

// The rows stand outside the fixture and cannot use its protected constants, so they have this
// pair of their own.
const float gateNan = std::numeric_limits<float>::quiet_NaN();
const float gateInf = std::numeric_limits<float>::infinity();
// This string and the next are joined into the rows while the program starts. Objects in one file
// are built in the order they are written, so such strings have to stand above the tables that use
// them.
const std::string keepsPlace = "it stays at its last finite place until the node has one again.";
const std::string noObject = "no collision object is made.";

// Each row goes through goesOn: the function runs between the making of the floor and that of the
// bystander, and the list is the whole log that must result. The numbers in the messages are those
// that physics checked, which may differ from those handed over.
const GateRow gateRows[] = {
    // Shapes made in code pass the check the file keys pass, on the sizes Bullet gets.
    {"GhostBoxOfNoFiniteSize",
     [](GateWorld& f) {
         // The width is NaN and the others are 1. The message shows halves, 0.5, because Bullet
         // takes a box by its half extents and the check is made on those.
         f.node(Vector3(0, 1, 0), "ghost")
             ->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                  PhysicsCollisionShape::box(Vector3(gateNan, 1, 1)));
     },
     {"createShape -- Collision shape of node 'ghost': box half extents (nan, 0.5, 0.5) must be numbers from 0 "
      "to 1e+06; " + noObject}},
    {"GhostBoxOfEndlessSize",
     [](GateWorld& f) {
         f.node(Vector3(0, 1, 0), "ghost")
             ->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                  PhysicsCollisionShape::box(Vector3(1, gateInf, 1)));
     },
     {"createShape -- Collision shape of node 'ghost': box half extents (0.5, inf, 0.5) must be numbers from 0 "
      "to 1e+06; " + noObject}},
    {"SphereOfNoFiniteRadius",
     [](GateWorld& f) {
         // Mass 1 makes it a moving body, but the shape comes first: the one error is about the
         // radius, and no body is made.
         PhysicsRigidBody::Parameters parameters(1.0f);
         f.node(Vector3(0, 1, 0), "ball")
             ->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(gateNan),
                                  &parameters);
     },
     {"createShape -- Collision shape of node 'ball': sphere radius (nan) must be numbers from 0 to 1e+06; " +
      noObject}},
    {"CapsuleOfEndlessNegativeHeight",
     [](GateWorld& f) {
         // A height that is both negative and infinite, with a good radius. The message prints the
         // two sizes together.
         f.node(Vector3(0, 1, 0), "ghost")
             ->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                  PhysicsCollisionShape::capsule(0.5f, -gateInf));
     },
     {"createShape -- Collision shape of node 'ghost': capsule radius and height (0.5, -inf) must be numbers from 0 "
      "to 1e+06; " + noObject}},
    {"BoxCentredAtNoFinitePlace",
     [](GateWorld& f) {
         // The size is good and only the centre is not, so this reaches the check on where the
         // shape lies from its node.
         f.node(Vector3(0, 1, 0), "ghost")
             ->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                  PhysicsCollisionShape::box(Vector3::one(), Vector3(gateNan, 0, 0), true));
     },
     {"createShape -- Collision shape of node 'ghost': the centre of the shape at (nan, 0, 0) from its node must be "
      "a vector of numbers from -1e+06 to 1e+06; " + noObject}},
    // A scale whose length overflows sizes the box from the node's bounds as NaN.
    {"BoxSizedByANodeScaledPastAFloat",
     [](GateWorld& f) {
         Node* node = f.node(Vector3(0, 1, 0), "ghost");
         // 1e30 is a float, but its square is 1e60 and is not, so any length taken from this scale
         // overflows. The box below gets no size of its own and so depends on it.
         node->setScale(1e30f);
         node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box());
     },
     {"createShape -- Collision shape of node 'ghost': box half extents (nan, nan, nan) must be numbers from 0 "
      "to 1e+06; " + noObject}},
    {"HeightFieldRescaledByNoFiniteScale",
     [](GateWorld& f) {
         // Only a kinematic body's node moves; a static one's stands still.
         HeightField* field = HeightField::create(2, 2);
         Node* node = f.node(Vector3(-30, 0, 0), "field");
         // The sixth argument makes the body kinematic, which is what lets a later change of the
         // node reach the shape.
         PhysicsRigidBody::Parameters kinematic(0.0f, 0.5f, 0.0f, 0.0f, 0.0f, true);
         node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(field),
                                  &kinematic);
         field->release();
         // One change of the node, two errors, and in this order: the shape refuses the scale,
         // then the body refuses the place.
         node->setScale(gateNan, 1, 1);
     },
     {"transformChanged -- Collision shape of node 'field': height field scale (nan, 1, 1) must be finite, with no "
      "part smaller than 1.17549e-38 in size; the height field keeps its scale.",
      // The turn, taken out of a matrix of that scale, is not finite either.
      "syncFromNode -- Rigid body 'field': the world transform of its node (at (-30, 0, 0), turned (nan, nan, nan, "
      "nan)) is not finite; " + keepsPlace}},

    // A node's place reaches Bullet through its object's motion state only.
    {"RigidBodyMadeOnANodeAtNoFinitePlace", [](GateWorld& f) { f.body(Vector3(gateNan, 3, 0), 1.0f); },
     {"syncFromNode -- Rigid body 'body': the world transform of its node (at (nan, 3, 0), turned (0, 0, 0, 1)) is "
      "not finite; " + noObject}},
    {"KinematicBodyWhoseNodeLosesItsPlace",
     [](GateWorld& f) {
         // The body is made at a good place and loses it afterwards, so there is a last finite
         // place to stay at. In the row above there is none, and no object is made.
         f.body(Vector3(0, 3, 0), 1.0f, "body", true)->getNode()->setTranslation(gateNan, 3, 0);
     },
     {"syncFromNode -- Rigid body 'body': the world transform of its node (at (nan, 3, 0), turned (0, 0, 0, 1)) is "
      "not finite; " + keepsPlace}},
    {"DynamicBodyEnabledOnANodeThatLostItsPlace",
     [](GateWorld& f) {
         PhysicsRigidBody* body = f.body(Vector3(0, 0.5f, 0), 1.0f);
         // The place is lost while the body is disabled, and enabling it makes it take its place
         // from the node again. One error in all must come of the three calls.
         body->setEnabled(false);
         body->getNode()->setTranslation(0, gateInf, 0);
         body->setEnabled(true);
     },
     {"syncFromNode -- Rigid body 'body': the world transform of its node (at (0, inf, 0), turned (0, 0, 0, 1)) is "
      "not finite; " + keepsPlace}},
    {"GhostWhoseNodeLosesItsPlace",
     [](GateWorld& f) {
         Node* node = f.node(Vector3(0, 1, 0), "ghost");
         node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3::one()));
         // A ghost follows its node, so the new place would go straight to Bullet if it were not
         // checked.
         node->setTranslation(gateNan, 1, 0);
     },
     {"syncFromNode -- Ghost object 'ghost': the world transform of its node (at (nan, 1, 0), turned (0, 0, 0, 1)) is "
      "not finite; " + keepsPlace}},
    {"CharacterWhoseNodeLosesItsPlace",
     [](GateWorld& f) { f.walker()->getNode()->setTranslation(gateNan, 1, 0); },
     {"syncFromNode -- Character 'walker': the world transform of its node (at (nan, 1, 0), turned (0, 0, 0, 1)) is "
      "not finite; " + keepsPlace}},

    // A character's turns and speeds.
    {"CharacterTurnedAboutNoFiniteAxis",
     [](GateWorld& f) { f.walker()->rotate(Vector3(gateNan, 1, 0), 1.0f); },
     {"rotate -- Character 'walker': rotation axis (nan, 1, 0) must be a finite vector of finite length; the character "
      "keeps its own."}},
    {"CharacterTurnedByNoFiniteAngle",
     [](GateWorld& f) { f.walker()->setRotation(Vector3::unitY(), gateNan); },
     {"setRotation -- Character 'walker': rotation angle nan must be a finite number; the character keeps its own."}},
    {"CharacterTurnedByAQuaternionWhoseLengthOverflows",
     [](GateWorld& f) { f.walker()->rotate(Quaternion(1e30f, 0, 0, 1)); },
     {"rotate -- Character 'walker': rotation (1e+30, 0, 0, 1) must be a finite rotation; the character keeps its "
      "own."}},
    {"CharacterTurnedToNoFiniteQuaternion",
     [](GateWorld& f) { f.walker()->setRotation(Quaternion(0, gateNan, 0, 1)); },
     {"setRotation -- Character 'walker': rotation (0, nan, 0, 1) must be a finite rotation; the character keeps its "
      "own."}},
    {"CharacterSpeedWhoseSquareOverflows",
     [](GateWorld& f) { f.walker()->setVelocity(1e30f, 0, 0); },
     {"setVelocity -- Character 'walker': velocity (1e+30, 0, 0) must be a vector of length up to 1e+07; the character "
      "keeps its own."}},
    {"CharacterForwardSpeedWhoseSquareOverflows",
     [](GateWorld& f) { f.walker()->setForwardVelocity(-1e20f); },
     {"setForwardVelocity -- Character 'walker': forward velocity -1e+20 must be a number from -1e+07 to 1e+07; the "
      "character keeps its own."}},
    {"CharacterJumpWhoseSpeedOverflows", [](GateWorld& f) { f.walker()->jump(1e38f); },
     {"jump -- Character 'walker': jump height 1e+38 under gravity (0, -9.8, 0) gives a speed of inf, which must be up "
      "to 1e+07; the character does not jump."}},
    // Its pushes would throw the box in its way out of the world.
    {"CharacterMassWhoseSquareOverflows",
     [](GateWorld& f) {
         // The near side of the box is at x = 1 and the capsule reaches 0.4, so a walker at 2
         // units a second would be pushing the box after about 0.3 seconds.
         f.body(Vector3(1.5f, 0.5f, 0), 1.0f, "box");
         PhysicsRigidBody::Parameters parameters(1e30f);
         PhysicsCollisionObject* walker =
             f.node(Vector3(0, 1, 0), "walker")
                 ->setCollisionObject(PhysicsCollisionObject::CHARACTER, PhysicsCollisionShape::capsule(0.4f, 1.8f),
                                      &parameters);
         // The character is refused, so this is normally null and nothing walks. If one were made
         // it would walk into the box, and goesOn would see what its pushes do.
         if (walker)
             walker->asCharacter()->setVelocity(2, 0, 0);
     },
     {"PhysicsCharacter -- Character 'walker': mass 1e+30 must be 0 or a number from 1.17549e-38 to 1e+06; no character is "
      "made."}},

    // An impulse below 0 would break the constraint at once; -inf makes both bodies NaN first.
    {"BreakingImpulseOfMinusInfinitySet",
     [](GateWorld& f) {
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         // Set on a constraint that already joins both bodies, so an accepted value would act on
         // them in the first step.
         f.controller()->createFixedConstraint(a, b)->setBreakingImpulse(-gateInf);
     },
     {"setBreakingImpulse -- Constraint joining 'a' and 'b': breaking impulse -inf must be a number from 0 to "
      "infinity; the constraint keeps its own."}},
    {"BreakingImpulseOfMinusInfinityInAFile",
     [](GateWorld& f) {
         // The same number by way of a file. The load fails as a whole, so the boxes of the scene
         // are not there when the world goes on.
         f.load("physics\n{\nconstraint c\n{\ntype = FIXED\nrigidBodyA = a\nrigidBodyB = b\nbreakingImpulse = -inf\n}"
                "\n}\n");
     },
     {"loadPhysics -- Failed to load constraint 'c' from properties object; 'breakingImpulse' must be a number from 0 "
      "to infinity."}},

    // Finite numbers whose products in Bullet overflow.
    {"AnisotropicFrictionWhoseProductsOverflow",
     [](GateWorld& f) {
         PhysicsRigidBody* body = f.body(Vector3(0, 0.5f, 0), 1.0f);
         // The box slides along x and z together, so that friction has work to do in both
         // directions when the factor is set.
         body->setLinearVelocity(Vector3(1, 0, 1));
         body->setAnisotropicFriction(1e30f, 1, 1);
     },
     {"setAnisotropicFriction -- Rigid body 'body': anisotropic friction (1e+30, 1, 1) must be a vector of numbers "
      "from 0 to 1; the body keeps its own."}},
    {"AngularFactorWhoseProductsOverflow",
     [](GateWorld& f) {
         // The box lies on the floor and slides, so its contacts try to turn it. That is where a
         // factor on its turning would be multiplied in.
         PhysicsRigidBody* body = f.body(Vector3(0, 0.5f, 0), 1.0f);
         body->setLinearVelocity(Vector3(1, 0, 1));
         body->setAngularFactor(1e30f, 1, 1);
     },
     {"setAngularFactor -- Rigid body 'body': angular factor (1e+30, 1, 1) must be a vector of numbers from 0 to 1; "
      "the body keeps its own."}},
    // Bullet multiplies the restitutions of the two bodies that meet.
    {"RestitutionsWhoseProductOverflows",
     [](GateWorld& f) {
         // Each number fits into a float, but the product of the two would be 1e40, past the
         // largest one. The upper box falls onto the lower, which brings the two together.
         f.body(Vector3(0, 0.5f, 0), 1.0f, "low")->setRestitution(1e20f);
         f.body(Vector3(0, 3, 0), 1.0f, "high")->setRestitution(1e20f);
     },
     {"setRestitution -- Rigid body 'low': restitution 1e+20 must be a number from 0 to 1; the body keeps its own.",
      "setRestitution -- Rigid body 'high': restitution 1e+20 must be a number from 0 to 1; the body keeps its own."}},
    {"HingeBouncinessWhoseProductsOverflow",
     [](GateWorld& f) { f.hinge()->setLimits(-1.0f, 1.0f, 1e30f); },
     {"setLimits -- Constraint joining 'a' and 'b': bounciness 1e+30 must be a number from 0 to 1; the constraint "
      "keeps its own."}},
    {"ConstraintOffsetScaledPastTheBounds",
     [](GateWorld& f) {
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         // The offset of 9e5 lies within the bound of 1e6 and passes its own check. Scaled by the
         // node it is 1.8e6, so only the check on the finished frame can refuse it.
         a->getNode()->setScale(2.0f);
         f.controller()->createHingeConstraint(a, Quaternion::identity(), Vector3(9e5f, 0, 0), b);
     },
     {"createHingeConstraint -- Constraint joining 'a' and 'b': its frames (from the nodes' places, scales and bounds "
      "and the offsets) must be finite, their origins a vector of numbers from -1e+06 to 1e+06; no constraint is "
      "made."}},
    {"WheelAxleWhoseLengthOverflows",
     [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setWheelAxle(Vector3(-1, 1e30f, 0)); },
     {"setWheelAxle -- Wheel 'wheel0': axle (-1, 1e+30, 0) must be a finite vector of finite length above 0; the wheel "
      "keeps its own."}},
    {"WheelConnectionPointPastTheBounds",
     [](GateWorld& f) {
         PhysicsVehicleWheel* wheel = f.drivenCar(0.0f)->getWheel(0);
         // The rest length and the offset each stay within 1e6 and would be accepted alone.
         // Together they put the point where the strut joins the chassis at 1.48e+06, which is
         // what gets refused.
         wheel->setStrutRestLength(1e6f);
         wheel->setStrutConnectionOffset(Vector3(0, 9e5f, 0));
         // Back to an ordinary length before the frames run, so that the car can drive. The
         // refused offset must not take effect now, although it would fit again.
         wheel->setStrutRestLength(0.6f);
     },
     {"setStrutConnectionOffset -- Wheel 'wheel0': strut connection point (0.9272, 1.48e+06, 1.4) must be a vector of "
      "numbers from -1e+06 to 1e+06; the wheel keeps its own."}},
    {"RollInfluenceWhoseProductsOverflow", [](GateWorld& f) { f.drivenCar(0.0f, {"rollingWheel"}); },
     {"create -- Failed to load vehicle wheel 'extra' from properties object; 'rollInfluence' must be a number from 0 "
      "to 1."}},
    {"VehicleMassWhoseSquareOverflows", [](GateWorld& f) { f.drivenCar(0.0f, {}, "heavyCar"); },
     {"create -- Failed to load physics rigid body 'car' from properties object; 'mass' must be 0 or a number from "
      "1.17549e-38 to 1e+06."}},
    // Queries hand Bullet their numbers too, but change nothing: they just miss.
    {"QueriesWithNoFiniteEnds",
     [](GateWorld& f) {
         // A query that cannot be answered gives no hit and logs nothing, hence the empty list of
         // errors. The row covers a bad start, an endless distance and two bad targets.
         PhysicsController* physics = f.controller();
         EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, gateNan, 0), Vector3(0, -1, 0)), 10.0f));
         EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), gateInf));
         PhysicsRigidBody* body = f.body(Vector3(0, 3, 0), 1.0f);
         EXPECT_FALSE(physics->sweepTest(body, Vector3(0, -gateInf, 0)));
         EXPECT_FALSE(physics->sweepTest(body, Vector3(gateNan, 0, 0)));
     },
     {}},
};

// Adds nothing but the parameter, so that GateWorld can also serve tests without one. The four
// tables of rows below are all run through the single test of this class.
class PhysicsSettingGateTest : public GateWorld, public ::testing::WithParamInterface<GateRow>
{
};

// Each row hands physics one number by some door; the world must go on as
// if it had not: a box dropped 20 units away lands on the floor and a ray
// finds it, and no object in Bullet turns NaN or is dropped by Bullet.
TEST_P(PhysicsSettingGateTest, TheNumberIsRefusedOnceAndTheWorldGoesOn)
{
    const GateRow& row = GetParam();
    // The row's function is passed on instead of being called here, because it has to run after
    // the floor is made and the log cleared and before the bystander is dropped.
    goesOn([&] { row.hand(*this); });
    // Compared only after the frames, so it also covers errors that come up while the world runs.
    EXPECT_EQ(log.errors(), row.errors);
    if (row.after)
        row.after(*this);
}

// The second part turns each row's name into the name of its test. GoogleTest copies the rows, but
// the names stay pointers to the same text.
INSTANTIATE_TEST_SUITE_P(Doors, PhysicsSettingGateTest, ::testing::ValuesIn(gateRows),
                         [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// The pieces of messages from here down are shared by the rows that reach one check through code,
// a file and a script. Each piece starts with the space or comma that joins it to the text before
// it.
const std::string notStepped = " must be a finite number from 0; the world does not step.";
// 1.17549e-38 is the smallest normal float. Below it the inverse can pass the largest one: 1 /
// 1e-39 would be 1e39.
const std::string massRule = "must be 0 or a number from 1.17549e-38 to 1e+06";
// A body refused as it is made names its node.
std::string massOf(const char* id)
{
    return std::string("PhysicsRigidBody -- Rigid body '") + id + "': mass " + massRule + "; no collision object is made.";
}
const std::string lengthRule = "must be numbers from 0 to 1e+06; no collision object is made.";
const std::string offsetRule = "must be a vector of numbers from -1e+06 to 1e+06";
// The bound follows from the unit box of body(). Its corners are sqrt(3) / 2 = 0.866 from the
// centre, and 1e7 / 0.866 is 1.1547e7, the spin at which they move at 1e7.
const std::string spinRule =
    "which must be a vector of length up to 1.1547e+07, at which its shape turns at 1e+07; the body keeps its own.";
const std::string constraintFile = "loadPhysics -- Failed to load constraint 'c' from properties object; ";
// A file read for the node of that id refuses a key.
std::string bodyFile(const char* id)
{
    return std::string("create -- Failed to load physics rigid body '") + id + "' from properties object; ";
}
// A wheel of drivenCar's file, on a node "extra", refuses a key.
const std::string wheelFile = "create -- Failed to load vehicle wheel 'extra' from properties object; ";
// A wheel of drivenCar refusing its radius or rest length names its own node.
std::string tinyRadius(const char* wheel)
{
    // 1e-40 is below the normal floats, where numbers lie in steps of about 1.4e-45. The nearest
    // one prints as 9.99995e-41, so the message shows that and not the number given.
    return std::string("setWheelRadius -- Wheel '") + wheel +
           "': radius 9.99995e-41 must be a number from 1e-06 to 1e+06; the wheel keeps its own.";
}
std::string longRest(const char* wheel)
{
    return std::string("setStrutRestLength -- Wheel '") + wheel +
           "': strut rest length 3e+38 must be a number from 0 to 1e+06; the wheel keeps its own.";
}

// The joint c of that type between the scene's boxes a and b.
std::string joint(const std::string& type, const std::string& keys)
{
    // Takes the type and the other keys apart, unlike the lambda of that name further up. The
    // bodies a and b are the ones loadScene writes.
    return "physics\n{\nconstraint c\n{\ntype = " + type + "\nrigidBodyA = a\nrigidBodyB = b\n" + keys + "\n}\n}\n";
}

// Where finite numbers still broke a body or the world: a frame time too long
// or below 0, a mirrored height field, and numbers whose products in Bullet
// overflow, or that Bullet divides by as denormals, by each door they reach.
const GateRow edgeRows[] = {
    // Bullet counts the steps of a frame in an int: from some 3.6e10 ms it
    // overflowed and no step ran again; below 0 the time taken back was
    // multiplied into every node's place.
    {"FrameOfAMillionMillionMilliseconds", [](GateWorld& f) { f.controller()->update(1e12f); }, {}},
    {"FrameOfFortyMillionSeconds", [](GateWorld& f) { f.controller()->update(4e10f); }, {}},
    {"FrameBelowZero", [](GateWorld& f) { f.controller()->update(-1000.0f); },
     {"update -- Elapsed time -1000" + notStepped}},
    {"FrameFarBelowZero", [](GateWorld& f) { f.controller()->update(-1e12f); },
     {"update -- Elapsed time -1e+12" + notStepped}},
    {"ScriptFrameOfAMillionMillionMilliseconds", [](GateWorld& f) { f.lua("physics:update(1e12)"); },
     {}},
    {"ScriptFrameOfFortyMillionSeconds", [](GateWorld& f) { f.lua("physics:update(4e10)"); }, {}},
    {"ScriptFrameBelowZero", [](GateWorld& f) { f.lua("physics:update(-1000)"); },
     {"update -- Elapsed time -1000" + notStepped}},
    {"ScriptFrameFarBelowZero", [](GateWorld& f) { f.lua("physics:update(-1e12)"); },
     {"update -- Elapsed time -1e+12" + notStepped}},

    // A mirrored field collides where it is drawn, mirrored, and is solid.
    {"HeightFieldMirroredAlongX", [](GateWorld& f) { f.fieldWithLanders(Vector3(-1, 1, 1)); }, {},
     [](GateWorld& f) { f.landed(); }},
    {"HeightFieldMirroredAlongY", [](GateWorld& f) { f.fieldWithLanders(Vector3(1, -1, 1)); }, {},
     [](GateWorld& f) { f.landed(); }},
    {"HeightFieldMirroredAlongZ", [](GateWorld& f) { f.fieldWithLanders(Vector3(1, 1, -1)); }, {},
     [](GateWorld& f) { f.landed(); }},
    {"HeightFieldMirroredAlongEachAxis", [](GateWorld& f) { f.fieldWithLanders(Vector3(-1, -1, -1)); },
     {}, [](GateWorld& f) { f.landed(); }},
    {"HeightFieldScaledAndMirrored", [](GateWorld& f) { f.fieldWithLanders(Vector3(1.5f, 2, -0.8f)); },
     {}, [](GateWorld& f) { f.landed(); }},
    {"HeightFieldMirroredOnceMade",
     [](GateWorld& f) {
         // Made unmirrored with both landers still in the air, and turned round before the first
         // frame. The shape has to follow a scale that changes after it was made.
         f.fieldWithLanders(Vector3::one());
         f.field->getNode()->setScale(-1, 1, 1);
     },
     {}, [](GateWorld& f) { f.landed(); }},
    // Bullet divides by each part of a field's scaling.
    {"HeightFieldOfNoWidth", [](GateWorld& f) { f.fieldWithLanders(Vector3(0, 1, 1)); },
     {"createShape -- Collision shape of node 'field': height field scale (0, 1, 1) must be finite, with no part "
      "smaller than 1.17549e-38 in size; no collision object is made."}},

    // Heights set into a field's array through its setter are checked, and
    // the shape widens to take them.
    {"HeightRaisedThroughTheSetter",
     [](GateWorld& f) {
         // Mirrored along z as well, so the new heights also have to end up on the right side of
         // the field.
         f.fieldWithLanders(Vector3(1, 1, -1));
         for (unsigned int row = 0; row < 11; ++row)
         {
             // The slope along x is turned round: column 0 gets 2.5 and column 10 gets 1.5, in
             // each row. That is above the old top of 1.5 for almost the whole field, so the
             // bounds of the shape have to grow.
             for (unsigned int column = 0; column < 11; ++column)
                 EXPECT_TRUE(f.heights->setHeight(column, row, 2.5f - 0.1f * column));
         }
     },
     {}, [](GateWorld& f) { f.landed(); }},
    {"HeightOfNoNumberSet",
     [](GateWorld& f) {
         // The field reports success through the return value of the setter as well as through the
         // log. The landers must still come to rest, so a refused height may not have disturbed
         // the others.
         f.fieldWithLanders(Vector3::one());
         EXPECT_FALSE(f.heights->setHeight(5, 5, gateNan));
         // Places run from 0 to 10, so column 11 is the first one outside. The number itself is
         // good, which makes this a refusal of the place alone.
         EXPECT_FALSE(f.heights->setHeight(11, 0, 1.0f));
     },
     {"setHeight -- Height nan at (5, 5) must be a finite number; the field keeps its own.",
      "setHeight -- Place (11, 0) lies outside the height field of 11 by 11; the field keeps its heights."},
     [](GateWorld& f) { f.landed(); }},
    {"HeightPastTheBoundsSet",
     [](GateWorld& f) {
         // The scale of 2 in height shows that the check is made on scaled heights: 1e30 is
         // reported as 2e+30. The 5 and 5 are the half sizes of a field with 10 gaps each way.
         f.fieldWithLanders(Vector3(1, 2, 1));
         EXPECT_FALSE(f.heights->setHeight(5, 5, 1e30f));
     },
     {"setHeight -- Collision shape of node 'field': height field half width, half length and scaled extremes (5, 5, "
      "2e+30, 2e+30) must be numbers from 0 to 1e+06; the height field keeps its own."},
     [](GateWorld& f) { f.landed(); }},

    // Bullet divides by a mass and by each part of the inertia it gives the
    // shape: a denormal's inverse overflows.
    {"MassOfADenormal", [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1e-38f); },
     {massOf("body")}},
    {"MassOfADenormalInAFile",
     [](GateWorld& f) {
         // The same mass through a file. It is refused by its key before a body is made, so the
         // text differs from that of the row above.
         f.attach(f.node(Vector3(0, 3, 0), "body"), "type = RIGID_BODY\nshape = BOX\nmass = 1e-38");
     },
     {bodyFile("body") + "'mass' " + massRule + "."}},
    {"MassOfADenormalFromAScript", [](GateWorld& f) { f.lua("body('body', 0, 3, 0, 1e-38)"); },
     {massOf("body")}},
    {"SphereWhoseInertiaIsADenormal",
     [](GateWorld& f) {
         PhysicsRigidBody::Parameters parameters(1.0f);
         // The inertia of a solid sphere is 0.4 times its mass times its radius squared: 0.4 * 1 *
         // 1e-40 = 4e-41. One over that is 2.5e40, past a float, though the mass and the radius
         // are both accepted.
         f.node(Vector3(0, 3, 0), "ball")
             ->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(1e-20f),
                                  &parameters);
     },
     {"PhysicsRigidBody -- Rigid body 'ball': its mass 1 in its shape gives an inertia of (4.00001e-41, 4.00001e-41, "
      "4.00001e-41), which Bullet cannot invert; no collision object is made."}},
    {"SphereWhoseInertiaIsADenormalInAFile",
     [](GateWorld& f) {
         // Both keys pass the file's checks, so the refusal comes from the body itself and has the
         // same text as the one made in code.
         f.attach(f.node(Vector3(0, 3, 0), "ball"), "type = RIGID_BODY\nshape = SPHERE\nradius = 1e-20\nmass = 1");
     },
     {"PhysicsRigidBody -- Rigid body 'ball': its mass 1 in its shape gives an inertia of (4.00001e-41, 4.00001e-41, "
      "4.00001e-41), which Bullet cannot invert; no collision object is made."}},
    {"CapsuleWhoseInertiaIsADenormalFromAScript",
     [](GateWorld& f) { f.lua("body('pill', 0, 3, 0, 1, PhysicsCollisionShape.capsule(1e-20, 1))"); },
     {"PhysicsRigidBody -- Rigid body 'pill': its mass 1 in its shape gives an inertia of (0.0833333, 6.66668e-41, "
      "0.0833333), which Bullet cannot invert; no collision object is made."}},
    {"NodeScaledToASizeWhoseInertiaIsADenormal",
     [](GateWorld& f) {
         Node* node = f.modelNode(Vector3(0, 3, 0), "ball");
         // The bounding sphere has a radius of 1.732, so the scaled one has 1.732e-20. Its square
         // is 3e-40, and 0.4 of that gives the 1.2e-40 in the message.
         node->setScale(1e-20f);
         PhysicsRigidBody::Parameters parameters(1.0f);
         node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(), &parameters);
     },
     {"PhysicsRigidBody -- Rigid body 'ball': its mass 1 in its shape gives an inertia of (1.19999e-40, 1.19999e-40, "
      "1.19999e-40), which Bullet cannot invert; no collision object is made."}},
    {"NodeScaledToASizeWhoseInertiaIsADenormalFromAScript",
     [](GateWorld& f) {
         // The node with its model is made in C++ and handed to the script, which sets the scale
         // and attaches the sphere.
         f.luaOn(f.modelNode(Vector3(0, 3, 0), "ball"),
                 "node:setScale(1e-20)\n"
                 "node:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(), PhysicsRigidBody.Parameters.new(1))");
     },
     {"PhysicsRigidBody -- Rigid body 'ball': its mass 1 in its shape gives an inertia of (1.19999e-40, 1.19999e-40, "
      "1.19999e-40), which Bullet cannot invert; no collision object is made."}},

    // Past MAX_LENGTH a size's products in Bullet overflow; a moving shape
    // must also turn inside Bullet's bound for moving objects.
    {"SphereOfRadius1e17",
     [](GateWorld& f) {
         // A moving body whose size is past the general bound on lengths. That check comes before
         // the one on how far a moving shape may reach.
         PhysicsRigidBody::Parameters parameters(1.0f);
         f.node(Vector3(0, 3, 0), "ball")
             ->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(1e17f),
                                  &parameters);
     },
     {"createShape -- Collision shape of node 'ball': sphere radius (1e+17) " + lengthRule}},
    {"SphereOfRadius1e19InAFile",
     [](GateWorld& f) {
         f.attach(f.node(Vector3(0, 3, 0), "ball"), "type = RIGID_BODY\nshape = SPHERE\nradius = 1e19\nmass = 1");
     },
     {"createShape -- Collision shape of node 'ball': sphere radius (1e+19) " + lengthRule}},
    {"StaticSphereOfRadius1e18FromAScript",
     [](GateWorld& f) {
         // The centre is as far down as the radius is long, which would put the top of the sphere
         // at height 0. The body is static, and its size is checked all the same.
         f.lua("body('ball', 0, -1e18, 0, 0, PhysicsCollisionShape.sphere(1e18))");
     },
     {"createShape -- Collision shape of node 'ball': sphere radius (1e+18) " + lengthRule}},
    {"MovingSphereBeyondBulletsBound",
     [](GateWorld& f) {
         PhysicsRigidBody::Parameters parameters(1.0f);
         // 3e5 is within the bound of 1e6 for any size, so this is refused only because the object
         // moves. Its reach is taken to the corner of its bounds: 3e5 * sqrt(3) = 519615.
         f.node(Vector3(0, 3e5f, 0), "ball")
             ->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(3e5f),
                                  &parameters);
     },
     {"PhysicsRigidBody -- Collision shape of node 'ball': a moving object's shape must lie within 100000 of it, and "
      "this one reaches 519615; no collision object is made."}},
    {"GhostBeyondBulletsBound",
     [](GateWorld& f) {
         // Half of 4e5 is 2e5, within the bound on sizes but past the 100000 allowed to what
         // moves. A ghost has no mass but counts as moving, since it follows its node.
         f.node(Vector3(0, 1, 0), "ghost")
             ->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3(4e5f, 1, 1)));
     },
     {"PhysicsGhostObject -- Collision shape of node 'ghost': a moving object's shape must lie within 100000 of it, "
      "and this one reaches 200000; no collision object is made."}},
    {"MassPastWhatBulletsContactsHold", [](GateWorld& f) { f.body(Vector3(0, 0.5f, 0), 3e7f); },
     {massOf("body")}},

    // Pushes whose products in Bullet overflow, or that leave a speed past MAX_SPEED.
    {"TorqueImpulseOf1e38",
     [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1.0f)->applyTorqueImpulse(Vector3(1e38f, 0, 0)); },
     {"applyTorqueImpulse -- Rigid body 'body': torque impulse (1e+38, 0, 0) would give it an angular velocity of "
      "(inf, 0, 0), " + spinRule}},
    {"TorqueImpulseOf1e38FromAScript",
     [](GateWorld& f) { f.lua("body('body', 0, 3, 0, 1):applyTorqueImpulse(Vector3.new(1e38, 0, 0))"); },
     {"applyTorqueImpulse -- Rigid body 'body': torque impulse (1e+38, 0, 0) would give it an angular velocity of "
      "(inf, 0, 0), " + spinRule}},
    {"ImpulseAtAnOffsetWhoseProductOverflows",
     [](GateWorld& f) {
         // The turning push is the offset times the impulse, 1e34 * 1e5 = 1e39, past a float,
         // while both numbers are finite. The two nan in the message come from multiplying that
         // infinity by 0.
         const Vector3 offset(1e34f, 0, 0);
         f.body(Vector3(0, 3, 0), 1.0f)->applyImpulse(Vector3(0, 1e5f, 0), &offset);
     },
     {"applyImpulse -- Rigid body 'body': impulse (0, 100000, 0) would give it an angular velocity of (nan, nan, "
      "inf), " + spinRule}},
    {"ImpulseAtAnOffsetWhoseProductOverflowsFromAScript",
     [](GateWorld& f) {
         f.lua("body('body', 0, 3, 0, 1):applyImpulse(Vector3.new(0, 1e5, 0), Vector3.new(1e34, 0, 0))");
     },
     {"applyImpulse -- Rigid body 'body': impulse (0, 100000, 0) would give it an angular velocity of (nan, nan, "
      "inf), " + spinRule}},
    {"ImpulsePastTheSpeedBound",
     [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1.0f)->applyImpulse(Vector3(0, 1e30f, 0)); },
     {"applyImpulse -- Rigid body 'body': impulse (0, 1e+30, 0) would give it a velocity of (0, 1e+30, 0), which must "
      "be a vector of length up to 1e+07; the body keeps its own."}},
    {"TorqueOf1e38", [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1.0f)->applyTorque(Vector3(1e38f, 0, 0)); },
     {"applyTorque -- Rigid body 'body': torque (1e+38, 0, 0) would give it an angular velocity of (inf, 0, 0), " +
      spinRule}},
    {"ForceAtAnOffsetWhoseProductOverflows",
     [](GateWorld& f) {
         // A small force of 10 is enough at this distance: 1e38 * 10 = 1e39. The check looks at
         // the spin that the force would lead to, not at the force by itself.
         const Vector3 offset(1e38f, 0, 0);
         f.body(Vector3(0, 3, 0), 1.0f)->applyForce(Vector3(0, 10, 0), &offset);
     },
     {"applyForce -- Rigid body 'body': force (0, 10, 0) would give it an angular velocity of (nan, nan, "
      "inf), " + spinRule}},
    {"AngularVelocityWhoseLengthOverflows",
     [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1.0f)->setAngularVelocity(Vector3(0, 1e30f, 0)); },
     {"setAngularVelocity -- Rigid body 'body': angular velocity (0, 1e+30, 0) must be a vector of length up to "
      "1.1547e+07, at which its shape turns at 1e+07; the body keeps its own."}},
    {"VelocityPastBulletsBound",
     [](GateWorld& f) { f.body(Vector3(0, 3, 0), 1.0f)->setLinearVelocity(Vector3(0, 1e8f, 0)); },
     {"setLinearVelocity -- Rigid body 'body': linear velocity (0, 1e+08, 0) must be a vector of length up to 1e+07; "
      "the body keeps its own."}},
    {"VelocityPastBulletsBoundFromAScript",
     [](GateWorld& f) { f.lua("body('body', 0, 3, 0, 1):setLinearVelocity(Vector3.new(0, 1e8, 0))"); },
     {"setLinearVelocity -- Rigid body 'body': linear velocity (0, 1e+08, 0) must be a vector of length up to 1e+07; "
      "the body keeps its own."}},

    // A constraint's offsets are arms Bullet squares into its impulses.
    {"ConstraintOffsetOf1e38",
     [](GateWorld& f) {
         // 2 apart and free to move, so a constraint with such an arm would pull at both bodies
         // from the first step on.
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         f.controller()->createSocketConstraint(a, Vector3(1e38f, 0, 0), b);
     },
     {"createSocketConstraint -- Constraint joining 'a' and 'b': translation offset A " + offsetRule +
      "; no constraint is made."}},
    {"ConstraintOffsetOf1e38Set",
     [](GateWorld& f) {
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         // The constraint is made with good frames first, so here an existing one has to keep its
         // offset. In the row above none is made.
         f.controller()->createGenericConstraint(a, b)->setTranslationOffsetB(Vector3(0, -1e38f, 0));
     },
     {"setTranslationOffsetB -- Constraint joining 'a' and 'b': translation offset B (0, -1e+38, 0) " + offsetRule +
      "; the constraint keeps its own."}},
    {"ConstraintOffsetOf1e38InAFile",
     [](GateWorld& f) { f.load(joint("SOCKET", "translationOffsetA = 1e38, 0, 0")); },
     {constraintFile + "'translationOffsetA' " + offsetRule + "."}},
    {"ConstraintOffsetOf1e38FromAScript",
     [](GateWorld& f) {
         // The bad part is in z this time, and the call comes from a script; the refusal has the
         // same text as from code.
         f.lua("local a, b = pair() physics:createHingeConstraint(a, Quaternion.identity(), Vector3.new(0, 0, 1e38), b)");
     },
     {"createHingeConstraint -- Constraint joining 'a' and 'b': translation offset A " + offsetRule +
      "; no constraint is made."}},
    {"LinearLimitOf1e38",
     [](GateWorld& f) {
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         PhysicsGenericConstraint* generic = f.controller()->createGenericConstraint(a, b);
         // Both limits are tried, lower first, and each is refused by itself, so two errors are
         // expected. The constraint is left with the limits it had.
         generic->setLinearLowerLimit(Vector3(1e38f, 0, 0));
         generic->setLinearUpperLimit(Vector3(1e38f, 0, 0));
     },
     {"setLinearLowerLimit -- Constraint joining 'a' and 'b': linear lower limit (1e+38, 0, 0) " + offsetRule +
          "; the constraint keeps its own.",
      "setLinearUpperLimit -- Constraint joining 'a' and 'b': linear upper limit (1e+38, 0, 0) " + offsetRule +
          "; the constraint keeps its own."}},

    // Bullet multiplies a spring's damping into its speed every step: 1 is none.
    {"SpringDampingOf3e38",
     [](GateWorld& f) {
         PhysicsRigidBody* a = f.body(Vector3(0, 3, 0), 1.0f, "a");
         PhysicsRigidBody* b = f.body(Vector3(2, 3, 0), 1.0f, "b");
         PhysicsSpringConstraint* spring = f.controller()->createSpringConstraint(a, b);
         // A spring with a strength of its own is at work in the following frames, and would show
         // what the damping does to it.
         spring->setLinearStrengthY(5.0f);
         spring->setLinearDampingY(3e38f);
     },
     {"setDamping -- Constraint joining 'a' and 'b': spring damping 3e+38 must be a number from 0 to 1; the constraint "
      "keeps its own."}},
    {"SpringDampingOf3e38InAFile",
     [](GateWorld& f) {
         // The good key stands before the bad one, and the load must fail all the same.
         f.load(joint("SPRING", "linearStrengthY = 5\nlinearDampingY = 3e38"));
     },
     {constraintFile + "'linearDampingY' must be a number from 0 to 1."}},
    {"SpringDampingOf3e38FromAScript",
     [](GateWorld& f) {
         f.lua("local a, b = pair() local spring = physics:createSpringConstraint(a, b)\n"
               "spring:setLinearStrengthZ(5) spring:setLinearDampingZ(3e38)");
     },
     {"setDamping -- Constraint joining 'a' and 'b': spring damping 3e+38 must be a number from 0 to 1; the constraint "
      "keeps its own."}},
    {"SpringDampingBelowZeroFromAScript",
     [](GateWorld& f) {
         // Damping below 0 is refused just as well as too much of it, here on a turning direction.
         f.lua("local a, b = pair() local spring = physics:createSpringConstraint(a, b)\n"
               "spring:setAngularStrengthY(5) spring:setAngularDampingY(-3e38)");
     },
     {"setDamping -- Constraint joining 'a' and 'b': spring damping -3e+38 must be a number from 0 to 1; the "
      "constraint keeps its own."}},

    // A vehicle's impulses carry its mass squared; its wheel's radius divides.
    {"VehicleMassOf1e17InAFile", [](GateWorld& f) { f.drivenCar(0.0f, {}, "tonnesCar"); },
     {bodyFile("car") + "'mass' " + massRule + "."}},
    {"VehicleMassOf1p8e19",
     [](GateWorld& f) {
         // The square of 1.8e19 is 3.24e38, which only just fits into a float, so nearly any
         // further factor makes it overflow. The mass is refused long before that, at 1e6.
         PhysicsRigidBody::Parameters parameters(1.8e19f);
         f.node(Vector3(0, 1, 0), "car")
             ->setCollisionObject(PhysicsCollisionObject::VEHICLE, PhysicsCollisionShape::box(Vector3(2, 0.6f, 4)),
                                  &parameters);
     },
     {massOf("car")}},
    {"VehicleMassOf1e17FromAScript",
     [](GateWorld& f) {
         // The script makes its own node for the car, since the helper body() only makes rigid
         // bodies.
         f.lua("local car = gateScene:addNode('car') car:setTranslation(0, 1, 0)\n"
               "car:setCollisionObject('VEHICLE', PhysicsCollisionShape.box(Vector3.new(2, 0.6, 4)),\n"
               "    PhysicsRigidBody.Parameters.new(1e17))");
     },
     {massOf("car")}},
    {"WheelRadiusOfADenormal",
     [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setWheelRadius(1e-40f); },
     {tinyRadius("wheel0")}},
    {"WheelRadiusOfADenormalInAFile", [](GateWorld& f) { f.drivenCar(0.0f, {"tinyWheel"}); },
     {wheelFile + "'wheelRadius' must be a number from 1e-06 to 1e+06."}},
    {"WheelRadiusOfADenormalFromAScript",
     [](GateWorld& f) {
         // Wheels are counted from 0 in scripts too: the error for getWheel(1) names "wheel1".
         f.luaOn(f.drivenCar(0.0f)->getNode(), "node:getCollisionObject():asVehicle():getWheel(1):setWheelRadius(1e-40)");
     },
     {tinyRadius("wheel1")}},
    {"WheelRestLengthOf3e38",
     [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setStrutRestLength(3e38f); },
     {longRest("wheel0")}},
    {"WheelRestLengthOf3e38InAFile", [](GateWorld& f) { f.drivenCar(0.0f, {"longWheel"}); },
     {wheelFile + "'strutRestLength' must be a number from 0 to 1e+06."}},
    {"WheelRestLengthOf3e38FromAScript",
     [](GateWorld& f) {
         // Run on a car that drives on through the frames, so a length that was taken would lift
         // or throw it.
         f.luaOn(f.drivenCar(0.0f)->getNode(), "node:getCollisionObject():asVehicle():getWheel(2):setStrutRestLength(3e38)");
     },
     {longRest("wheel2")}},
    // Bullet multiplies a strut's stiffness and damping by its compression,
    // its speed and the chassis's mass: past a force cap that does not
    // hold, the car was thrown 1e34 away and went NaN.
    {"StrutStiffnessOf3e38UnderAForceCapOf3e38",
     [](GateWorld& f) {
         PhysicsVehicleWheel* wheel = f.drivenCar(0.0f)->getWheel(0);
         // The cap itself is accepted, as it only has to be a finite number from 0; no error is
         // expected for it. With the cap that high, the stiffness has to be bounded by its own
         // check.
         wheel->setStrutForceMax(3e38f);
         wheel->setStrutStiffness(3e38f);
     },
     {"setStrutStiffness -- Wheel 'wheel0': strut stiffness 3e+38 must be a number from 0 to 1e+06; the wheel keeps "
      "its own."}},
    {"StrutDampingOf3e38InAFile", [](GateWorld& f) { f.drivenCar(0.0f, {"hardWheel"}); },
     {wheelFile + "'strutDampingCompression' must be a number from 0 to 1e+06."}},
    {"StrutDampingBelowZeroFromAScript",
     [](GateWorld& f) {
         // A relaxation below 0 would add speed instead of taking it away. It is tried from a
         // script on the last wheel.
         f.luaOn(f.drivenCar(0.0f)->getNode(),
                 "node:getCollisionObject():asVehicle():getWheel(3):setStrutDampingRelaxation(-3e38)");
     },
     {"setStrutDampingRelaxation -- Wheel 'wheel3': strut damping on relaxation -3e+38 must be a number from 0 to "
      "1e+06; the wheel keeps its own."}},
    {"WheelTravelBelowZero",
     [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setStrutTravelMax(-3e38f); },
     {"setStrutTravelMax -- Wheel 'wheel0': strut travel -3e+38 must be a number from 0 to 1e+06; the wheel keeps its "
      "own."}},
    {"WheelForceMostBelowZero",
     [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setStrutForceMax(-3e38f); },
     {"setStrutForceMax -- Wheel 'wheel0': strut force -3e+38 must be a finite number from 0; the wheel keeps its "
      "own."}},

    // Large worlds stay solid: a field 10 km across, a floor scaled by a million.
    {"TenKilometreHeightField",
     [](GateWorld& f) {
         HeightField* heights = HeightField::create(101, 101);
         Node* field = f.node(Vector3::zero(), "field");
         // 101 places have 100 gaps, and at 100 units each the field is 10000 across. It reaches
         // 5000 from its middle, so the box at (4000, -4000) is well on it.
         field->setScale(100, 1, 100);
         PhysicsRigidBody::Parameters fixed(0.0f);
         field->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::heightfield(heights),
                                   &fixed);
         heights->release();
         // Far outside the floor that goesOn makes, which reaches 200 from the middle. Only the
         // field can hold the box up there.
         f.lander = f.body(Vector3(4000, 2, -4000), 1.0f, "lander");
     },
     {}, [](GateWorld& f) { f.restsAt(4000, -4000); }},
    {"FloorScaledByAMillion",
     [](GateWorld& f) {
         // The model's bounds reach 1 from the node, so with a scale of 1e6 the box reaches 1e6.
         // Its centre lies that far down, which puts its top at height 0.
         Node* big = f.modelNode(Vector3(0, -1e6f, 0), "big");
         big->setScale(1e6f);
         PhysicsRigidBody::Parameters fixed(0.0f);
         big->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &fixed);
         // Also beyond the ordinary floor, so the box can only rest on the large one.
         f.lander = f.body(Vector3(5e4f, 2, -5e4f), 1.0f, "lander");
     },
     // Floats step by 1/16 at 1e6.
     {}, [](GateWorld& f) { f.restsAt(5e4f, -5e4f, 0.0625f); }},
};

// The same test on the second table. The prefix keeps its names apart from those of the other
// tables.
INSTANTIATE_TEST_SUITE_P(Edges, PhysicsSettingGateTest, ::testing::ValuesIn(edgeRows),
                         [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// Ground set higher or lower under what stands on it, in code, mirrored and
// from a script: each stander ends on the new ground as it stood on the old
// (a box or character falls into a pit, a raise lifts it), never held at the
// old height by Bullet's cached contacts, asleep, or left under the field.
std::vector<GateRow> groundRows()
{
    // The rows hold bare pointers to their names, which are read long after this function has
    // returned. The strings are therefore static.
    static std::vector<std::string> names;
    struct Kind
    {
        const char* name;
        GateWorld::Stander stander;
    } kinds[] = {{"AwakeBox", GateWorld::Stander::AWAKE_BOX},
                 {"SleepingBox", GateWorld::Stander::SLEEPING_BOX},
                 {"Character", GateWorld::Stander::CHARACTER},
                 {"Car", GateWorld::Stander::CAR}};
    // Both directions, each by a small and by a large step. The large one is as high as the box,
    // so ground raised by it would swallow the box whole if it were not lifted.
    struct Change
    {
        const char* name;
        float change;
    } changes[] = {{"LoweredBy1", -1.0f}, {"LoweredBy0p3", -0.3f}, {"RaisedBy0p3", 0.3f}, {"RaisedBy1", 1.0f}};
    // The ways in which the heights are set: from code, from code on a field mirrored along each
    // axis, and from a script. The first has an empty name, so its rows carry no ending.
    struct Door
    {
        const char* name;
        Vector3 scale;
        bool script;
    } doors[] = {{"", Vector3::one(), false},
                 {"Mirrored", Vector3(-1, -1, -1), false},
                 {"FromAScript", Vector3::one(), true}};
    // Room for 4 kinds * 4 changes * 3 doors = 48 names, taken in advance. If the vector had to
    // grow, the strings would move and the pointers already in the rows would be left hanging. The
    // 3 stands for the doors and must follow their number.
    names.reserve(sizeof(kinds) / sizeof(kinds[0]) * sizeof(changes) / sizeof(changes[0]) * 3);
    std::vector<GateRow> rows;
    for (const Door& door : doors)
    {
        for (const Kind& kind : kinds)
        {
            for (const Change& change : changes)
            {
                // Pieces joined into names such as "GroundUnderCarRaisedBy1Mirrored". They hold
                // only letters and digits, which is why 0.3 is written 0p3.
                names.push_back(std::string("GroundUnder") + kind.name + change.name + door.name);
                rows.push_back({names.back().c_str(),
                                [door, kind, change](GateWorld& f) {
                                    // The door, kind and change are captured by value, because the
                                    // function runs long after the loops and their local tables
                                    // are gone.
                                    f.groundMoves(door.scale, kind.stander, change.change, door.script);
                                },
                                {},
                                [](GateWorld& f) { f.standsOnTheNewGround(); }});
            }
        }
    }
    return rows;
}

// Each bound where a user meets it: just inside, the world works as it
// should; just outside, one error and nothing changes.
const std::string spinBound = "a vector of length up to 1.1547e+07, at which its shape turns at 1e+07";
// For the unit box of mass 1 the inertia is 1/6, so a turning impulse gives six times its size in
// spin. 1.9e6 leads to 1.14e7, just inside the bound of 1.1547e7, and 1.93e6 to 1.158e7, just
// outside.
const GateRow boundRows[] = {
    // A spin turns into a speed where the body touches the floor.
    {"SpinJustInsideItsBound",
     [](GateWorld& f) { f.body(Vector3(0, 0.5f, 0), 1.0f)->setAngularVelocity(Vector3(1.15e7f, 0, 0)); }, {},
     [](GateWorld& f) { f.spunOff(); }},
    {"SpinJustOutsideItsBound",
     [](GateWorld& f) { f.body(Vector3(0, 0.5f, 0), 1.0f, "spinner")->setAngularVelocity(Vector3(0, 1.16e7f, 0)); },
     {"setAngularVelocity -- Rigid body 'spinner': angular velocity (0, 1.16e+07, 0) must be " + spinBound +
      "; the body keeps its own."}},
    {"SpinJustOutsideItsBoundFromAScript",
     [](GateWorld& f) { f.lua("body('spinner', 0, 0.5, 0, 1):setAngularVelocity(Vector3.new(0, 0, 1.16e7))"); },
     {"setAngularVelocity -- Rigid body 'spinner': angular velocity (0, 0, 1.16e+07) must be " + spinBound +
      "; the body keeps its own."}},
    {"TorqueImpulseJustInsideTheSpinBound",
     [](GateWorld& f) { f.body(Vector3(0, 0.5f, 0), 1.0f)->applyTorqueImpulse(Vector3(1.9e6f, 0, 0)); }, {},
     [](GateWorld& f) { f.spunOff(); }},
    {"TorqueImpulseJustOutsideTheSpinBound",
     [](GateWorld& f) { f.body(Vector3(0, 0.5f, 0), 1.0f, "spinner")->applyTorqueImpulse(Vector3(1.93e6f, 0, 0)); },
     {"applyTorqueImpulse -- Rigid body 'spinner': torque impulse (1.93e+06, 0, 0) would give it an angular velocity "
      "of "
      "(1.158e+07, 0, 0), which must be " + spinBound + "; the body keeps its own."}},

    // The speed of a jump is its height times gravity, twice, rooted.
    {"JumpJustInsideTheSpeedBound", [](GateWorld& f) { (f.leaper = f.walker())->jump(5.1e12f); }, {},
     [](GateWorld& f) {
         // Two seconds up at nearly 1e7 a second.
         const float y = f.leaper->getNode()->getTranslationWorld().y;
         // The jump's speed is sqrt(2 * 9.8 * 5.1e12), about 9.998e6. Over 120 frames, two
         // seconds, that makes nearly 2e7, and gravity takes off only some 20 units. A height of
         // 5.11e12 gives 1.00078e7 and is refused.
         EXPECT_GT(y, 1.9e7f);
         EXPECT_LT(y, 2.1e7f);
     }},
    {"JumpJustOutsideTheSpeedBound", [](GateWorld& f) { f.walker()->jump(5.11e12f); },
     {"jump -- Character 'walker': jump height 5.11e+12 under gravity (0, -9.8, 0) gives a speed of 1.00078e+07, which "
      "must be up to 1e+07; the character does not jump."}},

    // Gravity holds resting bodies on a floor up to its bound.
    {"WorldGravityAtItsBound",
     [](GateWorld& f) {
         // The box is already at its resting height when gravity grows about a hundredfold, so the
         // test is whether the floor holds it, not how it lands. The bystander falls under the
         // same gravity.
         f.lander = f.body(Vector3(5, 0.5f, 5), 1.0f, "lander");
         f.controller()->setGravity(Vector3(0, -1000, 0));
     },
     {}, [](GateWorld& f) { f.restsAt(5, 5); }},
    {"WorldGravityJustOutsideItsBound", [](GateWorld& f) { f.controller()->setGravity(Vector3(0, -1000.1f, 0)); },
     {"setGravity -- World gravity (0, -1000.1, 0) must be a vector of length up to 1000; the world keeps its own."}},
    {"WorldGravityJustOutsideItsBoundInAFile",
     [](GateWorld& f) { f.load("physics\n{\ngravity = 0, -1000.1, 0\n}\n"); },
     {"loadPhysics -- Failed to load physics from properties object; 'gravity' must be a vector of length up to "
      "1000."}},
    {"WorldGravityJustOutsideItsBoundFromAScript", [](GateWorld& f) { f.lua("physics:setGravity(Vector3.new(0, -1001, 0))"); },
     {"setGravity -- World gravity (0, -1001, 0) must be a vector of length up to 1000; the world keeps its own."}},
    {"BodyGravityAtItsBound",
     [](GateWorld& f) {
         f.lander = f.body(Vector3(5, 0.5f, 5), 1.0f, "lander");
         // Only this one body gets the strong gravity; the bystander keeps that of the world.
         f.lander->setGravity(Vector3(0, -1000, 0));
     },
     {}, [](GateWorld& f) { f.restsAt(5, 5); }},
    {"BodyGravityJustOutsideItsBound",
     [](GateWorld& f) { f.body(Vector3(5, 0.5f, 5), 1.0f, "floater")->setGravity(Vector3(0, 0, 1000.1f)); },
     {"setGravity -- Rigid body 'floater': gravity (0, 0, 1000.1) must be a vector of length up to 1000; the body "
      "keeps its own."}},

    // A wheel's turns add up by its speed over its radius.
    {"WheelRadiusAtItsBound",
     [](GateWorld& f) {
         PhysicsVehicle* vehicle = f.drivenCar(0.0f);
         // All four wheels, so that the whole car rolls on the smallest radius allowed. The
         // wheels' places must stay finite while their turns add up very fast.
         for (unsigned int i = 0; i < vehicle->getNumWheels(); ++i)
             vehicle->getWheel(i)->setWheelRadius(1e-6f);
     },
     {}},
    {"WheelRadiusAtItsBoundInAFile", [](GateWorld& f) { f.drivenCar(0.0f, {"smallestWheel"}); }, {}},
    {"WheelRadiusJustOutsideItsBound", [](GateWorld& f) { f.drivenCar(0.0f)->getWheel(0)->setWheelRadius(9.9e-7f); },
     {"setWheelRadius -- Wheel 'wheel0': radius 9.9e-07 must be a number from 1e-06 to 1e+06; the wheel keeps its "
      "own."}},
    {"WheelRadiusJustOutsideItsBoundFromAScript",
     [](GateWorld& f) {
         f.luaOn(f.drivenCar(0.0f)->getNode(), "node:getCollisionObject():asVehicle():getWheel(1):setWheelRadius(9.9e-7)");
     },
     {"setWheelRadius -- Wheel 'wheel1': radius 9.9e-07 must be a number from 1e-06 to 1e+06; the wheel keeps its "
      "own."}},

    // Default struts hold a chassis of any mass up on its wheels.
    {"TruckOf40TonnesOnDefaultStruts", [](GateWorld& f) { f.drivenCar(0.0f, {}, "truck"); }, {},
     [](GateWorld& f) { f.onItsWheels(); }},
    {"TruckOfTheLargestMassOnDefaultStruts", [](GateWorld& f) { f.drivenCar(0.0f, {}, "heaviestTruck"); }, {},
     [](GateWorld& f) { f.onItsWheels(); }},
};

// Rows that expect no error and rows that expect one stand side by side here, on either side of
// each bound.
INSTANTIATE_TEST_SUITE_P(Bounds, PhysicsSettingGateTest, ::testing::ValuesIn(boundRows),
                         [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

// The rows come from a function because they are combined from three lists. What it returns is
// copied, while the names still point into its static strings.
INSTANTIATE_TEST_SUITE_P(Ground, PhysicsSettingGateTest, ::testing::ValuesIn(groundRows()),
                         [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });


// A lift moves the nodes of what stands on the field last, and their
// listeners may drop anything: the field itself, another lifted body, or
// the body whose node moved. The rest is lifted all the same.
TEST_F(GateWorld, ALiftedNodesListenerMayDropTheFieldOrAnyStander)
{
    // Box a is always the one whose node is listened to; pick says what goes when it moves. Three
    // cases cover the ground, a body that is still to be lifted or already was, and the moving
    // body itself.
    struct Case
    {
        const char* dropped;
        std::function<Node*(GateWorld&, Node* a, Node* b)> pick;
        // Whether box b stands on the new ground afterwards.
        bool bLifted;
    } cases[] = {
        // Without its field, b falls to the floor below.
        {"the field", [](GateWorld& f, Node*, Node*) { return f.field->getNode(); }, false},
        {"the other box", [](GateWorld&, Node*, Node* b) { return b; }, false},
        {"the box itself", [](GateWorld&, Node* a, Node*) { return a; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dropped);
        placeField(HeightField::create(21, 21), Vector3::one());
        ASSERT_TRUE(field);
        // Remembered now, because the body it belongs to may be gone after the lift, and the node
        // is needed for clearing up.
        Node* fieldNode = field->getNode();
        // The boxes stand 0.8 to either side of the field's middle, so they do not touch each
        // other, and both lie wholly on the ground that will be raised, which reaches 2 from the
        // middle.
        Node* a = body(Vector3(-20.8f, 3.6f, 0), 1.0f, "a")->getNode();
        Node* b = body(Vector3(-19.2f, 3.6f, 0), 1.0f, "b")->getNode();
        // A second for both to settle, so that the move the listener hears of below comes from the
        // lift and not from the drop onto the field.
        step(60);
        gameplay::test::DropOnMove dropper(a, c.pick(*this, a, b));
        log.clear();
        // Dropping the field's body lets its heights go with the shape.
        HeightField* held = heights;
        // The loop goes on setting heights after the listener may have dropped the body, the shape
        // and with them the last reference. This one keeps the array alive until the loop is
        // through.
        held->addRef();
        for (unsigned int row = 8; row <= 12; ++row)
        {
            for (unsigned int column = 8; column <= 12; ++column)
                held->setHeight(column, row, 1.0f);
        }
        held->release();
        step(60);
        // The listener must have been called, or nothing was dropped during a lift and the case
        // shows nothing.
        EXPECT_GT(dropper.told, 0);
        if (c.bLifted)
        {
            // The field's node at 3, the new height of 1 and half the box make 4.5. This is asked
            // only where b keeps both its body and its ground.
            EXPECT_NEAR(b->getTranslationWorld().y, 4.5f, 0.05f);
        }
        EXPECT_TRUE(isFinite(a->getTranslationWorld()) && isFinite(b->getTranslationWorld()));
        EXPECT_TRUE(log.errors().empty()) << log.text();
        // The next case starts on a field of its own.
        for (Node* node : {a, b, fieldNode})
            node->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        // Its body is gone now, so the pointer may not be used again. The next case sets a new one
        // through placeField.
        field = nullptr;
    }
}

// The last finite place is kept, not a default: the object stays where it
// was while its node has none, follows it again once it has, and a second
// loss is reported again.
TEST_F(PhysicsSettingTest, AnObjectKeepsItsLastFinitePlaceWhileItsNodeHasNone)
{
    // One kind of object that takes its place from its node. The kind's text is also the word with
    // which the error message starts.
    struct Case
    {
        const char* kind;
        std::function<PhysicsCollisionObject*(Node*)> make;
    } cases[] = {
        {"Rigid body",
         [](Node* node) {
             // Kinematic, because a body of that sort is led by its node. A dynamic one would be
             // led by the world instead and would fall.
             PhysicsRigidBody::Parameters kinematic(1.0f, 0.5f, 0.0f, 0.0f, 0.0f, true);
             return node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                             PhysicsCollisionShape::box(Vector3::one()), &kinematic);
         }},
        {"Ghost object",
         [](Node* node) {
             return node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                             PhysicsCollisionShape::box(Vector3::one()));
         }},
        {"Character",
         [](Node* node) {
             return node->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                             PhysicsCollisionShape::capsule(0.4f, 1.8f));
         }},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // In the air, far from the others: nothing but the node moves them.
        Node* node = child(nullptr, Vector3(x += 10.0f, 50, 0), "mover");
        PhysicsCollisionObject* object = c.make(node);
        ASSERT_TRUE(object);
        // With its physics on, the character would fall under gravity, and its place would change
        // without its node.
        if (PhysicsCharacter* character = object->asCharacter())
            character->setPhysicsEnabled(false);
        const std::string error = "syncFromNode -- " + std::string(c.kind) +
                                  " 'mover': the world transform of its node (at (nan, 50, 0), turned (0, 0, 0, 1)) "
                                  "is not finite; it stays at its last finite place until the node has one again.";
        log.clear();
        // A move to a second finite place comes first. The object must then stay at that one, and
        // not go back to the place where it was made.
        node->setTranslation(x + 1.0f, 50, 0);
        step(2);
        node->setTranslation(nan, 50, 0);
        // 30 steps with a node that has no finite place must bring one error in all, not one a
        // step.
        step(30);
        // The place is read from Bullet's object, not from the node, whose x is NaN at this time.
        expectVector(Vector3(x + 1.0f, 50, 0), bulletOrigin(object), 1e-4f);
        EXPECT_EQ(log.errors(), Strings{error});

        // A finite place ends the loss: the object follows at once, and the next loss counts as a
        // new one.
        node->setTranslation(x + 2.0f, 50, 0);
        step(2);
        expectVector(Vector3(x + 2.0f, 50, 0), bulletOrigin(object), 1e-4f);
        node->setTranslation(nan, 50, 0);
        step(2);
        // The log has not been cleared since the first loss, so the same text is expected twice.
        // The extra brackets are needed because the macro would take the comma between the braces
        // as one between its arguments.
        EXPECT_EQ(log.errors(), (Strings{error, error}));
    }
}

}
