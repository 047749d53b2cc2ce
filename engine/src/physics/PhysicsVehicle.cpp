// The ray-cast vehicle: its chassis body, wheels, per-frame controls with the speed-dependent
// tuning and downforce, and the tuning setters.
#include "physics/PhysicsVehicle.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "math/MathUtil.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsVehicleWheel.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gameplay
{

/** The closest hit of a ray, passing through one object. */
class ClosestNotMeRayResultCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    ClosestNotMeRayResultCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to)
        : btCollisionWorld::ClosestRayResultCallback(from, to), _me(me)
    {
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
        m_flags = 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_collisionObject == _me)
            return 1.0f;
        return btCollisionWorld::ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const btCollisionObject* _me;
};

/**
 * The suspension rays of a vehicle: they pass through its own chassis, and
 * only a rigid body with contact response is ground (the closest hit being
 * a ghost or a character leaves the wheel hanging).
 */
class VehicleNotMeRaycaster : public btVehicleRaycaster
{
public:
    VehicleNotMeRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis) : _world(world), _chassis(chassis)
    {
    }

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override
    {
        if (!_world)
            return nullptr;
        ClosestNotMeRayResultCallback callback(_chassis, from, to);
        _world->rayTest(from, to, callback);
        if (!callback.hasHit())
            return nullptr;
        const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
        if (!body || !body->hasContactResponse())
            return nullptr;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        const btScalar length = callback.m_hitNormalWorld.length();
        result.m_hitNormalInWorld = length > 0.0f ? callback.m_hitNormalWorld / length : btVector3(0.0f, 1.0f, 0.0f);
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld* _world;
    const btCollisionObject* _chassis;
};

// Logs, as the setter, why vehicle refuses value; false when it is taken.
static bool refused(const PhysicsVehicle* vehicle, const char* setter, const char* name, float value)
{
    return refusedSetting(setter, vehicle, "vehicle", name, value);
}

// Speeds at or below it count as zero in the tuning.
static const float TUNING_EPSILON = 1e-37f;

// The squared share of the way from start to full that speed has gone; 0 below start.
static float fade(float speed, float start, float full)
{
    const float share = std::max(0.0f, (speed - start) / (full - start));
    return share * share;
}

PhysicsVehicle::Controls PhysicsVehicle::computeControls(const Tuning& tuning, float speedKph, float* speedSmooth,
                                                         float elapsedTime, float steering, float braking,
                                                         float driving)
{
    Controls controls;
    MathUtil::smooth(speedSmooth, speedKph, elapsedTime, 0.0f, 1200.0f);

    // 0.6 v^2 with v in metres a second.
    const float metres = *speedSmooth * 0.2777778f;
    controls.downforce =
        elapsedTime > 0.0f ? Vector3(0.0f, -0.6f * metres * metres * tuning.downforce, 0.0f) : Vector3::zero();

    // Reversing never fades: the fades use the signed speed, the factors its size.
    const float speed = std::fabs(speedKph);
    float steer = 1.0f;
    if (tuning.steerdownSpeed > TUNING_EPSILON)
        steer = std::max(tuning.steerdownGain,
                         1.0f - speed * (1.0f - tuning.steerdownGain) / tuning.steerdownSpeed);
    controls.steering = steer * steering;

    float driveFade = 0.0f;
    if (braking == 0.0f && tuning.drivedownFull - tuning.drivedownStart > TUNING_EPSILON)
        driveFade = fade(speedKph, tuning.drivedownStart, tuning.drivedownFull);
    float boost = 1.0f;
    if (tuning.boostSpeed > TUNING_EPSILON)
        boost = std::max(1.0f, tuning.boostGain - speed * (tuning.boostGain - 1.0f) / tuning.boostSpeed);
    // Past the fade the engine pulls backwards.
    controls.driving = boost * driving - driveFade;

    float brakeFade = 0.0f;
    if (tuning.brakedownFull - tuning.brakedownStart > TUNING_EPSILON)
        brakeFade = fade(speedKph, tuning.brakedownStart, tuning.brakedownFull);
    controls.braking = std::max(0.0f, braking - brakeFade);

    if (controls.braking > 0.0f && controls.driving > 0.0f)
        controls.driving = 0.0f;
    return controls;
}

PhysicsVehicle::PhysicsVehicle(Node* node, const PhysicsCollisionShape::Definition& shape,
                               const PhysicsRigidBody::Parameters& parameters)
    : PhysicsCollisionObject(node, 1, -1), _speedSmoothed(0.0f), _rigidBody(nullptr), _raycaster(nullptr),
      _vehicle(nullptr)
{
    _rigidBody = new PhysicsRigidBody(node, shape, parameters, 1, -1);
    initialize();
}

PhysicsVehicle::PhysicsVehicle(Node* node, PhysicsRigidBody* rigidBody)
    : PhysicsCollisionObject(node, 1, -1), _speedSmoothed(0.0f), _rigidBody(rigidBody), _raycaster(nullptr),
      _vehicle(nullptr)
{
    initialize();
}

void PhysicsVehicle::initialize()
{
    btRigidBody* chassis = static_cast<btRigidBody*>(getBulletObject());
    PhysicsController* controller = getController();
    // A chassis without a shape: the node drops the vehicle.
    if (!chassis || !controller)
        return;

    _raycaster = new VehicleNotMeRaycaster(controller->_world.get(), chassis);
    // The wheels get their own tuning when they are added.
    const btRaycastVehicle::btVehicleTuning tuning;
    _vehicle = bullet_new<btRaycastVehicle>(tuning, chassis, _raycaster);
    chassis->setActivationState(DISABLE_DEACTIVATION);
    if (controller->_world && chassis->getBroadphaseHandle())
        controller->_world->addAction(_vehicle);
    _vehicle->setCoordinateSystem(0, 1, 2);
    // The controller follows the chassis in and out of the world with the Bullet vehicle.
    _rigidBody->_vehicle = this;
}

PhysicsVehicle::~PhysicsVehicle()
{
    // Dying before its own part goes, not only once the base's destructor runs.
    const ScriptLifeline::Dying dying(static_cast<PhysicsCollisionObject*>(this));
    // Wheels outlive their vehicle on their nodes; they must not reach it again.
    for (PhysicsVehicleWheel* wheel : _wheels)
    {
        if (wheel)
            wheel->unbind();
    }
    if (_vehicle)
    {
        // After finalize there is no world to leave.
        PhysicsController* controller = getController();
        if (controller && controller->_world)
            controller->_world->removeAction(_vehicle);
        delete _vehicle;
    }
    delete _raycaster;
    if (_rigidBody)
        _rigidBody->_vehicle = nullptr;
    delete _rigidBody;
}

PhysicsVehicle* PhysicsVehicle::create(Node* node, Properties* properties)
{
    PhysicsRigidBody* chassis = PhysicsRigidBody::create(node, properties, "VEHICLE");
    if (!chassis)
        return nullptr;

    static const struct
    {
        const char* key;
        float Tuning::*field;
    } keys[] = {{"steeringGain", &Tuning::steeringGain},     {"brakingForce", &Tuning::brakingForce},
                {"drivingForce", &Tuning::drivingForce},     {"steerdownSpeed", &Tuning::steerdownSpeed},
                {"steerdownGain", &Tuning::steerdownGain},   {"brakedownStart", &Tuning::brakedownStart},
                {"brakedownFull", &Tuning::brakedownFull},   {"drivedownStart", &Tuning::drivedownStart},
                {"drivedownFull", &Tuning::drivedownFull},   {"boostSpeed", &Tuning::boostSpeed},
                {"boostGain", &Tuning::boostGain},           {"downforce", &Tuning::downforce}};
    // The tuning is checked before the vehicle is made around the chassis.
    Tuning tuning;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        for (const auto& key : keys)
        {
            if (std::strcmp(name, key.key) != 0)
                continue;
            const float value = properties->getFloat();
            if (refusedKey(__func__, readName("vehicle", node).c_str(), key.key, value))
            {
                delete chassis;
                return nullptr;
            }
            tuning.*key.field = value;
        }
    }
    PhysicsVehicle* vehicle = new PhysicsVehicle(node, chassis);
    vehicle->_tuning = tuning;
    return vehicle;
}

PhysicsCollisionObject::Type PhysicsVehicle::getType() const
{
    return VEHICLE;
}

btCollisionObject* PhysicsVehicle::getBulletObject() const
{
    return _rigidBody ? _rigidBody->getBulletObject() : nullptr;
}

void PhysicsVehicle::update(float elapsedTime, float steering, float braking, float driving)
{
    if (!_vehicle)
        return;
    // Once in the smoothed speed, a number that is not finite would stay there for good.
    if (!std::isfinite(elapsedTime) || !std::isfinite(steering) || !std::isfinite(braking) || !std::isfinite(driving))
    {
        GP_ERROR("%s: elapsed time %g, steering %g, braking %g and driving %g must be finite numbers; the "
                 "vehicle ignores the frame.",
                 objectName(this).c_str(), shown(elapsedTime), shown(steering), shown(braking), shown(driving));
        return;
    }
    Controls controls =
        computeControls(_tuning, getSpeedKph(), &_speedSmoothed, elapsedTime, steering, braking, driving);
    float steer = controls.steering * _tuning.steeringGain;
    float engine = controls.driving * _tuning.drivingForce;
    float brake = controls.braking * _tuning.brakingForce;
    // Finite tuning still overflows at some speed (a downforce of 1e37 at 100
    // km/h, a fade whose start and full speeds nearly meet), and Bullet's
    // speeds have no bound to set the tuning against: a frame whose forces
    // overflow drives the car with none rather than turn it into NaN.
    if (!isSetting(controls.downforce, VectorRule::FINITE) || !std::isfinite(steer) || !std::isfinite(engine) ||
        !std::isfinite(brake))
    {
        GP_ERROR("%s: its forces at %g km/h are no finite numbers; the frame applies none.", objectName(this).c_str(),
                 _speedSmoothed);
        controls.downforce = Vector3::zero();
        steer = engine = brake = 0.0f;
    }
    // Out of the world a chassis would only gather the force for its return.
    if (elapsedTime > 0.0f && getBulletObject()->getBroadphaseHandle())
        _rigidBody->applyForce(controls.downforce);

    // The wheel nodes' listeners (which may drop a wheel, or this vehicle) hear of the moves once all are made.
    Transform::suspendTransformChanged();
    for (int i = 0; i < _vehicle->getNumWheels(); ++i)
    {
        PhysicsVehicleWheel* wheel = static_cast<size_t>(i) < _wheels.size() ? _wheels[i] : nullptr;
        if (!wheel)
        {
            // The wheel is gone; its Bullet wheel rolls on freely.
            _vehicle->applyEngineForce(0.0f, i);
            _vehicle->setBrake(0.0f, i);
            continue;
        }
        if (wheel->isSteerable())
        {
            _vehicle->setSteeringValue(steer, i);
        }
        else
        {
            _vehicle->applyEngineForce(engine, i);
            _vehicle->setBrake(brake, i);
        }
        wheel->update(elapsedTime);
        wheel->transform(wheel->getNode());
    }
    Transform::resumeTransformChanged();
}

void PhysicsVehicle::reset()
{
    if (btRigidBody* chassis = static_cast<btRigidBody*>(getBulletObject()))
    {
        chassis->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        chassis->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    _speedSmoothed = 0.0f;
}

void PhysicsVehicle::addWheel(PhysicsVehicleWheel* wheel)
{
    if (!_vehicle || !wheel)
        return;
    // One vehicle at a time: its slot in another vehicle empties.
    wheel->unbind();
    const unsigned int index = static_cast<unsigned int>(_wheels.size());
    _wheels.push_back(wheel);
    wheel->bind(this, index);
}

void PhysicsVehicle::removeWheel(unsigned int index)
{
    if (index < _wheels.size())
        _wheels[index] = nullptr;
}

unsigned int PhysicsVehicle::getNumWheels() const
{
    return static_cast<unsigned int>(_wheels.size());
}

PhysicsVehicleWheel* PhysicsVehicle::getWheel(unsigned int index)
{
    if (index >= _wheels.size())
    {
        GP_ERROR("%s: wheel index %u is out of range; the vehicle has %u wheels.", objectName(this).c_str(), index,
                 getNumWheels());
        return nullptr;
    }
    return _wheels[index];
}

PhysicsRigidBody* PhysicsVehicle::getRigidBody() const
{
    return _rigidBody;
}

void PhysicsVehicle::setEnabled(bool enable)
{
    if (_rigidBody)
        _rigidBody->setEnabled(enable);
}

float PhysicsVehicle::getSpeedKph() const
{
    return _vehicle ? _vehicle->getCurrentSpeedKmHour() : 0.0f;
}

float PhysicsVehicle::getSpeedSmoothKph() const
{
    return _speedSmoothed;
}

float PhysicsVehicle::getSteeringGain() const
{
    return _tuning.steeringGain;
}

void PhysicsVehicle::setSteeringGain(float gain)
{
    if (refused(this, __func__, "steering gain", gain))
        return;
    _tuning.steeringGain = gain;
}

float PhysicsVehicle::getBrakingForce() const
{
    return _tuning.brakingForce;
}

void PhysicsVehicle::setBrakingForce(float force)
{
    if (refused(this, __func__, "braking force", force))
        return;
    _tuning.brakingForce = force;
}

float PhysicsVehicle::getDrivingForce() const
{
    return _tuning.drivingForce;
}

void PhysicsVehicle::setDrivingForce(float force)
{
    if (refused(this, __func__, "driving force", force))
        return;
    _tuning.drivingForce = force;
}

float PhysicsVehicle::getSteerdownSpeed() const
{
    return _tuning.steerdownSpeed;
}

float PhysicsVehicle::getSteerdownGain() const
{
    return _tuning.steerdownGain;
}

void PhysicsVehicle::setSteerdown(float speed, float gain)
{
    if (refused(this, __func__, "steerdown speed", speed) || refused(this, __func__, "steerdown gain", gain))
        return;
    _tuning.steerdownSpeed = speed;
    _tuning.steerdownGain = gain;
}

float PhysicsVehicle::getBrakedownStart() const
{
    return _tuning.brakedownStart;
}

float PhysicsVehicle::getBrakedownFull() const
{
    return _tuning.brakedownFull;
}

void PhysicsVehicle::setBrakedown(float start, float full)
{
    if (refused(this, __func__, "brakedown start", start) || refused(this, __func__, "brakedown full", full))
        return;
    _tuning.brakedownStart = start;
    _tuning.brakedownFull = full;
}

float PhysicsVehicle::getDrivedownStart() const
{
    return _tuning.drivedownStart;
}

float PhysicsVehicle::getDrivedownFull() const
{
    return _tuning.drivedownFull;
}

void PhysicsVehicle::setDrivedown(float start, float full)
{
    if (refused(this, __func__, "drivedown start", start) || refused(this, __func__, "drivedown full", full))
        return;
    _tuning.drivedownStart = start;
    _tuning.drivedownFull = full;
}

float PhysicsVehicle::getBoostSpeed() const
{
    return _tuning.boostSpeed;
}

float PhysicsVehicle::getBoostGain() const
{
    return _tuning.boostGain;
}

void PhysicsVehicle::setBoost(float speed, float gain)
{
    if (refused(this, __func__, "boost speed", speed) || refused(this, __func__, "boost gain", gain))
        return;
    _tuning.boostSpeed = speed;
    _tuning.boostGain = gain;
}

float PhysicsVehicle::getDownforce() const
{
    return _tuning.downforce;
}

void PhysicsVehicle::setDownforce(float downforce)
{
    if (refused(this, __func__, "downforce", downforce))
        return;
    _tuning.downforce = downforce;
}

}
