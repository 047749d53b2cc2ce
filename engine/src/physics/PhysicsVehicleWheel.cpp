// A vehicle wheel on its own node: finding and binding its vehicle, the wheel's Bullet settings,
// and placing its node at the simulated wheel.
#include "physics/PhysicsVehicleWheel.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsVehicle.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "scene/VehicleSites.h"
#include "script/ScriptLifeline.h"

#include <cstring>
#include <functional>
#include <vector>

namespace gameplay
{

// The settings of a Bullet wheel as it is added, which an unbound wheel reports.
static const float NEW_REST_LENGTH = 0.6f;
static const float NEW_RADIUS = 0.5f;
static const Vector3 NEW_DIRECTION(0.0f, -1.0f, 0.0f);
static const Vector3 NEW_AXLE(-1.0f, 0.0f, 0.0f);

// The default force cap of a strut per unit of its chassis' mass: it holds
// the chassis at three times the earth's gravity on four wheels.
static const float STRUT_FORCE_PER_MASS = 7.5f;

// The default force cap of a strut under a chassis of that mass.
static float defaultStrutForceMax(float chassisMass)
{
    // Bullet's own 6,000 holds a chassis of about 2,400 on four wheels (a
    // heavier one lay on its chassis) and barely checks a light one's struts
    // (a 100 kg car on an 800 kg car's struts turned over). A static chassis
    // keeps Bullet's.
    return chassisMass > 0.0f ? STRUT_FORCE_PER_MASS * chassisMass
                              : btRaycastVehicle::btVehicleTuning().m_maxSuspensionForce;
}

// Logs, as the setter, why wheel refuses value; false when it is taken.
template <class T, class... Rule>
static bool refused(const PhysicsVehicleWheel* wheel, const char* setter, const char* name, const T& value,
                    Rule... rule)
{
    return refusedSetting(setter, wheel, "wheel", name, value, rule...);
}

PhysicsVehicleWheel::PhysicsVehicleWheel(Node* node, const PhysicsCollisionShape::Definition& shape,
                                         const PhysicsRigidBody::Parameters& parameters)
    : PhysicsVehicleWheel(node)
{
    (void)shape;
    (void)parameters;
}

PhysicsVehicleWheel::PhysicsVehicleWheel(Node* node)
    : PhysicsCollisionObject(node, 1, -1), _host(nullptr), _indexInHost(0), _orientation(Quaternion::identity())
{
    findHost();
}

PhysicsVehicleWheel::~PhysicsVehicleWheel()
{
    // Dying before its own part goes, not only once the base's destructor runs.
    const ScriptLifeline::Dying dying(static_cast<PhysicsCollisionObject*>(this));
    unbind();
}

PhysicsVehicle* PhysicsVehicleWheel::firstVehicle(Node* node)
{
    while (node && !node->carriesVehicle())
        node = node->_vehicleChildren ? node->_vehicleChildren->first() : nullptr;
    return node ? static_cast<PhysicsVehicle*>(node->getCollisionObject()) : nullptr;
}

void PhysicsVehicleWheel::findHost()
{
    // The siblings of the node and of each ancestor, never the node, its
    // children or its ancestors themselves: at each level the nearest
    // previous sibling whose subtree holds a vehicle, else the nearest next
    // one. Siblings and subtrees without one are never walked.
    for (Node* n = _node; n; n = n->getParent())
    {
        const VehicleSites* sites = n->siblingVehicleSites();
        Node* holder = sites ? sites->before(n) : nullptr;
        if (!holder && sites)
            holder = sites->after(n);
        if (holder)
        {
            if (PhysicsVehicle* host = firstVehicle(holder))
                host->addWheel(this);
            return;
        }
    }
}

void PhysicsVehicleWheel::bind(PhysicsVehicle* host, unsigned int index)
{
    _host = host;
    _indexInHost = index;
    const btVector3 origin(0.0f, 0.0f, 0.0f);
    btWheelInfo& wheel = host->_vehicle->addWheel(origin, toBullet(NEW_DIRECTION), toBullet(NEW_AXLE),
                                                  NEW_REST_LENGTH, NEW_RADIUS, btRaycastVehicle::btVehicleTuning(),
                                                  false);
    // Bullet leaves the suspension unset until the first step casts the
    // wheel's ray, and places the new wheel with it: until then the wheel
    // hangs at its rest length, as Bullet has it when the ray finds nothing.
    wheel.m_maxSuspensionForce = defaultStrutForceMax(host->getRigidBody()->getMass());
    wheel.m_raycastInfo.m_suspensionLength = NEW_REST_LENGTH;
    wheel.m_raycastInfo.m_isInContact = false;
    wheel.m_raycastInfo.m_groundObject = nullptr;
    host->_vehicle->updateWheelTransform(static_cast<int>(index), false);
    _initialOffset = _node->getTranslation() - host->getNode()->getTranslation();
}

void PhysicsVehicleWheel::unbind()
{
    if (!_host)
        return;
    _host->removeWheel(_indexInHost);
    _host = nullptr;
}

btWheelInfo* PhysicsVehicleWheel::info() const
{
    return _host ? &_host->_vehicle->getWheelInfo(static_cast<int>(_indexInHost)) : nullptr;
}

PhysicsVehicleWheel* PhysicsVehicleWheel::create(Node* node, Properties* properties)
{
    // A wheel is placed by its node from the moment it joins a vehicle.
    if (!node)
    {
        GP_ERROR("A wheel needs a node.");
        return nullptr;
    }
    static const struct
    {
        const char* key;
        void (PhysicsVehicleWheel::*set)(float);
        NumberRule rule;
    } floats[] = {{"strutRestLength", &PhysicsVehicleWheel::setStrutRestLength, NumberRule::LENGTH},
                  {"strutTravelMax", &PhysicsVehicleWheel::setStrutTravelMax, NumberRule::LENGTH},
                  {"strutStiffness", &PhysicsVehicleWheel::setStrutStiffness, NumberRule::STRUT},
                  {"strutDampingCompression", &PhysicsVehicleWheel::setStrutDampingCompression, NumberRule::STRUT},
                  {"strutDampingRelaxation", &PhysicsVehicleWheel::setStrutDampingRelaxation, NumberRule::STRUT},
                  {"strutForceMax", &PhysicsVehicleWheel::setStrutForceMax, NumberRule::CAP},
                  {"frictionBreakout", &PhysicsVehicleWheel::setFrictionBreakout, NumberRule::FINITE},
                  {"wheelRadius", &PhysicsVehicleWheel::setWheelRadius, NumberRule::POSITIVE},
                  {"rollInfluence", &PhysicsVehicleWheel::setRollInfluence, NumberRule::SHARE}};
    static const struct
    {
        const char* key;
        void (PhysicsVehicleWheel::*set)(const Vector3&);
        VectorRule rule;
    } vectors[] = {{"wheelDirection", &PhysicsVehicleWheel::setWheelDirection, VectorRule::AXIS},
                   {"wheelAxle", &PhysicsVehicleWheel::setWheelAxle, VectorRule::AXIS},
                   {"strutConnectionOffset", &PhysicsVehicleWheel::setStrutConnectionOffset, VectorRule::OFFSET}};

    // Every key is checked before the wheel is made: a wheel joins its vehicle
    // as it is made, and Bullet never gives back a wheel it was handed.
    std::vector<std::function<void(PhysicsVehicleWheel*)>> settings;
    const std::string what = readName("vehicle wheel", node);
    if (properties)
        properties->rewind();
    while (const char* name = properties ? properties->getNextProperty() : nullptr)
    {
        if (std::strcmp(name, "steerable") == 0)
        {
            const bool steerable = properties->getBool();
            settings.push_back([steerable](PhysicsVehicleWheel* wheel) { wheel->setSteerable(steerable); });
        }
        for (const auto& key : floats)
        {
            if (std::strcmp(name, key.key) != 0)
                continue;
            const float value = properties->getFloat();
            if (refusedKey(__func__, what.c_str(), key.key, value, key.rule))
                return nullptr;
            const auto set = key.set;
            settings.push_back([set, value](PhysicsVehicleWheel* wheel) { (wheel->*set)(value); });
        }
        for (const auto& key : vectors)
        {
            Vector3 value;
            if (std::strcmp(name, key.key) != 0 || !properties->getVector3(nullptr, &value))
                continue;
            if (refusedKey(__func__, what.c_str(), key.key, value, key.rule))
                return nullptr;
            const auto set = key.set;
            settings.push_back([set, value](PhysicsVehicleWheel* wheel) { (wheel->*set)(value); });
        }
    }

    // In file order: "strutConnectionOffset" is measured from the settings before it.
    PhysicsVehicleWheel* wheel = new PhysicsVehicleWheel(node);
    for (const auto& setting : settings)
        setting(wheel);
    return wheel;
}

PhysicsCollisionObject::Type PhysicsVehicleWheel::getType() const
{
    return VEHICLE_WHEEL;
}

btCollisionObject* PhysicsVehicleWheel::getBulletObject() const
{
    return _host ? _host->getBulletObject() : nullptr;
}

void PhysicsVehicleWheel::setEnabled(bool enable)
{
    (void)enable;
    GP_ERROR("Operation not supported (PhysicsVehicleWheel::setEnabled(bool)). Use host vehicle instead.");
}

bool PhysicsVehicleWheel::isSteerable() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_bIsFrontWheel : false;
}

void PhysicsVehicleWheel::setSteerable(bool steerable)
{
    if (btWheelInfo* wheel = info())
        wheel->m_bIsFrontWheel = steerable;
}

void PhysicsVehicleWheel::getWheelDirection(Vector3* direction) const
{
    const btWheelInfo* wheel = info();
    *direction = wheel ? toVector3(wheel->m_wheelDirectionCS) : NEW_DIRECTION;
}

void PhysicsVehicleWheel::setWheelDirection(const Vector3& direction)
{
    // Bullet builds the wheel's frame from its direction and axle: a zero or endless vector, or one whose
    // length overflows, would make every wheel transform NaN.
    if (refused(this, __func__, "direction", direction, VectorRule::AXIS))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_wheelDirectionCS = toBullet(direction);
}

void PhysicsVehicleWheel::getWheelAxle(Vector3* axle) const
{
    const btWheelInfo* wheel = info();
    *axle = wheel ? toVector3(wheel->m_wheelAxleCS) : NEW_AXLE;
}

void PhysicsVehicleWheel::setWheelAxle(const Vector3& axle)
{
    if (refused(this, __func__, "axle", axle, VectorRule::AXIS))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_wheelAxleCS = toBullet(axle);
}

Vector3 PhysicsVehicleWheel::defaultConnectionPoint() const
{
    // Up the strut from the wheel's place...
    Vector3 direction;
    getWheelDirection(&direction);
    direction.normalize();
    const Vector3 up = direction * (-0.58f * getStrutRestLength());

    // ...and out towards the tyre's outer edge, on the side of the chassis the wheel is on.
    Vector3 axle;
    getWheelAxle(&axle);
    Vector3 side = axle * axle.dot(_initialOffset);
    side.normalize();
    side *= 0.068f * getWheelRadius();
    return up + side + _initialOffset;
}

void PhysicsVehicleWheel::getStrutConnectionOffset(Vector3* offset) const
{
    const btWheelInfo* wheel = info();
    const Vector3 point = wheel ? toVector3(wheel->m_chassisConnectionPointCS) : Vector3::zero();
    *offset = point - defaultConnectionPoint();
}

void PhysicsVehicleWheel::setStrutConnectionOffset(const Vector3& offset)
{
    if (refused(this, __func__, "strut connection offset", offset, VectorRule::OFFSET))
        return;
    btWheelInfo* wheel = info();
    if (!wheel)
        return;
    // The point is measured from the wheel's place and settings, whose products may still overflow.
    const Vector3 point = defaultConnectionPoint() + offset;
    if (refused(this, __func__, "strut connection point", point, VectorRule::OFFSET))
        return;
    wheel->m_chassisConnectionPointCS = toBullet(point);
}

float PhysicsVehicleWheel::getStrutRestLength() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_suspensionRestLength1 : NEW_REST_LENGTH;
}

void PhysicsVehicleWheel::setStrutRestLength(float length)
{
    // Bullet casts the wheel's ray over it and hangs the wheel at its end.
    if (refused(this, __func__, "strut rest length", length, NumberRule::LENGTH))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_suspensionRestLength1 = length;
}

float PhysicsVehicleWheel::getStrutTravelMax() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? wheel->m_maxSuspensionTravelCm : btRaycastVehicle::btVehicleTuning().m_maxSuspensionTravelCm) /
           100.0f;
}

void PhysicsVehicleWheel::setStrutTravelMax(float travel)
{
    if (refused(this, __func__, "strut travel", travel, NumberRule::LENGTH))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_maxSuspensionTravelCm = travel * 100.0f;
}

float PhysicsVehicleWheel::getStrutStiffness() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_suspensionStiffness : btRaycastVehicle::btVehicleTuning().m_suspensionStiffness;
}

void PhysicsVehicleWheel::setStrutStiffness(float stiffness)
{
    if (refused(this, __func__, "strut stiffness", stiffness, NumberRule::STRUT))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_suspensionStiffness = stiffness;
}

float PhysicsVehicleWheel::getStrutDampingCompression() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_wheelsDampingCompression : btRaycastVehicle::btVehicleTuning().m_suspensionCompression;
}

void PhysicsVehicleWheel::setStrutDampingCompression(float damping)
{
    if (refused(this, __func__, "strut damping on compression", damping, NumberRule::STRUT))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsDampingCompression = damping;
}

float PhysicsVehicleWheel::getStrutDampingRelaxation() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_wheelsDampingRelaxation : btRaycastVehicle::btVehicleTuning().m_suspensionDamping;
}

void PhysicsVehicleWheel::setStrutDampingRelaxation(float damping)
{
    if (refused(this, __func__, "strut damping on relaxation", damping, NumberRule::STRUT))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsDampingRelaxation = damping;
}

float PhysicsVehicleWheel::getStrutForceMax() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_maxSuspensionForce : btRaycastVehicle::btVehicleTuning().m_maxSuspensionForce;
}

void PhysicsVehicleWheel::setStrutForceMax(float force)
{
    if (refused(this, __func__, "strut force", force, NumberRule::CAP))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_maxSuspensionForce = force;
}

float PhysicsVehicleWheel::getFrictionBreakout() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_frictionSlip : btRaycastVehicle::btVehicleTuning().m_frictionSlip;
}

void PhysicsVehicleWheel::setFrictionBreakout(float friction)
{
    if (refused(this, __func__, "friction breakout", friction))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_frictionSlip = friction;
}

float PhysicsVehicleWheel::getWheelRadius() const
{
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_wheelsRadius : NEW_RADIUS;
}

void PhysicsVehicleWheel::setWheelRadius(float radius)
{
    if (refused(this, __func__, "radius", radius, NumberRule::POSITIVE))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsRadius = radius;
}

float PhysicsVehicleWheel::getRollInfluence() const
{
    // Bullet's own value for a new wheel.
    const btWheelInfo* wheel = info();
    return wheel ? wheel->m_rollInfluence : 0.1f;
}

void PhysicsVehicleWheel::setRollInfluence(float influence)
{
    if (refused(this, __func__, "roll influence", influence, NumberRule::SHARE))
        return;
    if (btWheelInfo* wheel = info())
        wheel->m_rollInfluence = influence;
}

Vector3 PhysicsVehicleWheel::restPosition() const
{
    Vector3 rest;
    _host->getNode()->getMatrix().transformPoint(_initialOffset, &rest);
    return rest;
}

void PhysicsVehicleWheel::update(float elapsedTime)
{
    const btWheelInfo* wheel = info();
    if (!wheel)
        return;
    const btTransform& simulated = wheel->m_worldTransform;
    const btQuaternion rotation = simulated.getRotation();
    _orientation.set(rotation.x(), rotation.y(), rotation.z(), rotation.w());

    const Vector3 commanded = toVector3(simulated.getOrigin()) - restPosition();
    const Vector3 delta = commanded - _positionDelta;
    // A jump (the car was placed somewhere else) is taken at once.
    const float threshold = 2.0f * getStrutRestLength();
    const float responseTime = delta.lengthSquared() > threshold * threshold ? 0.0f : 60.0f;
    _positionDelta.smooth(commanded, elapsedTime, responseTime);
}

void PhysicsVehicleWheel::transform(Node* node) const
{
    if (!_host || !node)
        return;
    node->setRotation(_orientation);

    // Only the movement along the strut counts: the wheel never moves sideways.
    Vector3 direction;
    getWheelDirection(&direction);
    Vector3 strut;
    _host->getNode()->getMatrix().transformVector(direction, &strut);
    const float lengthSquared = strut.lengthSquared();
    Vector3 translation = restPosition();
    if (lengthSquared > 0.0f)
        translation += strut * (strut.dot(_positionDelta) / lengthSquared);
    node->setTranslation(translation);
}

}
