// Numbers a file or a script hands to physics are untrusted: a wheel radius
// that is not above 0, and any setting that is no finite number (a gravity
// also when its length is not), would turn bodies, cars and characters into
// NaN. A file is refused by the key and nothing is made of it; a setter keeps
// the value it had; a car frame with such an argument, or whose forces
// overflow, hands Bullet none of them.
#include "physics/PhysicsSetting.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "PhysicsVehicleAccess.h"
#include "TempDir.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsSpringConstraint.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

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

// Four wheels around a chassis of 2 by 0.6 by 4, the front ones steering, and a wheel refused.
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
)";

class PhysicsSettingTest : public gameplay::test::PhysicsFixture
{
protected:
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    static constexpr float inf = std::numeric_limits<float>::infinity();
    static constexpr float FRAME_MS = 1000.0f / 60.0f;

    static bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    void SetUp() override
    {
        PhysicsFixture::SetUp();
        files.write("res/car.physics", SETTING_CAR);
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    /**
     * A car from the file at x on a floor: its four wheels, with the wheels
     * named in between made after the second.
     */
    PhysicsVehicle* car(float x, const Strings& between = Strings())
    {
        if (!ground)
            ground = boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(400, 1, 400));
        Node* root = child(nullptr, Vector3::zero(), "root");
        Node* node = child(root, Vector3(x, 1, 0), "car");
        PhysicsCollisionObject* object = node->setCollisionObject("res/car.physics#car");
        const Vector3 places[] = {Vector3(0.9f, -0.3f, 1.4f), Vector3(-0.9f, -0.3f, 1.4f),
                                  Vector3(0.9f, -0.3f, -1.4f), Vector3(-0.9f, -0.3f, -1.4f)};
        for (int i = 0; i < 4; ++i)
        {
            if (i == 2)
            {
                for (const std::string& wheel : between)
                    child(root, node->getTranslation(), "extra")->setCollisionObject(("res/car.physics#" + wheel).c_str());
            }
            child(root, node->getTranslation() + places[i], "wheel")
                ->setCollisionObject(i < 2 ? "res/car.physics#frontWheel" : "res/car.physics#rearWheel");
        }
        return object ? object->asVehicle() : nullptr;
    }

    void drive(PhysicsVehicle* vehicle, int frames, float steering, float braking, float driving)
    {
        for (int i = 0; i < frames; ++i)
        {
            physics->update(FRAME_MS);
            vehicle->update(FRAME_MS, steering, braking, driving);
        }
    }

    // Two dynamic boxes, a at the origin and b at (2, 0, 0); then the given physics namespace.
    Scene* loadScene(const std::string& physicsNamespace)
    {
        const std::string box = "collisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1, 1, 1\nmass = 1\n}\n";
        files.write("s.scene", "scene s\n{\nnode a\n{\n" + box + "}\nnode b\n{\ntranslate = 2, 0, 0\n" + box + "}\n" +
                                   physicsNamespace + "}\n");
        if (scene)
            scene->release();
        scene = Scene::load("s.scene");
        return scene;
    }

    Node* ground = nullptr;
    Scene* scene = nullptr;
    TempDir files;
    LogCapture log;
};

TEST_F(PhysicsSettingTest, FileKeysThatAreNoFiniteNumbersAreRefused)
{
    const std::string wheelFile = "create -- Failed to load vehicle wheel from properties object; ";
    const std::string bodyFile = "create -- Failed to load physics rigid body from properties object; ";
    const std::string vehicleFile = "create -- Failed to load vehicle from properties object; ";
    const std::string characterFile = "create -- Failed to load physics character from properties object; ";
    struct FileCase
    {
        std::string keys;
        std::string error;
    };
    std::vector<FileCase> files = {
        {"type = VEHICLE_WHEEL\nwheelRadius = 0", wheelFile + "'wheelRadius' must be a finite number greater than 0."},
        {"type = VEHICLE_WHEEL\nwheelRadius = -0.5",
         wheelFile + "'wheelRadius' must be a finite number greater than 0."},
        {"type = VEHICLE_WHEEL\nwheelRadius = nan", wheelFile + "'wheelRadius' must be a finite number greater than 0."},
        {"type = VEHICLE_WHEEL\nstrutRestLength = inf", wheelFile + "'strutRestLength' must be a finite number."},
        {"type = VEHICLE_WHEEL\nstrutStiffness = nan", wheelFile + "'strutStiffness' must be a finite number."},
        {"type = VEHICLE_WHEEL\nstrutDampingCompression = -inf",
         wheelFile + "'strutDampingCompression' must be a finite number."},
        {"type = VEHICLE_WHEEL\nstrutDampingRelaxation = nan",
         wheelFile + "'strutDampingRelaxation' must be a finite number."},
        {"type = VEHICLE_WHEEL\nfrictionBreakout = 1e39", wheelFile + "'frictionBreakout' must be a finite number."},
        {"type = VEHICLE_WHEEL\nrollInfluence = nan", wheelFile + "'rollInfluence' must be a number from 0 to 1."},
        {"type = VEHICLE_WHEEL\nstrutConnectionOffset = nan, 0, 0",
         wheelFile + "'strutConnectionOffset' must be a finite vector."},
        {"type = RIGID_BODY\nshape = BOX\nfriction = nan", bodyFile + "'friction' must be a finite number."},
        {"type = RIGID_BODY\nshape = BOX\nrestitution = inf", bodyFile + "'restitution' must be a number from 0 to 1."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\nlinearDamping = nan",
         bodyFile + "'linearDamping' must be a finite number."},
        {"type = VEHICLE\nshape = BOX\nmass = 10\nangularDamping = -inf",
         bodyFile + "'angularDamping' must be a finite number."},
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\ngravity = 0, nan, 0",
         bodyFile + "'gravity' must be a finite vector of finite length."},
        // Each component is finite; the length is not.
        {"type = RIGID_BODY\nshape = BOX\nmass = 1\ngravity = 0, -1e30, 0",
         bodyFile + "'gravity' must be a finite vector of finite length."},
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
    const char* const values[] = {"nan", "inf", "-inf", "1e39"};
    for (size_t i = 0; i < sizeof(tuning) / sizeof(tuning[0]); ++i)
        files.push_back({std::string("type = VEHICLE\nshape = BOX\nmass = 10\n") + tuning[i] + " = 1\n" + tuning[i] +
                             " = " + values[i % 4],
                         vehicleFile + "'" + tuning[i] + "' must be a finite number."});

    const int objects = PhysicsControllerAccess::worldObjectCount(physics);
    for (const FileCase& c : files)
    {
        SCOPED_TRACE(c.keys);
        log.clear();
        EXPECT_FALSE(attach(child(child(nullptr), Vector3(1, 0, 2)), c.keys));
        EXPECT_EQ(log.errors(), Strings{c.error});
        // Nothing of a refused object stays in the world.
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), objects);
    }

    // Made in code, a body's parameters are refused the same way.
    struct ParametersCase
    {
        PhysicsRigidBody::Parameters parameters;
        std::string error;
    } parameters[] = {
        {PhysicsRigidBody::Parameters(1.0f, 0.5f, nan),
         "PhysicsRigidBody -- Rigid body restitution must be a number from 0 to 1."},
        {PhysicsRigidBody::Parameters(1.0f, 0.5f, 0.0f, 0.0f, 0.0f, false, Vector3::one(), Vector3(nan, 1, 1)),
         "PhysicsRigidBody -- Rigid body linearFactor must be a vector of numbers from 0 to 1."},
    };
    for (const ParametersCase& c : parameters)
    {
        SCOPED_TRACE(c.error);
        log.clear();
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
    const std::string constraint = "loadPhysics -- Failed to load constraint 'c' from properties object; ";
    const auto joint = [](const std::string& keys) {
        return "physics\n{\nconstraint c\n{\nrigidBodyA = a\nrigidBodyB = b\n" + keys + "\n}\n}\n";
    };
    struct Row
    {
        std::string physics;
        std::string error;
    } rows[] = {
        {"physics\n{\ngravity = 0, nan, 0\n}\n",
         "loadPhysics -- Failed to load physics from properties object; 'gravity' must be a finite vector of finite "
         "length."},
        {"physics\n{\ngravity = 0, -1e30, 0\n}\n",
         "loadPhysics -- Failed to load physics from properties object; 'gravity' must be a finite vector of finite "
         "length."},
        {joint("type = FIXED\nbreakingImpulse = nan"),
         constraint + "'breakingImpulse' must be a number from 0 to infinity."},
        {joint("type = GENERIC\ntranslationOffsetA = nan, 0, 0"),
         constraint + "'translationOffsetA' must be a finite vector."},
        {joint("type = GENERIC\nrotationOffsetA = 0, 1, 0, inf"),
         constraint + "'rotationOffsetA' must be a finite rotation."},
        {joint("type = GENERIC\nlinearLowerLimit = -inf, 0, 0"),
         constraint + "'linearLowerLimit' must be a finite vector."},
        {joint("type = HINGE\nrotationOffsetB = nan, 1, 0, 90"),
         constraint + "'rotationOffsetB' must be a finite rotation."},
        {joint("type = HINGE\nlimits = -45, inf"),
         constraint + "'limits' must be finite angles and a bounciness from 0 to 1."},
        {joint("type = SOCKET\ntranslationOffsetA = 0, 1, 0\ntranslationOffsetB = 0, 1e39, 0"),
         constraint + "'translationOffsetB' must be a finite vector."},
        {joint("type = SPRING\nlinearStrengthY = nan"), constraint + "'linearStrengthY' must be a finite number."},
        {joint("type = SPRING\nangularDampingZ = 5\nangularUpperLimit = 1, nan, 0"),
         constraint + "'angularUpperLimit' must be a finite vector."},
        {joint("type = SPRING\nangularDampingZ = inf"), constraint + "'angularDampingZ' must be a finite number."},
    };
    const Vector3 gravity = physics->getGravity();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.physics);
        log.clear();
        EXPECT_EQ(loadScene(row.physics), nullptr);
        EXPECT_EQ(log.errors(), Strings{row.error});
        expectVector(gravity, physics->getGravity(), 0.0f);
        EXPECT_EQ(PhysicsControllerAccess::world(physics)->getNumConstraints(), 0);
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);
    }

    // An infinite breaking impulse is Bullet's own: the constraint never breaks.
    log.clear();
    ASSERT_NE(loadScene(joint("type = FIXED\nbreakingImpulse = inf")), nullptr) << log.text();
    ASSERT_EQ(PhysicsControllerAccess::world(physics)->getNumConstraints(), 1);
    EXPECT_EQ(PhysicsControllerAccess::world(physics)->getConstraint(0)->getBreakingImpulseThreshold(), inf);
}

TEST_F(PhysicsSettingTest, SettersKeepTheirOwnValue)
{
    Node* root = child(nullptr, Vector3::zero(), "root");
    PhysicsVehicle* vehicle = car(0.0f);
    PhysicsVehicleWheel* wheel = vehicle->getWheel(0);
    PhysicsRigidBody* body = rigidBody(Vector3(5, 5, 0), PhysicsCollisionShape::box(), 1.0f);
    PhysicsCharacter* character = child(root, Vector3(-5, 1, 0))
                                      ->setCollisionObject(PhysicsCollisionObject::CHARACTER,
                                                           PhysicsCollisionShape::capsule(0.4f, 1.8f))
                                      ->asCharacter();
    ASSERT_TRUE(vehicle && wheel && body && character);
    struct SetterCase
    {
        float value;
        std::function<float()> get;
        std::function<void(float)> set;
        std::string error;
    } setters[] = {
        {0.0f, [&] { return wheel->getWheelRadius(); }, [&](float v) { wheel->setWheelRadius(v); },
         "setWheelRadius -- Wheel radius 0 must be a finite number greater than 0; the wheel keeps its own."},
        {-1.0f, [&] { return wheel->getWheelRadius(); }, [&](float v) { wheel->setWheelRadius(v); },
         "setWheelRadius -- Wheel radius -1 must be a finite number greater than 0; the wheel keeps its own."},
        {nan, [&] { return wheel->getStrutRestLength(); }, [&](float v) { wheel->setStrutRestLength(v); },
         "setStrutRestLength -- Wheel strut rest length nan must be a finite number; the wheel keeps its own."},
        {inf, [&] { return wheel->getStrutStiffness(); }, [&](float v) { wheel->setStrutStiffness(v); },
         "setStrutStiffness -- Wheel strut stiffness inf must be a finite number; the wheel keeps its own."},
        {nan, [&] { return wheel->getStrutDampingCompression(); },
         [&](float v) { wheel->setStrutDampingCompression(v); },
         "setStrutDampingCompression -- Wheel strut damping on compression nan must be a finite number; the wheel "
         "keeps its own."},
        {-inf, [&] { return wheel->getStrutDampingRelaxation(); },
         [&](float v) { wheel->setStrutDampingRelaxation(v); },
         "setStrutDampingRelaxation -- Wheel strut damping on relaxation -inf must be a finite number; the wheel "
         "keeps its own."},
        {nan, [&] { return wheel->getFrictionBreakout(); }, [&](float v) { wheel->setFrictionBreakout(v); },
         "setFrictionBreakout -- Wheel friction breakout nan must be a finite number; the wheel keeps its own."},
        {inf, [&] { return wheel->getRollInfluence(); }, [&](float v) { wheel->setRollInfluence(v); },
         "setRollInfluence -- Wheel roll influence inf must be a number from 0 to 1; the wheel keeps its own."},
        {nan, [&] { return body->getFriction(); }, [&](float v) { body->setFriction(v); },
         "setFriction -- Rigid body friction nan must be a finite number; the body keeps its own."},
        {inf, [&] { return body->getRestitution(); }, [&](float v) { body->setRestitution(v); },
         "setRestitution -- Rigid body restitution inf must be a number from 0 to 1; the body keeps its own."},
        {nan, [&] { return body->getLinearDamping(); }, [&](float v) { body->setDamping(v, 0.0f); },
         "setDamping -- Rigid body linear damping nan must be a finite number; the body keeps its own."},
        {-inf, [&] { return body->getAngularDamping(); }, [&](float v) { body->setDamping(0.0f, v); },
         "setDamping -- Rigid body angular damping -inf must be a finite number; the body keeps its own."},
        {nan, [&] { return vehicle->getSteeringGain(); }, [&](float v) { vehicle->setSteeringGain(v); },
         "setSteeringGain -- Vehicle steering gain nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getBrakingForce(); }, [&](float v) { vehicle->setBrakingForce(v); },
         "setBrakingForce -- Vehicle braking force inf must be a finite number; the vehicle keeps its own."},
        {-inf, [&] { return vehicle->getDrivingForce(); }, [&](float v) { vehicle->setDrivingForce(v); },
         "setDrivingForce -- Vehicle driving force -inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getSteerdownSpeed(); }, [&](float v) { vehicle->setSteerdown(v, 0.5f); },
         "setSteerdown -- Vehicle steerdown speed nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getSteerdownGain(); }, [&](float v) { vehicle->setSteerdown(100.0f, v); },
         "setSteerdown -- Vehicle steerdown gain inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getBrakedownStart(); }, [&](float v) { vehicle->setBrakedown(v, 200.0f); },
         "setBrakedown -- Vehicle brakedown start nan must be a finite number; the vehicle keeps its own."},
        {-inf, [&] { return vehicle->getDrivedownFull(); }, [&](float v) { vehicle->setDrivedown(100.0f, v); },
         "setDrivedown -- Vehicle drivedown full -inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return vehicle->getBoostGain(); }, [&](float v) { vehicle->setBoost(50.0f, v); },
         "setBoost -- Vehicle boost gain nan must be a finite number; the vehicle keeps its own."},
        {inf, [&] { return vehicle->getDownforce(); }, [&](float v) { vehicle->setDownforce(v); },
         "setDownforce -- Vehicle downforce inf must be a finite number; the vehicle keeps its own."},
        {nan, [&] { return character->getMaxStepHeight(); }, [&](float v) { character->setMaxStepHeight(v); },
         "setMaxStepHeight -- Character max step height nan must be a finite number; the character keeps its own."},
        {inf, [&] { return character->getMaxSlopeAngle(); }, [&](float v) { character->setMaxSlopeAngle(v); },
         "setMaxSlopeAngle -- Character max slope angle inf must be a finite number; the character keeps its own."},
    };
    for (const SetterCase& c : setters)
    {
        SCOPED_TRACE(c.error);
        log.clear();
        const float before = c.get();
        c.set(c.value);
        EXPECT_EQ(c.get(), before);
        EXPECT_EQ(log.errors(), Strings{c.error});
    }

    btRigidBody* bullet = gameplay::test::bulletBody(body);
    const Vector3 here(0.5f, 0, 0);
    struct VectorCase
    {
        Vector3 value;
        std::function<Vector3()> get;
        std::function<void(const Vector3&)> set;
        std::string error;
    } vectors[] = {
        {Vector3(nan, 0, 0),
         [&] {
             Vector3 offset;
             wheel->getStrutConnectionOffset(&offset);
             return offset;
         },
         [&](const Vector3& v) { wheel->setStrutConnectionOffset(v); },
         "setStrutConnectionOffset -- Wheel strut connection offset (nan, 0, 0) must be a finite vector; the wheel "
         "keeps its own."},
        {Vector3(0, nan, 0), [&] { return body->getGravity(); }, [&](const Vector3& v) { body->setGravity(v); },
         "setGravity -- Rigid body gravity (0, nan, 0) must be a finite vector of finite length; the body keeps its "
         "own."},
        {Vector3(0, -1e30f, 0), [&] { return body->getGravity(); }, [&](const Vector3& v) { body->setGravity(v); },
         "setGravity -- Rigid body gravity (0, -1e+30, 0) must be a finite vector of finite length; the body keeps "
         "its own."},
        {Vector3(1, inf, 1), [&] { return body->getLinearFactor(); },
         [&](const Vector3& v) { body->setLinearFactor(v); },
         "setLinearFactor -- Rigid body linear factor (1, inf, 1) must be a vector of numbers from 0 to 1; the body "
         "keeps its own."},
        {Vector3(nan, 1, 1), [&] { return body->getAngularFactor(); },
         [&](const Vector3& v) { body->setAngularFactor(v.x, v.y, v.z); },
         "setAngularFactor -- Rigid body angular factor (nan, 1, 1) must be a vector of numbers from 0 to 1; the "
         "body keeps its own."},
        {Vector3(1, 1, -inf), [&] { return body->getAnisotropicFriction(); },
         [&](const Vector3& v) { body->setAnisotropicFriction(v); },
         "setAnisotropicFriction -- Rigid body anisotropic friction (1, 1, -inf) must be a vector of numbers from 0 "
         "to 1; the body keeps its own."},
        {Vector3(nan, 0, 0), [&] { return body->getLinearVelocity(); },
         [&](const Vector3& v) { body->setLinearVelocity(v); },
         "setLinearVelocity -- Rigid body linear velocity (nan, 0, 0) must be a finite vector; the body keeps its "
         "own."},
        {Vector3(0, 0, inf), [&] { return body->getAngularVelocity(); },
         [&](const Vector3& v) { body->setAngularVelocity(v.x, v.y, v.z); },
         "setAngularVelocity -- Rigid body angular velocity (0, 0, inf) must be a finite vector; the body keeps its "
         "own."},
        {Vector3(nan, 0, 0), [&] { return toVector3(bullet->getTotalForce()); },
         [&](const Vector3& v) { body->applyForce(v); },
         "applyForce -- Rigid body force (nan, 0, 0) must be a finite vector; the body keeps its own."},
        {Vector3(1, nan, 0), [&] { return toVector3(bullet->getTotalTorque()); },
         [&](const Vector3& v) { body->applyForce(Vector3(10, 0, 0), &v); },
         "applyForce -- Rigid body relative position (1, nan, 0) must be a finite vector; the body keeps its own."},
        {Vector3(0, inf, 0), [&] { return body->getLinearVelocity(); },
         [&](const Vector3& v) { body->applyImpulse(v, &here); },
         "applyImpulse -- Rigid body impulse (0, inf, 0) must be a finite vector; the body keeps its own."},
        {Vector3(0, 0, nan), [&] { return toVector3(bullet->getTotalTorque()); },
         [&](const Vector3& v) { body->applyTorque(v); },
         "applyTorque -- Rigid body torque (0, 0, nan) must be a finite vector; the body keeps its own."},
        {Vector3(-inf, 0, 0), [&] { return body->getAngularVelocity(); },
         [&](const Vector3& v) { body->applyTorqueImpulse(v); },
         "applyTorqueImpulse -- Rigid body torque impulse (-inf, 0, 0) must be a finite vector; the body keeps its "
         "own."},
        {Vector3(nan, -9.8f, 0), [&] { return physics->getGravity(); },
         [&](const Vector3& v) { physics->setGravity(v); },
         "setGravity -- World gravity (nan, -9.8, 0) must be a finite vector of finite length; the world keeps its "
         "own."},
        {Vector3(1e20f, -9.8f, 0), [&] { return physics->getGravity(); },
         [&](const Vector3& v) { physics->setGravity(v); },
         "setGravity -- World gravity (1e+20, -9.8, 0) must be a finite vector of finite length; the world keeps its "
         "own."},
    };
    for (const VectorCase& c : vectors)
    {
        SCOPED_TRACE(c.error);
        log.clear();
        const Vector3 before = c.get();
        c.set(c.value);
        expectVector(before, c.get(), 0.0f);
        EXPECT_EQ(log.errors(), Strings{c.error});
    }

    log.clear();
    drive(vehicle, 60, 0.5f, 0, 1);
    for (Node* node : {vehicle->getNode(), wheel->getNode(), body->getNode(), character->getNode()})
        EXPECT_TRUE(isFinite(node->getTranslationWorld())) << node->getId();
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Scripts reach the constraints' setters and the controller's factories with numbers of their own.
TEST_F(PhysicsSettingTest, ConstraintSettersAndFactoriesRefuseNumbersThatAreNotFinite)
{
    PhysicsRigidBody* a = rigidBody(Vector3(0, 5, 0), PhysicsCollisionShape::box(), 1.0f, "a");
    PhysicsRigidBody* b = rigidBody(Vector3(2, 5, 0), PhysicsCollisionShape::box(), 1.0f, "b");
    ASSERT_TRUE(a && b);
    std::unique_ptr<PhysicsGenericConstraint> generic(physics->createGenericConstraint(a, b));
    std::unique_ptr<PhysicsHingeConstraint> hinge(
        physics->createHingeConstraint(a, Quaternion::identity(), Vector3(1, 0, 0), b));
    std::unique_ptr<PhysicsSpringConstraint> spring(physics->createSpringConstraint(a, b));
    ASSERT_TRUE(generic && hinge && spring);
    generic->setBreakingImpulse(100.0f);
    spring->setLinearStrengthY(5.0f);
    hinge->setLimits(-0.5f, 0.5f);
    auto* bulletGeneric = PhysicsControllerAccess::bulletConstraint<btGeneric6DofConstraint>(generic.get());
    auto* bulletHinge = PhysicsControllerAccess::bulletConstraint<btHingeConstraint>(hinge.get());
    auto* bulletSpring = PhysicsControllerAccess::bulletConstraint<btGeneric6DofSpringConstraint>(spring.get());
    const Quaternion none(0, 0, 0, 0);
    const auto text = [](std::initializer_list<float> values) {
        std::ostringstream out;
        for (float value : values)
            out << value << ' ';
        return out.str();
    };
    struct Row
    {
        std::function<void()> call;
        // What the call must leave as it was.
        std::function<std::string()> state;
        std::string error;
    } rows[] = {
        {[&] { generic->setBreakingImpulse(nan); }, [&] { return text({generic->getBreakingImpulse()}); },
         "setBreakingImpulse -- Constraint breaking impulse nan must be a number from 0 to infinity; the constraint "
         "keeps its own."},
        {[&] { generic->setRotationOffsetA(none); },
         [&] {
             const Quaternion& q = generic->getRotationOffsetA();
             return text({q.x, q.y, q.z, q.w});
         },
         "setRotationOffsetA -- Constraint rotation offset A (0, 0, 0, 0) must be a finite rotation; the constraint "
         "keeps its own."},
        {[&] { generic->setTranslationOffsetB(Vector3(0, nan, 0)); },
         [&] {
             const Vector3& v = generic->getTranslationOffsetB();
             return text({v.x, v.y, v.z});
         },
         "setTranslationOffsetB -- Constraint translation offset B (0, nan, 0) must be a finite vector; the "
         "constraint keeps its own."},
        {[&] { generic->setLinearLowerLimit(Vector3(-inf, 0, 0)); },
         [&] {
             btVector3 v;
             bulletGeneric->getLinearLowerLimit(v);
             return text({v.x(), v.y(), v.z()});
         },
         "setLinearLowerLimit -- Constraint linear lower limit (-inf, 0, 0) must be a finite vector; the constraint "
         "keeps its own."},
        {[&] { generic->setAngularUpperLimit(Vector3(0, 0, nan)); },
         [&] {
             btVector3 v;
             bulletGeneric->getAngularUpperLimit(v);
             return text({v.x(), v.y(), v.z()});
         },
         "setAngularUpperLimit -- Constraint angular upper limit (0, 0, nan) must be a finite vector; the constraint "
         "keeps its own."},
        {[&] { hinge->setLimits(-0.25f, inf); },
         [&] { return text({bulletHinge->getLowerLimit(), bulletHinge->getUpperLimit()}); },
         "setLimits -- Constraint maximum angle inf must be a finite number; the constraint keeps its own."},
        {[&] { spring->setLinearStrengthY(nan); }, [&] { return text({bulletSpring->getStiffness(1)}); },
         "setStrength -- Constraint spring strength nan must be a finite number; the constraint keeps its own."},
        {[&] { spring->setDamping(4, -inf); }, [&] { return text({bulletSpring->getDamping(4)}); },
         "setDamping -- Constraint spring damping -inf must be a finite number; the constraint keeps its own."},
        {[&] { EXPECT_FALSE(physics->createGenericConstraint(a, Quaternion(nan, 0, 0, 1), Vector3::zero(), b)); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createGenericConstraint -- Rotation offset A must be a finite rotation; no constraint is made."},
        {[&] { EXPECT_FALSE(physics->createHingeConstraint(a, Quaternion::identity(), Vector3(inf, 0, 0))); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createHingeConstraint -- Translation offset A must be a finite vector; no constraint is made."},
        {[&] { EXPECT_FALSE(physics->createSocketConstraint(a, Vector3::zero(), b, Vector3(0, 0, nan))); },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createSocketConstraint -- Translation offset B must be a finite vector; no constraint is made."},
        {[&] {
             EXPECT_FALSE(physics->createSpringConstraint(a, Quaternion::identity(), Vector3::zero(), b, none,
                                                          Vector3::zero()));
         },
         [&] { return text({float(PhysicsControllerAccess::world(physics)->getNumConstraints())}); },
         "createSpringConstraint -- Rotation offset B must be a finite rotation; no constraint is made."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        log.clear();
        const std::string before = row.state();
        row.call();
        EXPECT_EQ(row.state(), before);
        EXPECT_EQ(log.errors(), Strings{row.error});
    }

    // Bullet's own breaking impulse, infinite, is one that never breaks.
    log.clear();
    generic->setBreakingImpulse(inf);
    EXPECT_EQ(generic->getBreakingImpulse(), inf);
    step(60);
    EXPECT_TRUE(isFinite(a->getNode()->getTranslationWorld()) && isFinite(b->getNode()->getTranslationWorld()));
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

TEST_F(PhysicsSettingTest, ACarFrameWithAnArgumentThatIsNotFiniteIsIgnored)
{
    PhysicsVehicle* vehicle = car(0.0f);
    ASSERT_TRUE(vehicle);
    drive(vehicle, 60, 0, 0, 1);
    btRaycastVehicle* bullet = PhysicsVehicleAccess::bulletVehicle(vehicle);
    struct Frame
    {
        float elapsedTime, steering, braking, driving;
        std::string error;
    } frames[] = {
        {nan, 0, 0, 1,
         "update -- Elapsed time nan, steering 0, braking 0 and driving 1 must be finite numbers; the vehicle ignores "
         "the frame."},
        {FRAME_MS, inf, 0, 1,
         "update -- Elapsed time 16.6667, steering inf, braking 0 and driving 1 must be finite numbers; the vehicle "
         "ignores the frame."},
        {FRAME_MS, 0, nan, 1,
         "update -- Elapsed time 16.6667, steering 0, braking nan and driving 1 must be finite numbers; the vehicle "
         "ignores the frame."},
        {FRAME_MS, 0, 0, -inf,
         "update -- Elapsed time 16.6667, steering 0, braking 0 and driving -inf must be finite numbers; the vehicle "
         "ignores the frame."},
    };
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.error);
        log.clear();
        const float smooth = vehicle->getSpeedSmoothKph();
        const float engine = bullet->getWheelInfo(2).m_engineForce;
        vehicle->update(f.elapsedTime, f.steering, f.braking, f.driving);
        EXPECT_EQ(log.errors(), Strings{f.error});
        EXPECT_EQ(vehicle->getSpeedSmoothKph(), smooth);
        EXPECT_EQ(bullet->getWheelInfo(2).m_engineForce, engine);
        EXPECT_EQ(bullet->getWheelInfo(0).m_steering, 0.0f);
    }
    log.clear();
    drive(vehicle, 60, 0, 0, 1);
    EXPECT_GT(vehicle->getSpeedSmoothKph(), 5.0f);
    EXPECT_TRUE(isFinite(vehicle->getNode()->getTranslationWorld()));
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Finite tuning can still overflow at some speed; Bullet's speeds have no
// bound, so the forces are checked every frame instead. A downforce this
// large throws the car through the ground at once, as asked, but never makes
// it NaN.
TEST_F(PhysicsSettingTest, ACarFrameWhoseForcesOverflowAppliesNone)
{
    struct Case
    {
        const char* what;
        std::function<void(PhysicsVehicle*)> tune;
    } cases[] = {
        {"a downforce that overflows with the speed squared", [](PhysicsVehicle* v) { v->setDownforce(1e38f); }},
        {"a drive fade whose speeds nearly meet", [](PhysicsVehicle* v) { v->setDrivedown(0.0f, 1e-36f); }},
        {"a boosted driving force", [](PhysicsVehicle* v) {
             v->setDrivingForce(3e38f);
             v->setBoost(50.0f, 2.0f);
         }},
    };
    const std::string start = "update -- The vehicle's forces at ";
    const std::string end = " km/h are no finite numbers; the frame applies none.";
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PhysicsVehicle* vehicle = car(x += 10.0f);
        ASSERT_TRUE(vehicle);
        drive(vehicle, 30, 0, 0, 0);
        log.clear();
        c.tune(vehicle);
        btRaycastVehicle* bullet = PhysicsVehicleAccess::bulletVehicle(vehicle);
        for (int frame = 0; frame < 60; ++frame)
        {
            drive(vehicle, 1, 0.5f, 0, 1);
            for (int i = 0; i < bullet->getNumWheels(); ++i)
            {
                const btWheelInfo& wheel = bullet->getWheelInfo(i);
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
        ASSERT_FALSE(errors.empty());
        for (const std::string& error : errors)
        {
            EXPECT_EQ(error.compare(0, start.size(), start), 0) << error;
            ASSERT_GT(error.size(), end.size());
            EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
        }
    }
}

// Bullet never gives back a wheel it was handed: a wheel refused by its file
// must not have joined the car.
TEST_F(PhysicsSettingTest, ARefusedWheelLeavesTheCarItsGoodWheelsOnly)
{
    PhysicsVehicle* plain = car(-5.0f);
    PhysicsVehicle* refused = car(5.0f, {"badWheel"});
    ASSERT_TRUE(plain && refused);
    EXPECT_EQ(log.errors(),
              Strings{"create -- Failed to load vehicle wheel from properties object; 'wheelRadius' must be a finite "
                      "number greater than 0."});

    // Both cars stand on the same four wheels: a long strut at the chassis' centre would lift one.
    for (int i = 0; i < 60; ++i)
    {
        physics->update(FRAME_MS);
        plain->update(FRAME_MS, 0, 0, 0);
        refused->update(FRAME_MS, 0, 0, 0);
    }
    EXPECT_NEAR(refused->getNode()->getTranslationY(), plain->getNode()->getTranslationY(), 0.01f);

    EXPECT_EQ(refused->getNumWheels(), 4u);
    EXPECT_EQ(PhysicsVehicleAccess::bulletVehicle(refused)->getNumWheels(), 4);
    for (unsigned int i = 0; i < refused->getNumWheels(); ++i)
        EXPECT_TRUE(refused->getWheel(i)) << i;
}

}
