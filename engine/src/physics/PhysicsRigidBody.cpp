// Rigid bodies, in this order: parameter checks; HeightWatch, which wakes and lifts what stands where a
// height-field body's height changes; construction and creation from a definition; forces, impulses and
// torques (refused where they would make the body NaN or too fast); kinematic, enabled, height queries
// and node moves; the simple parameter setters and getters; constraints.
#include "physics/PhysicsRigidBody.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Matrix.h"
#include "physics/HeightfieldShape.h"
#include "physics/PhysicsConstraint.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsVehicle.h"
#include "physics/bullet.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/Terrain.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>

namespace gameplay
{

PhysicsRigidBody::Parameters::Parameters()
    : mass(0.0f), friction(0.5f), restitution(0.0f), linearDamping(0.0f), angularDamping(0.0f), kinematic(false),
      anisotropicFriction(Vector3::one()), linearFactor(Vector3::one()), angularFactor(Vector3::one())
{
}

PhysicsRigidBody::Parameters::Parameters(float mass, float friction, float restitution, float linearDamping,
                                         float angularDamping, bool kinematic, const Vector3& anisotropicFriction,
                                         const Vector3& linearFactor, const Vector3& angularFactor)
    : mass(mass), friction(friction), restitution(restitution), linearDamping(linearDamping),
      angularDamping(angularDamping), kinematic(kinematic), anisotropicFriction(anisotropicFriction),
      linearFactor(linearFactor), angularFactor(angularFactor)
{
}

// A parameter Bullet cannot take, by its key, and what it must be.
struct UnfitParameter
{
    const char* key;
    const char* rule;
};

// A mass, friction, restitution, damping, factors and anisotropic friction
// that break their rules make every contact, and so the body's place and
// speed, NaN.
static UnfitParameter unfitParameter(const PhysicsRigidBody::Parameters& parameters)
{
    const struct
    {
        const char* key;
        float value;
        NumberRule rule;
    } numbers[] = {{"mass", parameters.mass, NumberRule::MASS},
                   {"friction", parameters.friction, NumberRule::FINITE},
                   {"restitution", parameters.restitution, NumberRule::SHARE},
                   {"linearDamping", parameters.linearDamping, NumberRule::FINITE},
                   {"angularDamping", parameters.angularDamping, NumberRule::FINITE}};
    for (const auto& number : numbers)
    {
        if (!isSetting(number.value, number.rule))
            return {number.key, settingRule(number.rule)};
    }
    const struct
    {
        const char* key;
        const Vector3& value;
    } vectors[] = {{"anisotropicFriction", parameters.anisotropicFriction},
                   {"linearFactor", parameters.linearFactor},
                   {"angularFactor", parameters.angularFactor}};
    for (const auto& vector : vectors)
    {
        if (!isSetting(vector.value, VectorRule::SHARE))
            return {vector.key, settingRule(VectorRule::SHARE)};
    }
    return {nullptr, nullptr};
}

// Logs, as the setter, why body refuses value; false when it is taken.
template <class T, class... Rule>
static bool refused(const PhysicsRigidBody* body, const char* setter, const char* name, const T& value, Rule... rule)
{
    return refusedSetting(setter, body, "body", name, value, rule...);
}

// How far from a surface a box that rests on it may reach: Bullet's shapes
// carry margins of 0.04 and keep contacts up to 0.02 apart.
static const float CONTACT_REACH = 0.1f;

class PhysicsRigidBody::HeightWatch : public HeightField::Listener
{
public:
    explicit HeightWatch(PhysicsRigidBody* body) : _body(body) { data()->heightfield->addListener(this); }

    ~HeightWatch() override { data()->heightfield->removeListener(this); }

    bool acceptHeight(unsigned int column, unsigned int row, float height) override
    {
        (void)column;
        (void)row;
        float low, high;
        widened(height, &low, &high);
        return PhysicsController::acceptHeightfield("setHeight", _body->_node, *data()->heightfield, low, high,
                                                    PhysicsController::heightfieldScale(_body->_node),
                                                    "the height field keeps its own");
    }

    void heightChanged(unsigned int column, unsigned int row, float previous, float height) override
    {
        PhysicsCollisionShape::HeightfieldData* field = data();
        float low, high;
        widened(height, &low, &high);
        PhysicsController* controller = getController();
        const bool inWorld = controller && controller->_world && _body->_body->getBroadphaseHandle();
        if (low != field->minHeight || high != field->maxHeight)
        {
            field->minHeight = low;
            field->maxHeight = high;
            shape()->setExtremes(low, high);
            // Queries before the next step find the wider field too.
            if (inWorld)
                controller->_world->updateSingleAabb(_body->_body);
        }
        if (inWorld && previous != height)
            settle(controller, int(column), int(row), previous);
    }

private:
    // What stands over a changed place, and how far the ground rose under it.
    struct Stander
    {
        PhysicsCollisionObject* object;
        Node* node;
        btVector3 lift;
    };

    // Gathers the Bullet objects whose boxes overlap a box.
    struct Gather : btBroadphaseAabbCallback
    {
        bool process(const btBroadphaseProxy* proxy) override
        {
            found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        std::vector<btCollisionObject*> found;
    };

    HeightfieldShape* shape() const { return static_cast<HeightfieldShape*>(_body->_collisionShape->_shape); }

    /**
     * Bullet keeps the contacts it found between the field and what rests
     * on it, at the old surface, and lets a resting body sleep: each would
     * hold a body (or a character) at the old height. The contacts of the
     * field's pairs with what overlaps the cells about the place go, those
     * bodies wake, and a body or character the ground rose under is lifted
     * by at most the rise, so that it stands on the new surface instead of
     * inside or under it. Bullet is updated first; the nodes move last, as
     * their listeners may do anything.
     */
    void settle(PhysicsController* controller, int column, int row, float previous)
    {
        btDiscreteDynamicsWorld* world = controller->_world.get();
        btRigidBody* fieldBody = _body->_body;
        const HeightField* heights = data()->heightfield;
        const int columns = int(heights->getColumnCount());
        const int rows = int(heights->getRowCount());
        const btTransform& place = fieldBody->getWorldTransform();
        const HeightfieldShape* surface = shape();

        // The cells that share the place, as they were and are.
        const btVector3 before = place * surface->vertex(column, row, previous);
        btVector3 low = before;
        btVector3 high = before;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
        {
            for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c)
            {
                const btVector3 corner = place * surface->vertex(c, r, heights->getArray()[r * columns + c]);
                low.setMin(corner);
                high.setMax(corner);
            }
        }
        const btVector3 after = place * surface->vertex(column, row, heights->getArray()[row * columns + column]);
        const float rise = after.y() - before.y();
        const float top = high.y();
        // What rests on the surface touches it within Bullet's margins.
        const btVector3 reach(CONTACT_REACH, CONTACT_REACH, CONTACT_REACH);
        Gather gather;
        world->getBroadphase()->aabbTest(low - reach, high + reach, gather);

        // The place in the shape's frame, where the ground rises by the rise
        // at the place and by less towards the cells' far corners.
        const btTransform toShape = place.inverse();
        const btVector3 at = toShape * after;
        const btVector3& cell = surface->size();

        std::vector<Stander> standers;
        for (btCollisionObject* bullet : gather.found)
        {
            PhysicsCollisionObject* object = controller->findCollisionObject(bullet);
            PhysicsRigidBody* body = object ? object->asRigidBody() : nullptr;
            // Bullet counts ghosts as static: only a body is left out for that.
            if (bullet == fieldBody || !object || (body && bullet->isStaticOrKinematicObject()))
                continue;
            dropContacts(world, bullet);
            if (body)
                bullet->activate(true);
            const bool stands = body || object->getType() == PhysicsCollisionObject::CHARACTER;
            if (!stands || !(rise > 0.0f))
                continue;
            btVector3 bottom, ceiling;
            bullet->getCollisionShape()->getAabb(bullet->getWorldTransform(), bottom, ceiling);
            if (body && body->_vehicle)
                reachWheels(body->_vehicle, &bottom, &ceiling);
            // Lifted no more than the rise where it stands nearest the place,
            // nor past what brings its lowest point onto the new top.
            const float nearest = cellsAway(toShape, bottom, ceiling, at, cell);
            const float lift = std::min(rise * std::max(0.0f, 1.0f - nearest), top - bottom.y());
            if (lift > 0.0f)
                standers.push_back({object, object->getNode(), btVector3(0.0f, lift, 0.0f)});
        }

        // Bullet first, then the nodes, each held while the others move.
        for (Stander& stander : standers)
        {
            stander.node->addRef();
            if (PhysicsRigidBody* body = stander.object->asRigidBody())
            {
                btTransform moved = body->_body->getWorldTransform();
                moved.getOrigin() += stander.lift;
                body->_body->setCenterOfMassTransform(moved);
                body->_motionState->track(moved);
                world->updateSingleAabb(body->_body);
            }
            else
            {
                // A character's node counts its parent: the lift is in the world.
                Matrix toParent;
                Node* parent = stander.node->getParent();
                Vector3 lift = toVector3(stander.lift);
                if (parent && parent->getWorldMatrix().invert(&toParent))
                    toParent.transformVector(&lift);
                stander.lift = toBullet(lift);
            }
        }
        for (const Stander& stander : standers)
        {
            stander.node->translate(toVector3(stander.lift));
            stander.node->release();
        }
    }

    // The grid cells (in the larger of the two directions) from the place to
    // the nearest point of the box from bottom to ceiling, in the shape's frame.
    static float cellsAway(const btTransform& toShape, const btVector3& bottom, const btVector3& ceiling,
                           const btVector3& at, const btVector3& cell)
    {
        btVector3 low = toShape * bottom;
        btVector3 high = low;
        for (int i = 1; i < 8; ++i)
        {
            const btVector3 corner = toShape * btVector3(i & 1 ? ceiling.x() : bottom.x(),
                                                         i & 2 ? ceiling.y() : bottom.y(),
                                                         i & 4 ? ceiling.z() : bottom.z());
            low.setMin(corner);
            high.setMax(corner);
        }
        const float dx = std::max({0.0f, low.x() - at.x(), at.x() - high.x()}) / cell.x();
        const float dz = std::max({0.0f, low.z() - at.z(), at.z() - high.z()}) / cell.z();
        return std::max(dx, dz);
    }

    // Widens a chassis' box down to the bottoms of its vehicle's wheels.
    static void reachWheels(PhysicsVehicle* vehicle, btVector3* bottom, btVector3* ceiling)
    {
        const btRaycastVehicle* bullet = vehicle->_vehicle;
        for (int i = 0; bullet && i < bullet->getNumWheels(); ++i)
        {
            const btWheelInfo& wheel = bullet->getWheelInfo(i);
            const btVector3& centre = wheel.m_worldTransform.getOrigin();
            const btVector3 radius(wheel.m_wheelsRadius, wheel.m_wheelsRadius, wheel.m_wheelsRadius);
            bottom->setMin(centre - radius);
            ceiling->setMax(centre + radius);
        }
    }

    // Frees the algorithms, and with them the contacts, of the field's pair
    // with object, in the world's pair cache and in a ghost's own.
    void dropContacts(btDiscreteDynamicsWorld* world, btCollisionObject* object) const
    {
        btBroadphaseProxy* field = _body->_body->getBroadphaseHandle();
        btBroadphaseProxy* other = object->getBroadphaseHandle();
        btOverlappingPairCache* caches[] = {world->getPairCache(), nullptr};
        if (btPairCachingGhostObject* ghost = dynamic_cast<btPairCachingGhostObject*>(object))
            caches[1] = ghost->getOverlappingPairCache();
        for (btOverlappingPairCache* cache : caches)
        {
            if (btBroadphasePair* pair = cache ? cache->findPair(field, other) : nullptr)
                cache->cleanOverlappingPair(*pair, world->getDispatcher());
        }
    }

    PhysicsCollisionShape::HeightfieldData* data() const
    {
        return _body->_collisionShape->_shapeData.heightfieldData;
    }

    // The extremes that take height, widened about their middle: the shape
    // keeps its place from its node.
    void widened(float height, float* low, float* high) const
    {
        const PhysicsCollisionShape::HeightfieldData* field = data();
        *low = field->minHeight;
        *high = field->maxHeight;
        if (height > *high)
        {
            *low -= height - *high;
            *high = height;
        }
        else if (height < *low)
        {
            *high += *low - height;
            *low = height;
        }
    }

    PhysicsRigidBody* _body;
};

PhysicsRigidBody::PhysicsRigidBody(Node* node, const PhysicsCollisionShape::Definition& shape,
                                   const Parameters& parameters, int group, int mask)
    : PhysicsCollisionObject(node, group, mask), _body(nullptr), _mass(parameters.mass), _inDestruction(false),
      _vehicle(nullptr)
{
    PhysicsController* controller = getController();
    if (!controller)
    {
        GP_ERROR("Rigid bodies need the game's physics controller.");
        return;
    }
    const UnfitParameter unfit = unfitParameter(parameters);
    if (unfit.key)
    {
        GP_ERROR("%s: %s must be %s; no collision object is made.", objectName(this).c_str(), unfit.key, unfit.rule);
        return;
    }
    Vector3 centerOfMassOffset;
    _collisionShape = controller->createShape(node, shape, &centerOfMassOffset, _mass != 0.0f);
    // Only a body of no mass is static to Bullet.
    if (!_collisionShape || (_mass != 0.0f && !PhysicsController::acceptMoving(__func__, node, _collisionShape)))
        return;
    btCollisionShape* bulletShape = _collisionShape->_shape;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (_mass != 0.0f)
        bulletShape->calculateLocalInertia(_mass, inertia);
    // Bullet inverts each part of the inertia that is not 0.
    for (int i = 0; i < 3; ++i)
    {
        if (inertia[i] != 0.0f && !(inertia[i] >= MIN_DIVISOR && std::isfinite(inertia[i])))
        {
            GP_ERROR("%s: its mass %g in its shape gives an inertia of (%g, %g, %g), which Bullet cannot invert; "
                     "no collision object is made.",
                     objectName(this).c_str(), _mass, inertia.x(), inertia.y(), inertia.z());
            return;
        }
    }

    // A tiny offset counts as none.
    _motionState = new PhysicsMotionState(node, this,
                                          centerOfMassOffset.lengthSquared() > 1e-6f ? &centerOfMassOffset : nullptr);
    if (!_motionState->syncFromNode())
        return;

    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, bulletShape, inertia);
    info.m_friction = parameters.friction;
    info.m_restitution = parameters.restitution;
    info.m_linearDamping = parameters.linearDamping;
    info.m_angularDamping = parameters.angularDamping;
    _body = bullet_new<btRigidBody>(info);
    // Reads the start transform from the node.
    _body->setMotionState(_motionState);

    setKinematic(parameters.kinematic);
    setAnisotropicFriction(parameters.anisotropicFriction);
    setAngularFactor(parameters.angularFactor);
    setLinearFactor(parameters.linearFactor);

    controller->addCollisionObject(this);

    if (_collisionShape->getType() == PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
    {
        node->addListener(this, 0);
        _heightWatch.reset(new HeightWatch(this));
    }
}

PhysicsRigidBody::~PhysicsRigidBody()
{
    // Dying before its own part goes, not only once the base's destructor runs.
    const ScriptLifeline::Dying dying(static_cast<PhysicsCollisionObject*>(this));
    _heightWatch.reset();
    // Each constraint's destructor asks this body to forget it, which it now ignores.
    _inDestruction = true;
    for (PhysicsConstraint* constraint : _constraints)
        delete constraint;
    _constraints.clear();
    if (!_body)
        return;
    if (PhysicsController* controller = getController())
        controller->removeCollisionObject(this, true);
    delete _body;
    if (_collisionShape->getType() == PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
        _node->removeListener(this);
}

PhysicsRigidBody* PhysicsRigidBody::create(Node* node, Properties* properties, const char* typeName)
{
    const PhysicsCollisionShape::Definition shape =
        readDefinition(node, properties, typeName, {"rigid body", "physics rigid body", "rigid body"});
    if (shape.isEmpty())
        return nullptr;

    Parameters parameters;
    Vector3 gravity;
    bool gravityGiven = false;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "mass") == 0)
            parameters.mass = properties->getFloat();
        else if (std::strcmp(name, "friction") == 0)
            parameters.friction = properties->getFloat();
        else if (std::strcmp(name, "restitution") == 0)
            parameters.restitution = properties->getFloat();
        else if (std::strcmp(name, "linearDamping") == 0)
            parameters.linearDamping = properties->getFloat();
        else if (std::strcmp(name, "angularDamping") == 0)
            parameters.angularDamping = properties->getFloat();
        else if (std::strcmp(name, "kinematic") == 0)
            parameters.kinematic = properties->getBool();
        else if (std::strcmp(name, "anisotropicFriction") == 0)
            properties->getVector3(nullptr, &parameters.anisotropicFriction);
        else if (std::strcmp(name, "gravity") == 0)
            gravityGiven = (properties->getVector3(nullptr, &gravity), true);
        else if (std::strcmp(name, "angularFactor") == 0)
            properties->getVector3(nullptr, &parameters.angularFactor);
        else if (std::strcmp(name, "linearFactor") == 0)
            properties->getVector3(nullptr, &parameters.linearFactor);
    }

    const std::string what = readName("physics rigid body", node);
    const UnfitParameter unfit = unfitParameter(parameters);
    if (unfit.key)
    {
        refuseKey("create", what.c_str(), unfit.key, unfit.rule);
        return nullptr;
    }
    // Bullet scales it by the mass into the body's weight.
    if (gravityGiven && refusedKey("create", what.c_str(), "gravity", gravity, VectorRule::GRAVITY))
        return nullptr;

    PhysicsRigidBody* body = new PhysicsRigidBody(node, shape, parameters, 1, -1);
    if (!body->_body)
    {
        delete body;
        return nullptr;
    }
    // After entering the world, which gave the body the world's gravity.
    if (gravityGiven)
        body->setGravity(gravity);
    return body;
}

PhysicsCollisionObject::Type PhysicsRigidBody::getType() const
{
    return RIGID_BODY;
}

btCollisionObject* PhysicsRigidBody::getBulletObject() const
{
    return _body;
}

// Each force is refused when it is not finite and ignored when it is (nearly)
// zero. operation names the caller.
static bool given(const PhysicsRigidBody* body, const char* operation, const char* name, const Vector3& vector,
                  const Vector3* relativePosition = nullptr)
{
    if (refused(body, operation, name, vector) ||
        (relativePosition && refused(body, operation, "relative position", *relativePosition)))
        return false;
    return vector.lengthSquared() > 1e-6f;
}

// The fastest a body may turn: no point of its shape may move faster by
// turning than MAX_SPEED allows it to move, or the floor it touches turns
// the spin into a speed Bullet drops it for.
static float maxSpin(const btRigidBody* body)
{
    btVector3 centre;
    btScalar radius;
    body->getCollisionShape()->getBoundingSphere(centre, radius);
    const float reach = centre.length() + radius;
    return reach > 0.0f ? MAX_SPEED / reach : FLT_MAX;
}

// Whether a body may turn at spin: finite, and within maxSpin.
static bool isSpin(const btRigidBody* body, const Vector3& spin)
{
    return isSetting(spin, VectorRule::SIZED) && spin.lengthSquared() <= maxSpin(body) * maxSpin(body);
}

// What a spin must be, for a body's errors.
static std::string spinRule(const btRigidBody* body)
{
    char rule[128];
    std::snprintf(rule, sizeof(rule), "a vector of length up to %g, at which its shape turns at %g", maxSpin(body),
                  MAX_SPEED);
    return rule;
}

// Bullet turns an impulse (or a force over the steps of a frame) into speeds
// through the inverse mass and inertia, and at an offset into a torque too:
// a product that overflows makes the body NaN, and a speed past MAX_SPEED
// gets it dropped from the world. Such a push is refused; otherwise the body
// wakes. linear and torque are what Bullet adds up, time how long they act.
static bool pushes(const PhysicsRigidBody* owner, btRigidBody* body, const char* operation, const char* name,
                   const Vector3& value, const btVector3& linear, const btVector3& torque, float time)
{
    const Vector3 velocity =
        toVector3(body->getLinearVelocity() + linear * body->getLinearFactor() * (body->getInvMass() * time));
    const Vector3 spin = toVector3(body->getAngularVelocity() +
                                   (body->getInvInertiaTensorWorld() * torque) * body->getAngularFactor() * time);
    const bool fast = !isSetting(velocity, VectorRule::VELOCITY);
    if (fast || !isSpin(body, spin))
    {
        const Vector3& result = fast ? velocity : spin;
        GP_ERROR_AS(operation,
                    "%s: %s (%g, %g, %g) would give it %s of (%g, %g, %g), which must be %s; the body keeps its "
                    "own.",
                    objectName(owner).c_str(), name, value.x, value.y, value.z,
                    fast ? "a velocity" : "an angular velocity", shown(result.x), shown(result.y), shown(result.z),
                    fast ? settingRule(VectorRule::VELOCITY) : spinRule(body).c_str());
        return false;
    }
    body->activate();
    return true;
}

// A force acts on every step of the frame it is applied in.
static const float FRAME_SECONDS = MAX_STEPS * STEP_SECONDS;

// The torque Bullet makes of a push at an offset from the centre of mass; none without one.
static btVector3 torqueOf(const btRigidBody* body, const Vector3& push, const Vector3* relativePosition)
{
    if (!relativePosition)
        return btVector3(0.0f, 0.0f, 0.0f);
    return toBullet(*relativePosition).cross(toBullet(push) * body->getLinearFactor());
}

void PhysicsRigidBody::applyForce(const Vector3& force, const Vector3* relativePosition)
{
    if (!given(this, __func__, "force", force, relativePosition) ||
        !pushes(this, _body, __func__, "force", force, toBullet(force), torqueOf(_body, force, relativePosition),
                FRAME_SECONDS))
        return;
    if (relativePosition)
        _body->applyForce(toBullet(force), toBullet(*relativePosition));
    else
        _body->applyCentralForce(toBullet(force));
}

void PhysicsRigidBody::applyImpulse(const Vector3& impulse, const Vector3* relativePosition)
{
    if (!given(this, __func__, "impulse", impulse, relativePosition) ||
        !pushes(this, _body, __func__, "impulse", impulse, toBullet(impulse),
                torqueOf(_body, impulse, relativePosition), 1.0f))
        return;
    if (relativePosition)
        _body->applyImpulse(toBullet(impulse), toBullet(*relativePosition));
    else
        _body->applyCentralImpulse(toBullet(impulse));
}

void PhysicsRigidBody::applyTorque(const Vector3& torque)
{
    if (given(this, __func__, "torque", torque) &&
        pushes(this, _body, __func__, "torque", torque, btVector3(0.0f, 0.0f, 0.0f), toBullet(torque), FRAME_SECONDS))
        _body->applyTorque(toBullet(torque));
}

void PhysicsRigidBody::applyTorqueImpulse(const Vector3& torque)
{
    if (given(this, __func__, "torque impulse", torque) &&
        pushes(this, _body, __func__, "torque impulse", torque, btVector3(0.0f, 0.0f, 0.0f), toBullet(torque), 1.0f))
        _body->applyTorqueImpulse(toBullet(torque));
}

void PhysicsRigidBody::setKinematic(bool kinematic)
{
    const bool was = _body->isKinematicObject();
    if (kinematic)
    {
        _body->setCollisionFlags(_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        _body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        _body->setCollisionFlags(_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        _body->setActivationState(ACTIVE_TAG);
    }
    // A kinematic body's node counts its parent and moves; not so a dynamic or a static one. Not while the
    // body is being made: its node is told once it has it.
    if (was != kinematic && _node->getCollisionObject() == this)
        _node->collisionObjectChanged();
}

void PhysicsRigidBody::setEnabled(bool enable)
{
    PhysicsCollisionObject::setEnabled(enable);
    if (enable && _body)
        _body->setMotionState(_motionState);
}

float PhysicsRigidBody::getHeight(float x, float z) const
{
    if (Terrain* terrain = _node->getTerrain())
        return terrain->getHeight(x, z);
    if (getShapeType() != PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
    {
        GP_WARN("Attempting to get the height of a non-heightfield rigid body.");
        return 0.0f;
    }
    PhysicsCollisionShape::HeightfieldData* data = _collisionShape->_shapeData.heightfieldData;
    const Matrix& world = _node->getWorldMatrix();
    if (data->inverseIsDirty)
    {
        world.invert(&data->inverse);
        data->inverseIsDirty = false;
    }
    // The point, translation included, in the field's own grid units.
    Vector3 local;
    data->inverse.transformPoint(Vector3(x, 0.0f, z), &local);
    const HeightField* field = data->heightfield;
    const float height = field->getHeight((field->getColumnCount() - 1) * 0.5f + local.x,
                                          (field->getRowCount() - 1) * 0.5f + local.z);
    // Up the node's own axis, which a mirror may turn down.
    Vector3 up;
    world.transformVector(Vector3(0.0f, height, 0.0f), &up);
    return up.y;
}

void PhysicsRigidBody::transformChanged(Transform* transform, long cookie)
{
    (void)transform;
    (void)cookie;
    if (getShapeType() != PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
        return;
    PhysicsCollisionShape::HeightfieldData* data = _collisionShape->_shapeData.heightfieldData;
    data->inverseIsDirty = true;
    const Vector3 scale = PhysicsController::heightfieldScale(_node);
    // The check the shape passed when it was made: a scaling that is no
    // finite number makes the field's box, and the broadphase with it, NaN.
    if (!PhysicsController::acceptHeightfield(__func__, _node, *data->heightfield, data->minHeight, data->maxHeight,
                                              scale, "the height field keeps its scale"))
        return;
    static_cast<HeightfieldShape*>(_collisionShape->_shape)->setScale(toBullet(scale));
    _motionState->setCenterOfMassOffset(PhysicsController::heightfieldOffset(data->minHeight, data->maxHeight, scale));
}

float PhysicsRigidBody::getMass() const
{
    return _mass;
}

float PhysicsRigidBody::getFriction() const
{
    return _body->getFriction();
}

void PhysicsRigidBody::setFriction(float friction)
{
    if (refused(this, __func__, "friction", friction))
        return;
    _body->setFriction(friction);
}

float PhysicsRigidBody::getRestitution() const
{
    return _body->getRestitution();
}

void PhysicsRigidBody::setRestitution(float restitution)
{
    if (refused(this, __func__, "restitution", restitution, NumberRule::SHARE))
        return;
    _body->setRestitution(restitution);
}

float PhysicsRigidBody::getLinearDamping() const
{
    return _body->getLinearDamping();
}

float PhysicsRigidBody::getAngularDamping() const
{
    return _body->getAngularDamping();
}

void PhysicsRigidBody::setDamping(float linearDamping, float angularDamping)
{
    if (refused(this, __func__, "linear damping", linearDamping) ||
        refused(this, __func__, "angular damping", angularDamping))
        return;
    _body->setDamping(linearDamping, angularDamping);
}

Vector3 PhysicsRigidBody::getLinearVelocity() const
{
    return toVector3(_body->getLinearVelocity());
}

void PhysicsRigidBody::setLinearVelocity(const Vector3& velocity)
{
    if (refused(this, __func__, "linear velocity", velocity, VectorRule::VELOCITY))
        return;
    _body->setLinearVelocity(toBullet(velocity));
}

void PhysicsRigidBody::setLinearVelocity(float x, float y, float z)
{
    setLinearVelocity(Vector3(x, y, z));
}

Vector3 PhysicsRigidBody::getAngularVelocity() const
{
    return toVector3(_body->getAngularVelocity());
}

void PhysicsRigidBody::setAngularVelocity(const Vector3& velocity)
{
    if (!isSpin(_body, velocity))
    {
        GP_ERROR("%s: angular velocity (%g, %g, %g) must be %s; the body keeps its own.", objectName(this).c_str(),
                 shown(velocity.x), shown(velocity.y), shown(velocity.z), spinRule(_body).c_str());
        return;
    }
    _body->setAngularVelocity(toBullet(velocity));
}

void PhysicsRigidBody::setAngularVelocity(float x, float y, float z)
{
    setAngularVelocity(Vector3(x, y, z));
}

Vector3 PhysicsRigidBody::getAnisotropicFriction() const
{
    return toVector3(_body->getAnisotropicFriction());
}

void PhysicsRigidBody::setAnisotropicFriction(const Vector3& friction)
{
    if (refused(this, __func__, "anisotropic friction", friction, VectorRule::SHARE))
        return;
    const bool anisotropic = friction.x != 1.0f || friction.y != 1.0f || friction.z != 1.0f;
    _body->setAnisotropicFriction(toBullet(friction), anisotropic ? btCollisionObject::CF_ANISOTROPIC_FRICTION
                                                                  : btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
}

void PhysicsRigidBody::setAnisotropicFriction(float x, float y, float z)
{
    setAnisotropicFriction(Vector3(x, y, z));
}

Vector3 PhysicsRigidBody::getGravity() const
{
    return toVector3(_body->getGravity());
}

void PhysicsRigidBody::setGravity(const Vector3& gravity)
{
    if (refused(this, __func__, "gravity", gravity, VectorRule::GRAVITY))
        return;
    // Without the flag the world would give the body its own gravity back
    // whenever the body re-enters it.
    _body->setFlags(_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    _body->setGravity(toBullet(gravity));
}

void PhysicsRigidBody::setGravity(float x, float y, float z)
{
    setGravity(Vector3(x, y, z));
}

Vector3 PhysicsRigidBody::getLinearFactor() const
{
    return toVector3(_body->getLinearFactor());
}

void PhysicsRigidBody::setLinearFactor(const Vector3& factor)
{
    if (refused(this, __func__, "linear factor", factor, VectorRule::SHARE))
        return;
    _body->setLinearFactor(toBullet(factor));
}

void PhysicsRigidBody::setLinearFactor(float x, float y, float z)
{
    setLinearFactor(Vector3(x, y, z));
}

Vector3 PhysicsRigidBody::getAngularFactor() const
{
    return toVector3(_body->getAngularFactor());
}

void PhysicsRigidBody::setAngularFactor(const Vector3& factor)
{
    if (refused(this, __func__, "angular factor", factor, VectorRule::SHARE))
        return;
    _body->setAngularFactor(toBullet(factor));
}

void PhysicsRigidBody::setAngularFactor(float x, float y, float z)
{
    setAngularFactor(Vector3(x, y, z));
}

bool PhysicsRigidBody::isStatic() const
{
    // One answer whichever pointer type the caller holds.
    return PhysicsCollisionObject::isStatic();
}

void PhysicsRigidBody::addConstraint(PhysicsConstraint* constraint)
{
    _constraints.push_back(constraint);
}

void PhysicsRigidBody::removeConstraint(PhysicsConstraint* constraint)
{
    if (_inDestruction)
        return;
    std::vector<PhysicsConstraint*>::iterator it = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (it != _constraints.end())
        _constraints.erase(it);
}

const std::vector<PhysicsConstraint*>& PhysicsRigidBody::constraints() const
{
    return _constraints;
}

bool PhysicsRigidBody::supportsConstraints() const
{
    const PhysicsCollisionShape::Type type = getShapeType();
    return type != PhysicsCollisionShape::SHAPE_HEIGHTFIELD && type != PhysicsCollisionShape::SHAPE_MESH;
}

}
