// The kinematic character: velocities and jumps, and its step (out of penetration, step up, sweep
// forward and down with sliding, push bodies, land) that moves its node.
#include "physics/PhysicsCharacter.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Matrix.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gameplay
{

// Bullet calls the character once per simulation step through it.
class PhysicsCharacter::ActionInterface : public btActionInterface
{
public:
    explicit ActionInterface(PhysicsCharacter* character) : _character(character) {}

    void updateAction(btCollisionWorld* world, btScalar deltaTimeStep) override
    {
        _character->updateMovement(world, deltaTimeStep);
    }

    void debugDraw(btIDebugDraw*) override {}

private:
    PhysicsCharacter* _character;
};

/** The closest hit of a sweep, ignoring the character itself and ghost objects. */
class ClosestNotMeConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    ClosestNotMeConvexResultCallback(PhysicsCollisionObject* me, PhysicsController* controller,
                                     const btVector3& from, const btVector3& to)
        : btCollisionWorld::ClosestConvexResultCallback(from, to), _me(me), _controller(controller)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != _me->getBulletObject() &&
               btCollisionWorld::ClosestConvexResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* owner = PhysicsCharacter::ownerOf(_controller, result.m_hitCollisionObject);
        if (owner == _me || (owner && owner->getType() == PhysicsCollisionObject::GHOST_OBJECT))
            return 1.0f;
        return btCollisionWorld::ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    PhysicsCollisionObject* _me;
    PhysicsController* _controller;
};

// The smallest length a move must have to be turned into a slide.
static const float MOVE_EPSILON = 1.1920929e-7f;

// How far inside a step's edge its top is probed, and from how far above and below.
static const float STEP_PROBE = 0.01f;
static const float STEP_PROBE_HEIGHT = 0.05f;

// The unit vector along v; zero for a zero vector, where Bullet would divide by zero.
static btVector3 normalised(const btVector3& v)
{
    const btScalar length = v.length();
    return length > 0.0f ? v / length : btVector3(0.0f, 0.0f, 0.0f);
}

PhysicsCharacter::PhysicsCharacter(Node* node, const PhysicsCollisionShape::Definition& shape, float mass, int group,
                                   int mask)
    : PhysicsGhostObject(node, shape, group, mask), _moveVelocity(0.0f, 0.0f, 0.0f), _forwardVelocity(0.0f),
      _rightVelocity(0.0f), _verticalVelocity(0.0f, 0.0f, 0.0f), _currentVelocity(0.0f, 0.0f, 0.0f),
      _normalizedVelocity(0.0f, 0.0f, 0.0f), _colliding(false), _collisionNormal(0.0f, 0.0f, 0.0f),
      _currentPosition(0.0f, 0.0f, 0.0f), _stepHeight(0.1f), _maxSlopeAngle(45.0f), _cosMaxSlopeAngle(0.70710677f),
      _physicsEnabled(true), _mass(mass), _actionInterface(nullptr), _dropped(nullptr)
{
    if (!_ghostObject)
        return;
    // Each push hands Bullet the mass times the move.
    if (!isSetting(mass, NumberRule::MASS))
    {
        GP_ERROR("%s: mass %g must be %s; no character is made.", objectName(this).c_str(), mass,
                 settingRule(NumberRule::MASS));
        destroyGhost();
        return;
    }
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_CHARACTER_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!canSweep())
        GP_ERROR("%s: a character needs a box, sphere or capsule shape to collide; this one moves through "
                 "everything.",
                 objectName(this).c_str());

    _actionInterface = new ActionInterface(this);
    PhysicsController* controller = getController();
    if (controller && controller->_world)
        controller->_world->addAction(_actionInterface);
}

PhysicsCharacter::~PhysicsCharacter()
{
    // Dying before its own part goes, not only once the base's destructor runs.
    const ScriptLifeline::Dying dying(static_cast<PhysicsCollisionObject*>(this));
    if (_dropped)
        *_dropped = true;
    if (!_actionInterface)
        return;
    // After finalize there is no world to leave.
    PhysicsController* controller = getController();
    if (controller && controller->_world)
        controller->_world->removeAction(_actionInterface);
    delete _actionInterface;
}

PhysicsCharacter* PhysicsCharacter::create(Node* node, Properties* properties)
{
    const PhysicsCollisionShape::Definition shape =
        readDefinition(node, properties, "CHARACTER", {"physics character", "physics character", "physics character"});
    if (shape.isEmpty())
        return nullptr;
    const std::string what = readName("physics character", node);
    if (shape.type == PhysicsCollisionShape::SHAPE_MESH || shape.type == PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
    {
        GP_ERROR("Failed to load %s from properties object; its shape must be a box, sphere or capsule.",
                 what.c_str());
        return nullptr;
    }

    float mass = 1.0f;
    float maxStepHeight = 0.1f;
    float maxSlopeAngle = 0.0f;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "mass") == 0)
            mass = properties->getFloat();
        else if (std::strcmp(name, "maxStepHeight") == 0)
            maxStepHeight = properties->getFloat();
        else if (std::strcmp(name, "maxSlopeAngle") == 0)
            maxSlopeAngle = properties->getFloat();
    }

    if (refusedKey("create", what.c_str(), "mass", mass, NumberRule::MASS) ||
        refusedKey("create", what.c_str(), "maxStepHeight", maxStepHeight) ||
        refusedKey("create", what.c_str(), "maxSlopeAngle", maxSlopeAngle))
        return nullptr;

    PhysicsCharacter* character = new PhysicsCharacter(node, shape, mass, 1, -1);
    if (!character->getBulletObject())
    {
        delete character;
        return nullptr;
    }
    character->setMaxStepHeight(maxStepHeight);
    character->setMaxSlopeAngle(maxSlopeAngle);
    return character;
}

PhysicsCollisionObject::Type PhysicsCharacter::getType() const
{
    return CHARACTER;
}

PhysicsCollisionObject* PhysicsCharacter::ownerOf(PhysicsController* controller, const btCollisionObject* object)
{
    return controller ? controller->findCollisionObject(object) : nullptr;
}

// Logs, as the setter, why character refuses value; false when it is taken.
template <class T, class... Rule>
static bool refused(const PhysicsCharacter* character, const char* setter, const char* name, const T& value,
                    Rule... rule)
{
    return refusedSetting(setter, character, "character", name, value, rule...);
}

void PhysicsCharacter::setVelocity(const Vector3& velocity)
{
    setVelocity(velocity.x, velocity.y, velocity.z);
}

void PhysicsCharacter::setVelocity(float x, float y, float z)
{
    // Each step squares the speed: one that is no finite number, or whose
    // square is not, would move the node to NaN for good; the pushes it
    // hands on would throw bodies out of Bullet's bounds.
    if (refused(this, __func__, "velocity", Vector3(x, y, z), VectorRule::VELOCITY))
        return;
    _moveVelocity.setValue(x, y, z);
}

void PhysicsCharacter::setForwardVelocity(float velocity)
{
    if (refused(this, __func__, "forward velocity", velocity, NumberRule::SPEED))
        return;
    _forwardVelocity = velocity;
}

void PhysicsCharacter::setRightVelocity(float velocity)
{
    if (refused(this, __func__, "right velocity", velocity, NumberRule::SPEED))
        return;
    _rightVelocity = velocity;
}

Vector3 PhysicsCharacter::getCurrentVelocity() const
{
    return toVector3(_currentVelocity + _verticalVelocity);
}

// The root of |x| with the sign of x, so that a gravity pointing up gives a
// jump down instead of an invalid number.
static float signedRoot(float x)
{
    return x < 0.0f ? -std::sqrt(-x) : std::sqrt(x);
}

void PhysicsCharacter::jump(float height)
{
    // Only from the ground: while jumping or falling there is nothing to push off.
    PhysicsController* controller = getController();
    if (!_verticalVelocity.isZero() || !controller)
        return;
    if (!std::isfinite(height))
    {
        GP_ERROR("%s: jump height %g is not finite; the character does not jump.", objectName(this).c_str(),
                 shown(height));
        return;
    }
    // The speed that reaches height is the root of twice gravity times it, each way; it is kept to
    // MAX_SPEED, as every other speed handed to physics.
    const btVector3 push = -toBullet(controller->getGravity()) * height * 2.0f;
    const float speed = std::sqrt(std::fabs(push.x()) + std::fabs(push.y()) + std::fabs(push.z()));
    if (!(speed <= MAX_SPEED))
    {
        GP_ERROR("%s: jump height %g under gravity (%g, %g, %g) gives a speed of %g, which must be up to 1e+07; "
                 "the character does not jump.",
                 objectName(this).c_str(), height, controller->getGravity().x, controller->getGravity().y,
                 controller->getGravity().z, shown(speed));
        return;
    }
    btVector3 jump(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        if (push[i] != 0.0f)
            jump[i] = signedRoot(push[i]);
    }
    _verticalVelocity += jump;
}

float PhysicsCharacter::getMaxStepHeight() const
{
    return _stepHeight;
}

void PhysicsCharacter::setMaxStepHeight(float height)
{
    // Every step would move the node by it.
    if (refused(this, __func__, "max step height", height))
        return;
    _stepHeight = height;
}

float PhysicsCharacter::getMaxSlopeAngle() const
{
    return _maxSlopeAngle;
}

void PhysicsCharacter::setMaxSlopeAngle(float degrees)
{
    if (refused(this, __func__, "max slope angle", degrees))
        return;
    _maxSlopeAngle = degrees;
    _cosMaxSlopeAngle = std::cos(degrees * 0.017453292f);
}

bool PhysicsCharacter::isPhysicsEnabled() const
{
    return _physicsEnabled;
}

void PhysicsCharacter::setPhysicsEnabled(bool enabled)
{
    _physicsEnabled = enabled;
}

// The node would hand its ghost a turn that is NaN, or one that is no
// rotation at all (an axis whose length overflows normalises to zero).
static bool refusedTurn(const PhysicsCharacter* character, const char* setter, const Vector3& axis, float angle)
{
    return refused(character, setter, "rotation axis", axis, VectorRule::SIZED) ||
           refused(character, setter, "rotation angle", angle);
}

void PhysicsCharacter::rotate(const Vector3& axis, float angle)
{
    if (!refusedTurn(this, __func__, axis, angle))
        _node->rotate(axis, angle);
}

void PhysicsCharacter::rotate(const Quaternion& rotation)
{
    if (!refused(this, __func__, "rotation", rotation))
        _node->rotate(rotation);
}

void PhysicsCharacter::setRotation(const Vector3& axis, float angle)
{
    if (!refusedTurn(this, __func__, axis, angle))
        _node->setRotation(axis, angle);
}

void PhysicsCharacter::setRotation(const Quaternion& rotation)
{
    if (!refused(this, __func__, "rotation", rotation))
        _node->setRotation(rotation);
}

bool PhysicsCharacter::canSweep() const
{
    return _ghostObject && _ghostObject->getCollisionShape()->isConvex();
}

void PhysicsCharacter::moveNode(const btVector3& translation)
{
    if (translation.x() == 0.0f && translation.y() == 0.0f && translation.z() == 0.0f)
        return;
    // The node's translation is in its parent's space.
    Vector3 move = toVector3(translation);
    Matrix toParent;
    if (Node* parent = _node->getParent())
    {
        if (parent->getWorldMatrix().invert(&toParent))
            toParent.transformVector(&move);
    }
    _node->translate(move);
}

void PhysicsCharacter::updateMovement(btCollisionWorld* world, float dt)
{
    // A disabled character is out of the world: it has no broadphase entry
    // to filter its sweeps with, and nothing to collide with.
    if (!_ghostObject->getBroadphaseHandle())
        return;

    bool dropped = false;
    _dropped = &dropped;
    const bool colliding = _physicsEnabled && canSweep();
    if (colliding)
    {
        _colliding = false;
        for (int i = 0; i < 5; ++i)
        {
            const bool penetrating = recoverFromPenetration(world);
            if (dropped)
                return;
            if (!penetrating)
                break;
            _colliding = true;
        }
    }

    // The recovery may have moved the ghost through the node.
    const btVector3 start = _ghostObject->getWorldTransform().getOrigin();
    _currentPosition = start;

    // Only a step that stepped up takes the step back on the way down: an
    // airborne character would otherwise sink by the step height every step.
    float stepUp = 0.0f;
    if (colliding && _verticalVelocity.isZero())
    {
        stepUp = _stepHeight;
        _currentPosition.setY(_currentPosition.y() + stepUp);
    }

    sweepForward(world, dt);
    if (colliding)
        sweepDown(world, dt, stepUp);

    _dropped = nullptr;
    moveNode(_currentPosition - start);
}

bool PhysicsCharacter::recoverFromPenetration(btCollisionWorld* world)
{
    btOverlappingPairCache* pairs = _ghostObject->getOverlappingPairCache();
    world->getDispatcher()->dispatchAllCollisionPairs(pairs, world->getDispatchInfo(), world->getDispatcher());

    Vector3 translation;
    _node->getWorldMatrix().getTranslation(&translation);
    const btVector3 start = toBullet(translation);
    btVector3 position = start;
    float deepest = 0.0f;
    bool penetrating = false;
    PhysicsController* controller = getController();

    const int count = pairs->getNumOverlappingPairs();
    for (int i = 0; i < count; ++i)
    {
        _manifoldArray.resize(0);
        btBroadphasePair& pair = pairs->getOverlappingPairArray()[i];
        if (pair.m_algorithm)
            pair.m_algorithm->getAllContactManifolds(_manifoldArray);

        for (int j = 0; j < _manifoldArray.size(); ++j)
        {
            const btPersistentManifold* manifold = _manifoldArray[j];
            const bool first = manifold->getBody0() == _ghostObject;
            const float sign = first ? -1.0f : 1.0f;
            PhysicsCollisionObject* owner = ownerOf(controller, first ? manifold->getBody1() : manifold->getBody0());
            // Ghosts overlap without pushing; other characters do push.
            if (!owner || owner->getType() == GHOST_OBJECT)
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const float distance = point.getDistance();
                if (distance >= 0.0f)
                    continue;
                if (distance < deepest)
                {
                    deepest = distance;
                    _collisionNormal = point.m_normalWorldOnB * sign;
                }
                position += point.m_normalWorldOnB * sign * distance * 0.2f;
                penetrating = true;
            }
        }
    }

    moveNode(position - start);
    return penetrating;
}

void PhysicsCharacter::computeMoveVelocity()
{
    _normalizedVelocity.setZero();
    float speedSquared = 0.0f;
    if (!_moveVelocity.isZero())
    {
        _normalizedVelocity = _moveVelocity;
        speedSquared = _moveVelocity.length2();
    }

    const Matrix& world = _node->getWorldMatrix();
    if (_forwardVelocity != 0.0f)
    {
        Vector3 forward;
        world.getForwardVector(&forward);
        forward.normalize();
        // The node's forward vector is its -Z axis: a positive speed walks along +Z.
        _normalizedVelocity += toBullet(forward) * -_forwardVelocity;
        speedSquared = std::max(std::fabs(speedSquared), std::fabs(_forwardVelocity * _forwardVelocity));
    }
    if (_rightVelocity != 0.0f)
    {
        Vector3 right;
        world.getRightVector(&right);
        right.normalize();
        _normalizedVelocity += toBullet(right) * _rightVelocity;
        speedSquared = std::max(std::fabs(speedSquared), std::fabs(_rightVelocity * _rightVelocity));
    }

    // The direction is that of the sum; the speed the largest contribution.
    _normalizedVelocity = normalised(_normalizedVelocity);
    _currentVelocity = _normalizedVelocity * std::sqrt(speedSquared);
}

void PhysicsCharacter::slideTarget(btVector3& target, const btVector3& normal)
{
    const btVector3 move = target - _currentPosition;
    const btScalar length = move.length();
    if (!(length > MOVE_EPSILON))
        return;
    const btVector3 direction = move / length;
    // The reflection about the surface, then its part along the surface.
    const btVector3 reflection = normalised(direction - normal * (2.0f * direction.dot(normal)));
    const btVector3 along = reflection - normal * reflection.dot(normal);
    target = _currentPosition + along * length;
}

bool PhysicsCharacter::sweep(btCollisionWorld* world, const btVector3& target, SweepHit* hit)
{
    PhysicsController* controller = getController();
    const btBroadphaseProxy* proxy = _ghostObject->getBroadphaseHandle();
    ClosestNotMeConvexResultCallback callback(this, controller, _currentPosition, target);
    callback.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    callback.m_collisionFilterMask = proxy->m_collisionFilterMask;

    // Through the whole world: the ghost's own pairs hold only what already
    // overlaps its box, which a fast step leaps past.
    const btTransform from(btQuaternion::getIdentity(), _currentPosition);
    const btTransform to(btQuaternion::getIdentity(), target);
    world->convexSweepTest(static_cast<const btConvexShape*>(_ghostObject->getCollisionShape()), from, to, callback,
                           world->getDispatchInfo().m_allowedCcdPenetration);
    if (!(callback.m_closestHitFraction < 1.0f))
        return false;
    hit->fraction = callback.m_closestHitFraction;
    hit->normal = callback.m_hitNormalWorld;
    hit->point = callback.m_hitPointWorld;
    hit->bulletObject = callback.m_hitCollisionObject;
    hit->object = ownerOf(controller, callback.m_hitCollisionObject);
    return true;
}

float PhysicsCharacter::feetBelowOrigin() const
{
    btVector3 low;
    btVector3 high;
    _ghostObject->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    return -low.y();
}

bool PhysicsCharacter::isStepEdge(const SweepHit& hit, const btVector3& normal, float feet, float stepUp) const
{
    // A wall, which holds nothing up, is never an edge.
    if (!(stepUp > 0.0f) || !(normal.y() > 0.0f) || hit.point.y() > feet + stepUp)
        return false;
    // The ground just inside the edge, away from the character: a step's
    // top there is walkable, a slope is as steep as where it was hit.
    btVector3 inward(-normal.x(), 0.0f, -normal.z());
    if (!(inward.length2() > 1e-12f))
        return false;
    inward.normalize();
    const btVector3 above = hit.point + inward * STEP_PROBE + btVector3(0.0f, STEP_PROBE_HEIGHT, 0.0f);
    const btVector3 below = above - btVector3(0.0f, 2.0f * STEP_PROBE_HEIGHT, 0.0f);
    btCollisionWorld::ClosestRayResultCallback probe(above, below);
    btCollisionObject* object = const_cast<btCollisionObject*>(hit.bulletObject);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), above),
                                    btTransform(btQuaternion::getIdentity(), below), object,
                                    object->getCollisionShape(), object->getWorldTransform(), probe);
    return probe.hasHit() && normalised(probe.m_hitNormalWorld).y() > _cosMaxSlopeAngle - 1e-6f;
}

// A body that is pushed: dynamic rigid bodies only.
static PhysicsRigidBody* pushable(PhysicsCollisionObject* object)
{
    PhysicsRigidBody* body = object ? object->asRigidBody() : nullptr;
    return body && body->isDynamic() ? body : nullptr;
}

void PhysicsCharacter::sweepForward(btCollisionWorld* world, float dt)
{
    computeMoveVelocity();
    const btVector3 move = _currentVelocity * dt;
    if (move.isZero())
        return;
    btVector3 target = _currentPosition + move;
    if (!_physicsEnabled || !canSweep())
    {
        _currentPosition = target;
        return;
    }

    if (_colliding && _normalizedVelocity.dot(_collisionNormal) > 0.0f)
        slideTarget(target, _collisionNormal);

    float fraction = 1.0f;
    for (int i = 0; i < 10 && fraction > 0.01f; ++i)
    {
        SweepHit hit;
        if (!sweep(world, target, &hit))
            break;
        fraction -= hit.fraction;
        if (PhysicsRigidBody* body = pushable(hit.object))
            body->applyImpulse(toVector3(-normalised(hit.normal) * _mass * move.length()));
        slideTarget(target, hit.normal);

        // A slide that turned against the motion this step began with ends
        // the step (it would oscillate in corners).
        const btVector3 direction = target - _currentPosition;
        if (direction.length2() > MOVE_EPSILON && normalised(direction).dot(_normalizedVelocity) <= 0.0f)
            break;
    }
    _currentPosition = target;
}

void PhysicsCharacter::sweepDown(btCollisionWorld* world, float dt, float stepUp)
{
    // Characters move only inside the dynamics world's step.
    _verticalVelocity += static_cast<btDynamicsWorld*>(world)->getGravity() * dt;
    const btVector3 stepBack(0.0f, stepUp, 0.0f);
    const btVector3 from = _currentPosition;
    btVector3 target = _currentPosition + _verticalVelocity * dt - stepBack;
    // Where the feet were before the step up.
    const float feet = from.y() - stepUp - feetBelowOrigin();

    float fraction = 1.0f;
    for (int i = 0; i < 10; ++i)
    {
        SweepHit hit;
        if (!sweep(world, target, &hit))
            break;
        const btVector3 normal = normalised(hit.normal);
        fraction -= hit.fraction;
        // Down to where it hit; on walkable ground the character lands there.
        // A round bottom meets the edge of a step it stepped onto at a slant,
        // which is ground all the same.
        const btVector3 reached = _currentPosition + (target - _currentPosition) * hit.fraction;
        if (normal.y() > _cosMaxSlopeAngle - 1e-6f || isStepEdge(hit, normal, feet, stepUp))
        {
            target = reached;
            _verticalVelocity.setZero();
            break;
        }
        // A wall or a slope too steep to stand on: what is left of the move
        // slides along it. Sliding the whole move from where it began would
        // leave a character that stepped up hanging at that height, and the
        // velocity achieved would then carry it upwards.
        const float into = normal.dot(_verticalVelocity);
        PhysicsRigidBody* body = pushable(hit.object);
        if (body && into > 0.0f)
            body->applyImpulse(toVector3(-normal * _mass * std::sqrt(into)));
        _currentPosition = reached;
        slideTarget(target, normal);
        if (!(fraction > 0.01f))
            break;
    }

    // The velocity actually achieved.
    if (dt > 0.0f && !_verticalVelocity.isZero())
        _verticalVelocity = (target + stepBack - from) / dt;
    _currentPosition = target;
}

}
