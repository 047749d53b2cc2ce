// The physics controller, in this order: the hit filter of ray and sweep tests; construction, the
// world's life and pausing; gravity, status listeners, ray and sweep tests, debug drawing; the
// constraint factories and bookkeeping; the update with its status events and the table of collision
// pairs (contacts, listeners, held events); adding and removing collision objects. Its collision
// shapes are in PhysicsControllerShapes.cpp.
#include "physics/PhysicsController.h"

#include "app/Game.h"
#include "core/Logger.h"
#include "math/Matrix.h"
#include "math/Ray.h"
#include "physics/PhysicsDebugDrawer.h"
#include "physics/PhysicsFixedConstraint.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsSpringConstraint.h"
#include "physics/PhysicsVehicle.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gameplay
{

// Steps the Bullet world and turns what it finds into ray and sweep hits, status events and
// collision events. An update advances the simulation, then works through a table of collision
// pairs: held events, pairs to retire, contact tests, and pairs that have parted. Listeners may
// destroy objects meanwhile, so during that work the purge methods mark entries and null listener
// slots, and the erasing follows at the end. Updates, ray tests and sweeps hold a WorldWalk, which
// postpones the world's destruction until the outermost one returns. A constraint enters the world
// once its bodies are in it and leaves with either of them.
class PhysicsController::CollisionCallback : public btCollisionWorld::ContactResultCallback
{
public:
    explicit CollisionCallback(PhysicsController* controller) : _controller(controller)
    {
        // contactTest() offers an object to the callback when each side's mask has the other
        // side's group. A mask of -1 has all bits set, so what decides is whether the other
        // object's own mask includes bit 1.
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapperA, int, int,
                             const btCollisionObjectWrapper* wrapperB, int, int) override
    {
        // The 0 returned here and below has no meaning to Bullet's contact tests; the outcome
        // leaves through addContact() alone.
        if (!isTouching(point))
            return 0;
        // Runs for each touching point, so one pair may arrive several times in a test.
        // addContact() queues an event for the first and finds IN_CONTACT set for the rest.
        _controller->addContact(wrapperA->getCollisionObject(), wrapperB->getCollisionObject(),
                                toVector3(point.getPositionWorldOnA()), toVector3(point.getPositionWorldOnB()));
        return 0;
    }

private:
    PhysicsController* _controller;
};

// The engine object of a broadphase candidate; null for Bullet objects that are not collision objects.
static PhysicsCollisionObject* candidateObject(const btBroadphaseProxy* proxy)
{
    // The collision world stores the btCollisionObject it was given as the proxy's client object,
    // which is what makes this cast hold.
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<PhysicsCollisionObject*>(object->getUserPointer()) : nullptr;
}

static btVector3 worldNormal(const btCollisionObject* object, const btVector3& normal, bool normalInWorldSpace)
{
    // Only the basis is applied: a normal is a direction, and the object's origin must not shift
    // it.
    return normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
}

static PhysicsController::HitResult makeHit(const btCollisionObject* object, const btVector3& point, float fraction,
                                            const btVector3& normal)
{
    PhysicsController::HitResult hit;
    // The test callbacks turn away Bullet objects without a user pointer before they get here, so
    // a hit names an engine object.
    hit.object = static_cast<PhysicsCollisionObject*>(object->getUserPointer());
    hit.point = toVector3(point);
    hit.fraction = fraction;
    hit.normal = toVector3(normal);
    return hit;
}

// A hit is offered to the filter before Bullet records it, so a declined hit changes nothing.
class PhysicsController::RayTestCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayTestCallback(const btVector3& from, const btVector3& to, HitFilter* filter)
        : ClosestRayResultCallback(from, to), _filter(filter)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Bullet's group and mask check comes first, so the filter is asked only about objects
        // that the ray may hit at all.
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        PhysicsCollisionObject* object = candidateObject(proxy);
        return object && !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = static_cast<PhysicsCollisionObject*>(rayResult.m_collisionObject->getUserPointer());
        if (!object)
            return 1.0f;
        if (_filter)
        {
            btVector3 point;
            // A local ray result carries a fraction but no point. On a ray from (0, 0, 0) to (10,
            // 0, 0), a fraction of 0.25 gives the point (2.5, 0, 0).
            point.setInterpolate3(m_rayFromWorld, m_rayToWorld, rayResult.m_hitFraction);
            const btVector3 normal =
                worldNormal(rayResult.m_collisionObject, rayResult.m_hitNormalLocal, normalInWorldSpace);
            // Returning 1 leaves the ray at full length for the shape under test, so a declined
            // hit does not hide one farther along. The base class is not called, and
            // m_closestHitFraction keeps its value.
            if (!_filter->hit(makeHit(rayResult.m_collisionObject, point, rayResult.m_hitFraction, normal)))
                return 1.0f;
        }
        return ClosestRayResultCallback::addSingleResult(rayResult, normalInWorldSpace);
    }

    /** The closest accepted hit, as Bullet recorded it. */
    HitResult result() const
    {
        // Needs a recorded hit: m_collisionObject is null until then, and makeHit() dereferences
        // it. rayTest() asks hasHit() first.
        return makeHit(m_collisionObject, m_hitPointWorld, m_closestHitFraction, m_hitNormalWorld);
    }

private:
    HitFilter* _filter;
};

class PhysicsController::SweepTestCallback : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    // The base class stores the two points without using them to place the hit, since Bullet
    // delivers the sweep's hit point itself. That is why zeros will do here.
    SweepTestCallback(PhysicsCollisionObject* object, HitFilter* filter)
        : ClosestConvexResultCallback(btVector3(0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f)), _object(object),
          _filter(filter)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!ClosestConvexResultCallback::needsCollision(proxy))
            return false;
        PhysicsCollisionObject* object = candidateObject(proxy);
        // The swept object may itself stand in the world where the sweep starts; without the
        // comparison with _object it could be reported as its own first obstacle.
        return object && object != _object && !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& convexResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object =
            static_cast<PhysicsCollisionObject*>(convexResult.m_hitCollisionObject->getUserPointer());
        if (!object)
            return 1.0f;
        if (_filter)
        {
            const btVector3 normal =
                worldNormal(convexResult.m_hitCollisionObject, convexResult.m_hitNormalLocal, normalInWorldSpace);
            // Bullet reports the sweep's hit point in world space.
            if (!_filter->hit(makeHit(convexResult.m_hitCollisionObject, convexResult.m_hitPointLocal,
                                      convexResult.m_hitFraction, normal)))
                return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(convexResult, normalInWorldSpace);
    }

    /** The closest accepted hit, as Bullet recorded it. */
    HitResult result() const
    {
        // Needs a recorded hit, as the ray callback does; sweepTest() compares the closest
        // fraction with 1 before it calls this.
        return makeHit(m_hitCollisionObject, m_hitPointWorld, m_closestHitFraction, m_hitNormalWorld);
    }

private:
    PhysicsCollisionObject* _object;
    HitFilter* _filter;
};

PhysicsController::HitFilter::~HitFilter() = default;

// True would leave the object out of the test. This default leaves none out and hit() accepts
// whatever arrives, so a subclass can override one of the two without the other.
bool PhysicsController::HitFilter::filter(PhysicsCollisionObject* object)
{
    (void)object;
    return false;
}

bool PhysicsController::HitFilter::hit(const HitResult& result)
{
    (void)result;
    return true;
}

// The game's controller; null when there is no game or it has none.
static PhysicsController* gameController()
{
    Game* game = Game::getInstance();
    return game ? game->getPhysicsController() : nullptr;
}

// Takes out all registrations of this listener, where removeStatusListener() takes out one. A
// listener may have been added twice, and an entry left behind would point at a destroyed object.
PhysicsController::Listener::~Listener()
{
    PhysicsController* controller = gameController();
    if (!controller || !controller->_listeners)
        return;
    auto& listeners = *controller->_listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [this](const ListenerEntry<Listener*>& entry) { return entry.value == this; }),
                    listeners.end());
}

// No world exists until initialize(), and _gravity waits for it. Starting as DEACTIVATED means
// that the first status event can only be ACTIVATED, once an awake object is found.
PhysicsController::PhysicsController()
    : _status(Listener::DEACTIVATED), _gravity(0.0f, -9.8f, 0.0f), _collisionCallback(new CollisionCallback(this)),
      _tested(nullptr), _walking(false), _purged(false), _worldWalks(0), _pendingWorld(KEEP)
{
    registerEvent("statusEvent", "[PhysicsController::Listener::EventType]");
}

PhysicsController::~PhysicsController()
{
    // The shutdown frees it, also while a script that holds it still runs.
    const ScriptLifeline::Dying dying(this);
    // Called directly because finalize() would merely note the request if a walk were under way,
    // and nothing could carry it out after this destructor.
    destroyWorld();
}

// A walk of the world is a step of the game too: a shutdown a listener or a
// filter asks for waits until it returns, whoever ran it.
class PhysicsController::WorldWalk
{
public:
    explicit WorldWalk(PhysicsController* controller) : _controller(controller), _step(Game::getInstance())
    {
        ++_controller->_worldWalks;
    }

    ~WorldWalk()
    {
        // Walks nest. A ray test run by a listener inside update() raises the count from 1 to 2
        // and its end lowers it to 1, so a requested destruction waits on until update() ends and
        // the count reaches 0.
        if (--_controller->_worldWalks > 0 || _controller->_pendingWorld == KEEP)
            return;
        // The request is copied and cleared before it is carried out, so the end of a later walk
        // does not tear the world down again.
        const PendingWorld pending = _controller->_pendingWorld;
        _controller->_pendingWorld = KEEP;
        _controller->destroyWorld();
        // createWorld() does nothing while a world exists, so a renewal has to come after the
        // destruction above.
        if (pending == RENEW)
            _controller->createWorld();
    }

private:
    WorldWalk(const WorldWalk&) = delete;
    WorldWalk& operator=(const WorldWalk&) = delete;

    PhysicsController* _controller;
    // Destroyed after the body above: a shutdown it ends may free the controller.
    const Game::Step _step;
};

void PhysicsController::initialize()
{
    // A finalize() is waiting for a walk to end, and the old world still stands, so createWorld()
    // would return at once and the world would then be destroyed. Turning the request into RENEW
    // gives the caller a new world after the walk.
    if (_pendingWorld != KEEP)
    {
        _pendingWorld = RENEW;
        return;
    }
    createWorld();
}

void PhysicsController::createWorld()
{
    // A second initialize() keeps the present world together with the objects in it.
    if (_world)
        return;
    // The dispatcher points to the configuration, and the world points to all four parts. They are
    // made before their users here and freed after them in destroyWorld().
    _collisionConfiguration.reset(bullet_new<btDefaultCollisionConfiguration>(btDefaultCollisionConstructionInfo()));
    _dispatcher.reset(bullet_new<btCollisionDispatcher>(_collisionConfiguration.get()));
    _overlappingPairCache.reset(bullet_new<btDbvtBroadphase>());
    _solver.reset(bullet_new<btSequentialImpulseConstraintSolver>());
    _world.reset(bullet_new<btDiscreteDynamicsWorld>(_dispatcher.get(), _overlappingPairCache.get(), _solver.get(),
                                                     _collisionConfiguration.get()));
    // A new Bullet world starts with a gravity of its own. Applying the stored vector carries over
    // a setGravity() made before this world existed.
    _world->setGravity(toBullet(_gravity));

    // Ghost objects keep their overlaps through it.
    _ghostPairCallback.reset(new btGhostPairCallback());
    _world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(_ghostPairCallback.get());
    // sweepTest() hands this same value to Bullet as the penetration it allows a sweep.
    _world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;

    // destroyWorld() leaves the drawer alone, so a later world is given the existing one.
    if (!_debugDrawer)
        _debugDrawer.reset(new DebugDrawer());
    _world->setDebugDrawer(_debugDrawer.get());
}

void PhysicsController::finalize()
{
    // The walk under way (the listener's update, the hit filter's test) still steps or queries the world.
    if (_worldWalks > 0)
    {
        // This replaces a waiting RENEW as well: of several initialize() and finalize() calls made
        // within one walk, the last decides.
        _pendingWorld = DESTROY;
        return;
    }
    destroyWorld();
}

// The world first: taking its objects out of the broadphase still tells the ghost-pair callback.
void PhysicsController::destroyWorld()
{
    if (_world)
    {
        // Its constraints join bodies it holds; they are in no world from now on.
        const btCollisionObjectArray& objects = _world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
        {
            PhysicsCollisionObject* object = findCollisionObject(objects[i]);
            PhysicsRigidBody* body = object ? object->asRigidBody() : nullptr;
            if (!body)
                continue;
            // If the flag stayed set, worldHolds() would take the constraint for a member of the
            // next world, and addCollisionObject() would not put it there. A constraint between
            // two bodies is cleared twice, which changes nothing.
            for (PhysicsConstraint* constraint : body->constraints())
                constraint->_inWorld = false;
        }
    }
    // Bullet's destructor clears the broadphase handles of the objects still in the world but does
    // not free them. inWorld() is therefore false for them afterwards, and they can be added to
    // another world.
    _world.reset();
    _ghostPairCallback.reset();
    _solver.reset();
    _overlappingPairCache.reset();
    _dispatcher.reset();
    _collisionConfiguration.reset();
}

void PhysicsController::pause()
{
}

void PhysicsController::resume()
{
}

const Vector3& PhysicsController::getGravity() const
{
    return _gravity;
}

void PhysicsController::setGravity(const Vector3& gravity)
{
    // Every dynamic body would take it, scaled by its mass.
    if (!isSetting(gravity, VectorRule::GRAVITY))
    {
        refuseSetting(__func__, "World", "world", "gravity", gravity, VectorRule::GRAVITY);
        return;
    }
    // Stored even without a world, since createWorld() reads it from here.
    _gravity = gravity;
    if (_world)
        _world->setGravity(toBullet(_gravity));
}

// Duplicates are not checked: a listener added twice has two entries and needs two removals.
void PhysicsController::addStatusListener(Listener* listener)
{
    // The list is made on first use and stays once made, even when it has been emptied. From then
    // on update() works out the status on each step.
    if (!_listeners)
        _listeners.reset(new std::vector<ListenerEntry<Listener*>>());
    _listeners->emplace_back(listener);
}

void PhysicsController::removeStatusListener(Listener* listener)
{
    if (!_listeners)
        return;
    const auto it = std::find_if(_listeners->begin(), _listeners->end(),
                                 [listener](const ListenerEntry<Listener*>& entry) { return entry.value == listener; });
    if (it != _listeners->end())
        _listeners->erase(it);
}

bool PhysicsController::rayTest(const Ray& ray, float distance, HitResult* result, HitFilter* filter)
{
    if (!_world)
        return false;
    const btVector3 from = toBullet(ray.getOrigin());
    // The direction is multiplied as given, so distance is a length in world units when the
    // direction has length 1. A hit fraction is a share of it: 0.25 at distance 20 is 5 units
    // along the ray.
    const btVector3 to = from + toBullet(ray.getDirection() * distance);
    RayTestCallback callback(from, to, filter);
    // Taken before the test because the filter runs inside it and may ask for finalize(). It lasts
    // until after the result is read, while the hit object's Bullet pointer is still needed.
    const WorldWalk walk(this);
    _world->rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    // A miss leaves *result as it was, and a caller that wants a yes or no can pass null.
    if (result)
        *result = callback.result();
    return true;
}

bool PhysicsController::sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result,
                                  HitFilter* filter)
{
    if (!_world || !object)
        return false;
    // Bullet sweeps convex shapes only.
    const PhysicsCollisionShape::Type type = object->getShapeType();
    if (type != PhysicsCollisionShape::SHAPE_BOX && type != PhysicsCollisionShape::SHAPE_SPHERE &&
        type != PhysicsCollisionShape::SHAPE_CAPSULE)
        return false;

    // From the node's place and turn, scale aside.
    btTransform start = btTransform::getIdentity();
    // Without a node the sweep starts at the world origin, unturned.
    if (Node* node = object->getNode())
    {
        Quaternion rotation;
        node->getWorldMatrix().getRotation(&rotation);
        Vector3 translation;
        node->getWorldMatrix().getTranslation(&translation);
        start.setRotation(toBullet(rotation));
        start.setOrigin(toBullet(translation));
    }
    // The end copies the start's rotation and replaces the origin, so the shape slides to
    // endPosition without turning.
    btTransform end = start;
    end.setOrigin(toBullet(endPosition));

    SweepTestCallback callback(object, filter);
    const WorldWalk walk(this);
    // The cast depends on the type check above: Bullet's boxes, spheres and capsules are convex
    // shapes, while triangle meshes and height fields are not.
    _world->convexSweepTest(static_cast<btConvexShape*>(object->getCollisionShape()->_shape), start, end, callback,
                            _world->getDispatchInfo().m_allowedCcdPenetration);
    // The fraction starts at 1 and shrinks when a hit is accepted, so a value still at 1 means
    // that nothing was hit or that the filter declined it all.
    if (callback.m_closestHitFraction >= 1.0f)
        return false;
    if (result)
        *result = callback.result();
    return true;
}

void PhysicsController::drawDebug(const Matrix& viewProjection)
{
    if (!_world || !_debugDrawer)
        return;
    // debugDrawWorld() calls back into the drawer, so its output has to fall between beginFrame()
    // and endFrame().
    _debugDrawer->beginFrame(viewProjection);
    _world->debugDrawWorld();
    _debugDrawer->endFrame();
}

// A missing body would be dereferenced, and a body joined to itself would
// record the constraint twice and delete it twice.
static bool acceptBodies(const char* factory, PhysicsRigidBody* a, PhysicsRigidBody* b, bool needsB)
{
    const char* problem = nullptr;
    // The order matters: with A known to be non-null, A == B cannot match two missing bodies. A
    // null B passes when needsB is false and then stands for the world.
    if (!a)
        problem = "Rigid body A is null.";
    else if (needsB && !b)
        problem = "Rigid body B is null; this constraint joins two bodies.";
    else if (a == b)
        problem = "Rigid bodies A and B are the same body; a body cannot be joined to itself.";
    if (!problem)
        return true;
    Logger::log(Logger::LEVEL_ERROR, "%s -- ", factory);
    Logger::log(Logger::LEVEL_ERROR, "%s", problem);
    Logger::log(Logger::LEVEL_ERROR, "\n");
    return false;
}

// Offsets that are not finite, or a rotation without length, make the
// constraint's frames, and so both bodies, NaN; Bullet squares an offset
// into the constraint's impulses. The bodies are checked first: the error
// names the constraint by them.
static bool acceptOffsets(const char* factory, PhysicsRigidBody* a, PhysicsRigidBody* b, bool needsB,
                          const Quaternion& rotationA, const Vector3& translationA, const Quaternion& rotationB,
                          const Vector3& translationB)
{
    if (!acceptBodies(factory, a, b, needsB))
        return false;
    const char* problem = nullptr;
    // The first bad offset is the one reported. Those for B are checked even when B is null.
    if (!isSetting(rotationA))
        problem = "rotation offset A";
    else if (!isSetting(translationA, VectorRule::OFFSET))
        problem = "translation offset A";
    else if (!isSetting(rotationB))
        problem = "rotation offset B";
    else if (!isSetting(translationB, VectorRule::OFFSET))
        problem = "translation offset B";
    if (!problem)
        return true;
    // The first letter of problem picks the rule to quote: 'r' for a rotation offset, otherwise
    // the bounds of a translation.
    GP_ERROR_AS(factory, "%s: %s must be %s; no constraint is made.", constraintName(a, b).c_str(), problem,
                problem[0] == 'r' ? rotationRule() : settingRule(VectorRule::OFFSET));
    return false;
}

// A frame's turn is finite and its origin an offset Bullet can square.
static bool isFrame(const btTransform& frame)
{
    return isFinite(frame) && isSetting(toVector3(frame.getOrigin()), VectorRule::OFFSET);
}

// The frames Bullet solves a constraint from, made of its bodies' places,
// scales and bounds and the offsets given: offsets in bounds may still leave
// them against a node's scale, and a node may stand at no finite place.
static bool hasFrames(const btTypedConstraint* constraint)
{
    switch (constraint->getConstraintType())
    {
    case HINGE_CONSTRAINT_TYPE:
    {
        const btHingeConstraint* hinge = static_cast<const btHingeConstraint*>(constraint);
        return isFrame(hinge->getAFrame()) && isFrame(hinge->getBFrame());
    }
    case POINT2POINT_CONSTRAINT_TYPE:
    {
        // A point-to-point constraint has a pivot on each body and no rotation, so there are only
        // two points to check.
        const btPoint2PointConstraint* socket = static_cast<const btPoint2PointConstraint*>(constraint);
        return isSetting(toVector3(socket->getPivotInA()), VectorRule::OFFSET) &&
               isSetting(toVector3(socket->getPivotInB()), VectorRule::OFFSET);
    }
    case D6_CONSTRAINT_TYPE:
    case D6_SPRING_CONSTRAINT_TYPE:
    {
        // Bullet's spring constraint derives from the six-degree-of-freedom one, so this cast
        // serves both case labels.
        const btGeneric6DofConstraint* generic = static_cast<const btGeneric6DofConstraint*>(constraint);
        return isFrame(generic->getFrameOffsetA()) && isFrame(generic->getFrameOffsetB());
    }
    // A type without a case above passes unchecked; a constraint of a new kind needs its own case
    // to have its frames tested.
    default:
        return true;
    }
}

// The path that the factories share: check the bodies, make the constraint, check its frames, then
// record it. make runs only after acceptBodies() has passed, so the constructor it calls gets a
// non-null A, and a non-null B when needsB is true. Null comes back on failure, with the error
// logged and nothing recorded.
template <class T, class Make>
T* PhysicsController::buildConstraint(const char* factory, PhysicsRigidBody* a, PhysicsRigidBody* b, bool needsB,
                                      Make make)
{
    // For the overloads that take offsets this repeats what acceptOffsets() did; for the others it
    // is the only check of the bodies.
    if (!acceptBodies(factory, a, b, needsB))
        return nullptr;
    // Reported only: the constraint is made all the same.
    checkConstraintRigidBodies(a, b);
    T* constraint = make();
    // The frames combine offsets with node transforms inside the constructor, so they can be
    // judged only on the finished constraint. An offset that is acceptable alone may leave the
    // bounds once multiplied by a large node scale.
    if (!hasFrames(constraint->_constraint))
    {
        GP_ERROR_AS(factory,
                    "%s: its frames (from the nodes' places, scales and bounds and the offsets) must be finite, "
                    "their origins %s; no constraint is made.",
                    constraintName(a, b).c_str(), settingRule(VectorRule::OFFSET));
        // Recorded nowhere yet.
        delete constraint;
        return nullptr;
    }
    addConstraint(a, b, constraint);
    return constraint;
}

PhysicsFixedConstraint* PhysicsController::createFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return buildConstraint<PhysicsFixedConstraint>(__func__, a, b, false,
                                                   [&] { return new PhysicsFixedConstraint(a, b); });
}

PhysicsGenericConstraint* PhysicsController::createGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return buildConstraint<PhysicsGenericConstraint>(__func__, a, b, false,
                                                     [&] { return new PhysicsGenericConstraint(a, b); });
}

PhysicsGenericConstraint* PhysicsController::createGenericConstraint(PhysicsRigidBody* a,
                                                                     const Quaternion& rotationOffsetA,
                                                                     const Vector3& translationOffsetA,
                                                                     PhysicsRigidBody* b,
                                                                     const Quaternion& rotationOffsetB,
                                                                     const Vector3& translationOffsetB)
{
    if (!acceptOffsets(__func__, a, b, false, rotationOffsetA, translationOffsetA, rotationOffsetB,
                       translationOffsetB))
        return nullptr;
    // The lambda captures the arguments by reference, which works because buildConstraint() calls
    // it before returning and does not keep it.
    return buildConstraint<PhysicsGenericConstraint>(__func__, a, b, false, [&] {
        return new PhysicsGenericConstraint(a, rotationOffsetA, translationOffsetA, b, rotationOffsetB,
                                            translationOffsetB);
    });
}

PhysicsHingeConstraint* PhysicsController::createHingeConstraint(PhysicsRigidBody* a,
                                                                 const Quaternion& rotationOffsetA,
                                                                 const Vector3& translationOffsetA,
                                                                 PhysicsRigidBody* b,
                                                                 const Quaternion& rotationOffsetB,
                                                                 const Vector3& translationOffsetB)
{
    if (!acceptOffsets(__func__, a, b, false, rotationOffsetA, translationOffsetA, rotationOffsetB,
                       translationOffsetB))
        return nullptr;
    return buildConstraint<PhysicsHingeConstraint>(__func__, a, b, false, [&] {
        return new PhysicsHingeConstraint(a, rotationOffsetA, translationOffsetA, b, rotationOffsetB,
                                          translationOffsetB);
    });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return buildConstraint<PhysicsSocketConstraint>(__func__, a, b, false,
                                                    [&] { return new PhysicsSocketConstraint(a, b); });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a,
                                                                   const Vector3& translationOffsetA,
                                                                   PhysicsRigidBody* b,
                                                                   const Vector3& translationOffsetB)
{
    // A socket takes no rotations. Identity quaternions fill those places so that the shared check
    // can test the two translations.
    if (!acceptOffsets(__func__, a, b, false, Quaternion::identity(), translationOffsetA, Quaternion::identity(),
                       translationOffsetB))
        return nullptr;
    return buildConstraint<PhysicsSocketConstraint>(__func__, a, b, false, [&] {
        return new PhysicsSocketConstraint(a, translationOffsetA, b, translationOffsetB);
    });
}

// The two spring factories pass true for needsB, so a null B is refused with an error, where the
// other factories join A to the world.
PhysicsSpringConstraint* PhysicsController::createSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return buildConstraint<PhysicsSpringConstraint>(__func__, a, b, true,
                                                    [&] { return new PhysicsSpringConstraint(a, b); });
}

PhysicsSpringConstraint* PhysicsController::createSpringConstraint(PhysicsRigidBody* a,
                                                                   const Quaternion& rotationOffsetA,
                                                                   const Vector3& translationOffsetA,
                                                                   PhysicsRigidBody* b,
                                                                   const Quaternion& rotationOffsetB,
                                                                   const Vector3& translationOffsetB)
{
    if (!acceptOffsets(__func__, a, b, true, rotationOffsetA, translationOffsetA, rotationOffsetB,
                       translationOffsetB))
        return nullptr;
    return buildConstraint<PhysicsSpringConstraint>(__func__, a, b, true, [&] {
        return new PhysicsSpringConstraint(a, rotationOffsetA, translationOffsetA, b, rotationOffsetB,
                                           translationOffsetB);
    });
}

void PhysicsController::addConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint* constraint)
{
    // Recorded with the bodies even when there is no world, because addCollisionObject() goes
    // through these lists to put waiting constraints in.
    a->addConstraint(constraint);
    if (b)
        b->addConstraint(constraint);
    // A disabled body brings it into the world when it comes back.
    if (_world && bothInWorld(constraint))
        putInWorld(constraint);
}

void PhysicsController::putInWorld(PhysicsConstraint* constraint)
{
    // False keeps collisions between the two linked bodies switched on. Callers must have a world
    // and a constraint that is not in it yet, or Bullet would list it twice.
    _world->addConstraint(constraint->_constraint, false);
    constraint->_inWorld = true;
}

// Only an object in a world has a broadphase handle.
static bool inWorld(const PhysicsCollisionObject* object)
{
    const btCollisionObject* bulletObject = object->getBulletObject();
    return bulletObject && bulletObject->getBroadphaseHandle();
}

bool PhysicsController::bothInWorld(const PhysicsConstraint* constraint)
{
    // A missing B means the constraint is anchored to the world, so A alone decides.
    return inWorld(constraint->_a) && (!constraint->_b || inWorld(constraint->_b));
}

bool PhysicsController::worldHolds(const PhysicsConstraint* constraint) const
{
    return _world && constraint->_inWorld;
}

void PhysicsController::removeConstraint(PhysicsConstraint* constraint)
{
    // After finalize there is no world to take it out of.
    if (!worldHolds(constraint))
        return;
    // Bullet only unlists the constraint here. It stays allocated and in its bodies' lists, and
    // can go back in through putInWorld().
    _world->removeConstraint(constraint->_constraint);
    constraint->_inWorld = false;
}

bool PhysicsController::checkConstraintRigidBodies(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    for (PhysicsRigidBody* body : {a, b})
    {
        // B may be null and is then passed over. The first body without support is reported and
        // ends the check, so two such bodies give one message.
        if (body && !body->supportsConstraints())
        {
            GP_ERROR("Rigid body '%s' does not support constraints; unexpected behavior may occur.",
                     body->getNode()->getId());
            return false;
        }
    }
    return true;
}

void PhysicsController::update(float elapsedTime)
{
    if (!_world)
        return;
    // A frame of no finite length would write NaN into every moving node for
    // good, and one below 0 leaves Bullet time to take back, which it
    // multiplies into every node's place.
    if (!(elapsedTime >= 0.0f && std::isfinite(elapsedTime)))
    {
        // NaN compares false with 0, so it ends up here together with negative and infinite times.
        // A time of exactly 0 passes, and collisions are still tested for it.
        GP_ERROR("Elapsed time %g must be a finite number from 0; the world does not step.", elapsedTime);
        return;
    }
    // Asked for by a listener of this update: the walks of the collision table are still under way.
    if (_worldWalks > 0)
    {
        GP_WARN("An update of the physics controller was asked for inside its own update or a ray or sweep "
                "test; it is ignored.");
        return;
    }
    // Held to the end of the method: a listener told in any later step may ask for finalize(), and
    // the remaining steps still need the world. The count it raises is also what the check above
    // sees in a nested call.
    const WorldWalk walk(this);

    // Bullet counts the steps due in an int, which a frame of some 3.6e10 ms
    // overflows; it would take ten of them anyway, and drop the rest.
    _world->stepSimulation(std::min(elapsedTime * 0.001f, MAX_STEPS * STEP_SECONDS), MAX_STEPS, STEP_SECONDS);

    // Finding the status can mean looking at all objects, so it is skipped when nobody would hear
    // of it. _status then keeps its old value, and the next check compares with that.
    if (_listeners || hasScriptCallbacks("statusEvent"))
        updateStatus();

    // While this is set, the purge methods mark entries instead of erasing them under a live
    // iterator. The order counts: held events are the oldest, so they go first; retiring sets
    // UNCONFIRMED, testing clears it for pairs that touch, and settling acts on what is left.
    _walking = true;
    notifyHeldEvents();
    retireCollisions();
    testCollisions();
    settleCollisions();
    _walking = false;
    // Comes after _walking is cleared, when no loop over the table is running and marked entries
    // can go.
    eraseDestroyedCollisions();
}

void PhysicsController::updateStatus()
{
    bool awake = false;
    const btCollisionObjectArray& objects = _world->getCollisionObjectArray();
    for (int i = 0; i < objects.size() && !awake; ++i)
    {
        const int state = objects[i]->getActivationState();
        // An object that is merely waiting to sleep still counts as awake. A world without objects
        // has none awake and reports DEACTIVATED.
        awake = state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
    }
    const Listener::EventType status = awake ? Listener::ACTIVATED : Listener::DEACTIVATED;
    // Events report changes: as long as one object stays awake, later updates end here.
    if (status == _status)
        return;
    _status = status;
    // A listener may add or remove listeners while it is told.
    walkListeners([this] { return _listeners.get(); },
                  [status](const ListenerEntry<Listener*>& entry) {
                      entry.value->statusEvent(status);
                      return true;
                  });
    invokeScriptEvent<void>("statusEvent", static_cast<int>(status));
}

void PhysicsController::notify(CollisionEntry& entry, PhysicsCollisionObject::CollisionListener::EventType type,
                               const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA,
                               const Vector3& pointB, bool stopWhenRetired)
{
    CollisionInfo& info = entry.second;
    // The count is fixed at the start, so listeners that join during the telling are not told of
    // this event. The loop also checks the current size, because a callback can lead entryFor() to
    // reset a DESTROYED entry to an empty list.
    const size_t count = info.listeners.size();
    for (size_t i = 0; i < count && i < info.listeners.size(); ++i)
    {
        // Checked before each listener, since the one just told may have destroyed an object or
        // unregistered the pair. COLLIDING passes true and stops for a retiring pair;
        // NOT_COLLIDING passes false, so such a pair still hears that it parted.
        if ((info.status & DESTROYED) || (stopWhenRetired && (info.status & PENDING_REMOVAL)))
            return;
        PhysicsCollisionObject::CollisionListener* listener = info.listeners[i];
        // A null slot belonged to a listener that was purged during the walk.
        if (!listener)
            continue;
        // With a script error pending no further listener is called; the event is kept for those
        // still to be told. If the first of three listeners leads to the error, i is 1 and the
        // second and third are held for a later update.
        if (ScriptController::gameErrorPending())
        {
            HeldEvent held{entry.first, type, pair, pointA, pointB, stopWhenRetired, {}};
            for (size_t j = i; j < count && j < info.listeners.size(); ++j)
            {
                if (info.listeners[j])
                    held.listeners.push_back(info.listeners[j]);
            }
            _heldEvents.push_back(std::move(held));
            return;
        }
        listener->collisionEvent(type, pair, pointA, pointB);
    }
}

// Nothing adds to the kept events while they are told (a pending error stops the telling first), and an object
// or listener that goes meanwhile is taken out of them in place: they are walked where they are.
void PhysicsController::notifyHeldEvents()
{
    size_t told = 0;
    for (; told < _heldEvents.size(); ++told)
    {
        // Looked up by key because the entry may have been erased since the event was held. In
        // that case the event is dropped as if it had been told.
        const CollisionStatusMap::iterator entry = _collisionStatus.find(_heldEvents[told].entry);
        if (entry != _collisionStatus.end() && !tellHeld(entry->second, _heldEvents[told]))
            break;
    }
    // An event that was interrupted stays, with those behind it, in the same order. If the third
    // of five stops the loop, told is 2 and three events remain.
    _heldEvents.erase(_heldEvents.begin(), _heldEvents.begin() + static_cast<std::ptrdiff_t>(told));
}

// False means that a script error interrupted the telling and the event must be kept. True means
// it is finished with, whether its listeners were told or the pair has gone.
bool PhysicsController::tellHeld(CollisionInfo& info, HeldEvent& event)
{
    for (size_t i = 0; i < event.listeners.size(); ++i)
    {
        if ((info.status & DESTROYED) || (event.stopWhenRetired && (info.status & PENDING_REMOVAL)))
            return true;
        PhysicsCollisionObject::CollisionListener* listener = event.listeners[i];
        // A listener can have left the pair between the holding and the telling, so membership in
        // the entry's present list is checked as well as the null slot.
        if (!listener || std::find(info.listeners.begin(), info.listeners.end(), listener) == info.listeners.end())
            continue;
        if (ScriptController::gameErrorPending())
        {
            // Those before i have been dealt with; cutting them off keeps them from hearing the
            // event a second time.
            event.listeners.erase(event.listeners.begin(), event.listeners.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
        listener->collisionEvent(event.type, event.pair, event.pointA, event.pointB);
    }
    return true;
}

void PhysicsController::retireCollisions()
{
    for (CollisionStatusMap::iterator it = _collisionStatus.begin(); it != _collisionStatus.end();)
    {
        CollisionInfo& info = it->second;
        // The objects of such an entry may no longer exist, so its key must not be passed to a
        // listener. eraseDestroyedCollisions() removes it after the walk.
        if (info.status & DESTROYED)
        {
            ++it;
            continue;
        }
        if (!(info.status & PENDING_REMOVAL))
        {
            // A pair is presumed parted until a contact in testCollisions() takes this mark off
            // again.
            info.status |= UNCONFIRMED;
            ++it;
            continue;
        }
        // Only a pair of two objects that was touching, and that somebody listens to, has an
        // ending to tell.
        if ((info.status & IN_CONTACT) && it->first.objectB && !info.listeners.empty())
        {
            // Object B is given as null here, unlike in settleCollisions(), so a listener must be
            // ready for a NOT_COLLIDING event without it.
            const PhysicsCollisionObject::CollisionPair pair(it->first.objectA, nullptr);
            notify(*it, PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, pair, Vector3::zero(),
                   Vector3::zero(), false);
        }
        // eraseEntry() returns the following position, so the loop header does not advance. It
        // runs after notify(), which still reads the entry.
        it = eraseEntry(it);
    }
}

// A disabled object (or a vehicle whose chassis is out of the world) takes
// no part in collision events, although Bullet would still test it.
static bool takesPart(const PhysicsCollisionObject* object)
{
    return object->isEnabled() && inWorld(object);
}

// The entries a listener registers meanwhile are tested from the next update on.
void PhysicsController::testCollisions()
{
    // Entry numbers only rise. If the counter stands at 7 here, an entry that a listener registers
    // during the loop gets 8 and is passed over below.
    const uint64_t made = _entriesMade;
    for (CollisionStatusMap::iterator it = _collisionStatus.begin(); it != _collisionStatus.end(); ++it)
    {
        // The masked status equals LISTENED only when that flag is set and the other two are
        // clear. registerCollisionListener() sets the flag; a pair that addContact() entered by
        // itself is covered by the test that found it.
        if ((it->second.status & (LISTENED | PENDING_REMOVAL | DESTROYED)) != LISTENED || it->second.made > made)
            continue;
        // A skipped entry stays UNCONFIRMED, so settleCollisions() ends a contact it had.
        // Disabling an object that touches another is thus told as NOT_COLLIDING.
        if (!takesPart(it->first.objectA) || (it->first.objectB && !takesPart(it->first.objectB)))
            continue;
        btCollisionObject* objectA = it->first.objectA->getBulletObject();
        // Tells eventObject() which pair is under test, so that a Bullet object shared by a
        // vehicle and its chassis is credited to the one that was registered.
        _tested = &it->first;
        if (it->first.objectB)
            _world->contactPairTest(objectA, it->first.objectB->getBulletObject(), *_collisionCallback);
        else
            _world->contactTest(objectA, *_collisionCallback);
        _tested = nullptr;

        // Told only now, so a listener never runs inside Bullet's test.
        for (size_t i = 0; i < _contacts.size(); ++i)
        {
            const Contact contact = _contacts[i];
            notify(*contact.entry, PhysicsCollisionObject::CollisionListener::COLLIDING, contact.entry->first,
                   contact.pointA, contact.pointB, true);
        }
        // Emptied before the next entry is tested, or its loop would tell these contacts again.
        _contacts.clear();
    }
}

void PhysicsController::settleCollisions()
{
    for (CollisionStatusMap::iterator it = _collisionStatus.begin(); it != _collisionStatus.end(); ++it)
    {
        CollisionInfo& info = it->second;
        // A pair without the mark was touched in this update, or was made or reset during it.
        if ((info.status & DESTROYED) || !(info.status & UNCONFIRMED))
            continue;
        if ((info.status & IN_CONTACT) && it->first.objectB && !info.listeners.empty())
            notify(*it, PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, it->first, Vector3::zero(),
                   Vector3::zero(), false);
        // Cleared whether or not anyone was told, so that the next touch of this pair counts as
        // new and gives a COLLIDING event.
        info.status &= ~IN_CONTACT;
    }
}

void PhysicsController::eraseDestroyedCollisions()
{
    // Set by the purge methods during a walk; without it there is nothing to clean up and the
    // table need not be gone through.
    if (!_purged)
        return;
    _purged = false;
    for (CollisionStatusMap::iterator it = _collisionStatus.begin(); it != _collisionStatus.end();)
    {
        if (it->second.status & DESTROYED)
        {
            it = eraseEntry(it);
            continue;
        }
        std::vector<PhysicsCollisionObject::CollisionListener*>& listeners = it->second.listeners;
        // The null slots close up only now. During the walk this would shift the positions that
        // notify() counts by, and a listener could be skipped.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        ++it;
    }
}

PhysicsController::CollisionStatusMap::iterator
PhysicsController::entryFor(const PhysicsCollisionObject::CollisionPair& pair, bool* created)
{
    // emplace() leaves an existing entry as it is, and the second value tells whether this call
    // made a new one.
    std::pair<CollisionStatusMap::iterator, bool> entry = _collisionStatus.emplace(pair, CollisionInfo());
    CollisionInfo& info = entry.first->second;
    // A new object at the address of one destroyed in this update starts afresh.
    if (info.status & DESTROYED)
        info = CollisionInfo();
    // A reset entry has made at 0 and gets a new number like a fresh one, which keeps it out of
    // the testCollisions() loop that may be running.
    if (entry.second || info.made == 0)
        info.made = ++_entriesMade;
    // A reset entry is still in the object index, because purgeCollisionObject() leaves that alone
    // during a walk. So only a new one has to be entered.
    if (entry.second)
    {
        for (const PhysicsCollisionObject* object : {pair.objectA, pair.objectB})
        {
            // The index keeps the element's address, so the table must be a container whose
            // elements stay in place while others come and go.
            if (object)
                _entriesOfObject[object].insert(&*entry.first);
        }
    }
    if (created)
        *created = entry.second;
    return entry.first;
}

// Takes entry out of key's set, and the set out of the index once it is empty.
template <class Index, class Key, class Entry>
static void unindex(Index& index, Key key, Entry* entry)
{
    // Not finding the key is normal: a listener that stands twice in one entry is unindexed by the
    // first call, which may have removed its whole set.
    typename Index::iterator found = index.find(key);
    if (found == index.end())
        return;
    found->second.erase(entry);
    if (found->second.empty())
        index.erase(found);
}

PhysicsController::CollisionStatusMap::iterator PhysicsController::eraseEntry(CollisionStatusMap::iterator it)
{
    // Both indexes hold this address and must let go of it before the erase, or a later purge
    // would follow it to a freed element.
    CollisionEntry* entry = &*it;
    for (const PhysicsCollisionObject* object : {it->first.objectA, it->first.objectB})
    {
        if (object)
            unindex(_entriesOfObject, object, entry);
    }
    for (const PhysicsCollisionObject::CollisionListener* listener : it->second.listeners)
    {
        // Null slots need no work, as their listeners left the index when they were purged.
        if (listener)
            unindex(_entriesOfListener, listener, entry);
    }
    return _collisionStatus.erase(it);
}

void PhysicsController::addEntryListener(CollisionEntry& entry, PhysicsCollisionObject::CollisionListener* listener)
{
    // The list may hold the same listener several times, which is then told as often, while the
    // index names the entry once.
    entry.second.listeners.push_back(listener);
    _entriesOfListener[listener].insert(&entry);
}

PhysicsCollisionObject* PhysicsController::eventObject(const btCollisionObject* object) const
{
    // The pair under test is compared first because a vehicle or wheel reports its chassis's
    // Bullet object, whose user pointer names the chassis. Going by that pointer alone, a wheel
    // that was registered would not be recognised.
    if (_tested)
    {
        if (_tested->objectA->getBulletObject() == object)
            return _tested->objectA;
        if (_tested->objectB && _tested->objectB->getBulletObject() == object)
            return _tested->objectB;
    }
    PhysicsCollisionObject* found = findCollisionObject(object);
    PhysicsRigidBody* body = found ? found->asRigidBody() : nullptr;
    // Outside the tested pair, a chassis stands for its vehicle, so listeners are given the
    // vehicle rather than its body.
    return body && body->_vehicle ? body->_vehicle : found;
}

void PhysicsController::addContact(const btCollisionObject* bulletA, const btCollisionObject* bulletB,
                                   const Vector3& pointA, const Vector3& pointB)
{
    PhysicsCollisionObject* objectA = eventObject(bulletA);
    PhysicsCollisionObject* objectB = eventObject(bulletB);
    if (!objectA || !objectB || !takesPart(objectA) || !takesPart(objectB))
        return;
    const PhysicsCollisionObject::CollisionPair pair(objectA, objectB);
    bool created = false;
    CollisionStatusMap::iterator entry = entryFor(pair, &created);
    CollisionInfo& info = entry->second;

    // Listeners for "any object" join a concrete pair when its entry is made.
    if (created)
    {
        // Both (A, null) and (B, null) are looked up, so a listener for anything that touches
        // either object hears of this pair, including its parting later.
        for (PhysicsCollisionObject* object : {objectA, objectB})
        {
            CollisionStatusMap::iterator any = _collisionStatus.find(PhysicsCollisionObject::CollisionPair(object, nullptr));
            if (any == _collisionStatus.end() || (any->second.status & DESTROYED))
                continue;
            for (PhysicsCollisionObject::CollisionListener* listener : any->second.listeners)
            {
                if (listener)
                    addEntryListener(*entry, listener);
            }
        }
    }

    if (!(info.status & IN_CONTACT))
    {
        // The pair is told in the order it was registered in, each point on its own object.
        const bool swapped = entry->first.objectA != objectA;
        // If a pair was registered as (crate, floor) and Bullet reports (floor, crate), swapped is
        // true and the two points change places. A pair already in contact queues nothing, so a
        // lasting touch is told once.
        _contacts.push_back(Contact{entry, swapped ? pointB : pointA, swapped ? pointA : pointB});
    }
    // Taking UNCONFIRMED off is what keeps settleCollisions() from ending this contact.
    info.status = (info.status & ~(UNCONFIRMED | IN_CONTACT)) | IN_CONTACT;
}

void PhysicsController::registerCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                                  PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    // A null objectB makes the entry that stands for contact with any object. Registering the same
    // listener again adds it again.
    CollisionStatusMap::iterator entry = entryFor(PhysicsCollisionObject::CollisionPair(objectA, objectB), nullptr);
    addEntryListener(*entry, listener);
    // From now on testCollisions() tests this entry itself, also when addContact() had made it
    // earlier.
    entry->second.status |= LISTENED;
}

void PhysicsController::unregisterCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                                    PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    (void)listener;
    CollisionStatusMap::iterator it = _collisionStatus.find(PhysicsCollisionObject::CollisionPair(objectA, objectB));
    // Marked, not erased: retireCollisions() removes the entry later and first reports
    // NOT_COLLIDING if the pair was still touching.
    if (it != _collisionStatus.end())
        it->second.status |= PENDING_REMOVAL;
}

void PhysicsController::purgeCollisionObject(PhysicsCollisionObject* object)
{
    // Emptied instead of erased, because notifyHeldEvents() may be going through this vector by
    // index. An event without listeners counts as told and is dropped there.
    for (HeldEvent& event : _heldEvents)
    {
        if (event.entry.objectA == object || event.entry.objectB == object || event.pair.objectA == object ||
            event.pair.objectB == object)
            event.listeners.clear();
    }
    ObjectEntries::iterator found = _entriesOfObject.find(object);
    if (found == _entriesOfObject.end())
        return;
    // Erasing an entry changes the set.
    const std::vector<CollisionEntry*> entries(found->second.begin(), found->second.end());
    for (CollisionEntry* entry : entries)
    {
        // With no walk under way nothing holds an iterator into the table, so the entry can go at
        // once.
        if (!_walking)
        {
            eraseEntry(_collisionStatus.find(entry->first));
            continue;
        }
        entry->second.status |= DESTROYED;
        for (PhysicsCollisionObject::CollisionListener*& listener : entry->second.listeners)
        {
            // Has to happen before the slot is nulled: eraseEntry() passes over null slots, and
            // the index would keep the address of an erased entry.
            if (listener)
                unindex(_entriesOfListener, listener, entry);
            listener = nullptr;
        }
        _purged = true;
    }
}

void PhysicsController::purgeCollisionListener(PhysicsCollisionObject::CollisionListener* listener)
{
    // Nulled in place so that positions stay the same for tellHeld(), which may be calling this
    // listener right now.
    for (HeldEvent& event : _heldEvents)
        std::replace(event.listeners.begin(), event.listeners.end(), listener,
                     static_cast<PhysicsCollisionObject::CollisionListener*>(nullptr));
    ListenerEntries::iterator found = _entriesOfListener.find(listener);
    if (found == _entriesOfListener.end())
        return;
    for (CollisionEntry* entry : found->second)
    {
        std::vector<PhysicsCollisionObject::CollisionListener*>& listeners = entry->second.listeners;
        // The same reason applies to the entries: notify() counts through this list, so during a
        // walk the slot is nulled and _purged asks for the tidying afterwards.
        if (_walking)
        {
            std::replace(listeners.begin(), listeners.end(), listener,
                         static_cast<PhysicsCollisionObject::CollisionListener*>(nullptr));
            _purged = true;
        }
        else
        {
            listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
        }
    }
    // The loop above reads this set, so it is dropped as a whole afterwards and not entry by
    // entry.
    _entriesOfListener.erase(found);
}

PhysicsCollisionObject* PhysicsController::findCollisionObject(const btCollisionObject* object) const
{
    return object ? static_cast<PhysicsCollisionObject*>(object->getUserPointer()) : nullptr;
}

// Rigid bodies, characters and ghost objects stand in the world for
// themselves. A vehicle enters through its chassis and a wheel never does:
// the Bullet object both report is the chassis, which must keep naming the
// chassis.
static bool heldInWorld(PhysicsCollisionObject::Type type)
{
    return type == PhysicsCollisionObject::RIGID_BODY || type == PhysicsCollisionObject::CHARACTER ||
           type == PhysicsCollisionObject::GHOST_OBJECT;
}

void PhysicsController::addCollisionObject(PhysicsCollisionObject* object)
{
    const PhysicsCollisionObject::Type type = object->getType();
    if (!heldInWorld(type))
    {
        GP_ERROR("Unsupported collision object type (%d).", type);
        return;
    }
    btCollisionObject* bulletObject = object->getBulletObject();
    if (!_world || !bulletObject)
        return;
    // Set before the object enters the world, because the ray, sweep and contact callbacks find
    // the engine object through this pointer.
    bulletObject->setUserPointer(object);
    // Bullet's filters are 16-bit.
    const int group = static_cast<short>(object->_group);
    // A mask of 0xFFFF becomes -1 as a short, and stays -1 as an int, so all of its bits remain
    // set.
    const int mask = static_cast<short>(object->_mask);
    if (type != PhysicsCollisionObject::RIGID_BODY)
    {
        _world->addCollisionObject(bulletObject, group, mask);
        return;
    }
    PhysicsRigidBody* body = static_cast<PhysicsRigidBody*>(object);
    _world->addRigidBody(body->_body, group, mask);
    for (PhysicsConstraint* constraint : body->constraints())
    {
        // Comes after addRigidBody(), which gives the body the broadphase handle that
        // bothInWorld() looks for. When two joined bodies come back, the first finds its partner
        // absent and the second puts the constraint in; worldHolds() prevents a second entry.
        if (bothInWorld(constraint) && !worldHolds(constraint))
            putInWorld(constraint);
    }
    if (btRaycastVehicle* vehicle = body->_vehicle ? body->_vehicle->_vehicle : nullptr)
        _world->addAction(vehicle);
}

void PhysicsController::removeCollisionObject(PhysicsCollisionObject* object, bool removeListeners)
{
    const PhysicsCollisionObject::Type type = object->getType();
    // The error does not end the method: the listener part at the end still runs for such an
    // object.
    if (!heldInWorld(type))
    {
        GP_ERROR("Unsupported collision object type (%d).", type);
    }
    // One that outlived an earlier world is in none.
    else if (_world && inWorld(object))
    {
        if (type == PhysicsCollisionObject::RIGID_BODY)
        {
            // Bullet would still solve the body's constraints, and its vehicle
            // would keep pushing it, out of the world.
            PhysicsRigidBody* body = static_cast<PhysicsRigidBody*>(object);
            // The list is not changed here: removeConstraint() takes the constraint out of the
            // world but leaves it with its bodies, so addCollisionObject() can bring it back.
            for (PhysicsConstraint* constraint : body->constraints())
                removeConstraint(constraint);
            if (btRaycastVehicle* vehicle = body->_vehicle ? body->_vehicle->_vehicle : nullptr)
                _world->removeAction(vehicle);
            _world->removeRigidBody(body->_body);
        }
        else
        {
            _world->removeCollisionObject(object->getBulletObject());
        }
    }

    if (!removeListeners)
        return;
    ObjectEntries::iterator found = _entriesOfObject.find(object);
    if (found == _entriesOfObject.end())
        return;
    // The entries stay until retireCollisions(), which tells listeners of pairs still touching
    // that they have parted. The object must exist until then; purgeCollisionObject() handles one
    // that is going away.
    for (CollisionEntry* entry : found->second)
        entry->second.status |= PENDING_REMOVAL;
}

}
