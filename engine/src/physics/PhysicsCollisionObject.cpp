// What collision objects share: the motion state keeping node and simulation in step, reading a
// definition, enabling, collision listeners and collidesWith.
#include "physics/PhysicsCollisionObject.h"

#include "app/Game.h"
#include "core/Properties.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace gameplay
{

/** The contact test behind collidesWith: one instance, reused for every test. */
class CollidesWithCallback : public btCollisionWorld::ContactResultCallback
{
public:
    // Bullet calls this for contact points it finds between the pair. The flag only ever goes from
    // false to true here, so one touching point decides the answer whatever order the points come
    // in, and the caller has to clear it before the next test.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (isTouching(point))
            result = true;
        return 0;
    }

    bool result = false;
};

PhysicsCollisionObject::CollisionPair::CollisionPair(PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
    : objectA(objectA), objectB(objectB)
{
}

// Orders pairs without regard to which object comes first. With objects at addresses 8 and 16, the
// pairs (16, 8) and (8, 16) both reduce to low 8 and high 16, so neither is less than the other
// and an ordered container sees one key.
bool PhysicsCollisionObject::CollisionPair::operator<(const CollisionPair& pair) const
{
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise; an ordered container needs that.
    const std::less<PhysicsCollisionObject*> less;
    PhysicsCollisionObject* low = less(objectB, objectA) ? objectB : objectA;
    // When both pointers are the same, low is objectA and high is objectB, so the pair still
    // reduces to two equal values.
    PhysicsCollisionObject* high = low == objectA ? objectB : objectA;
    PhysicsCollisionObject* otherLow = less(pair.objectB, pair.objectA) ? pair.objectB : pair.objectA;
    PhysicsCollisionObject* otherHigh = otherLow == pair.objectA ? pair.objectB : pair.objectA;
    if (low != otherLow)
        return less(low, otherLow);
    return less(high, otherHigh);
}

// The controller may hold it for any pair, and may be telling it right now.
PhysicsCollisionObject::CollisionListener::~CollisionListener()
{
    if (PhysicsController* controller = getController())
        controller->purgeCollisionListener(this);
}

// Keeps two strings: url is the text the listener was added with, which removal compares against,
// and function is the name that gets called.
PhysicsCollisionObject::ScriptListener::ScriptListener(const char* url, const std::string& function)
    : url(url), function(function)
{
}

void PhysicsCollisionObject::ScriptListener::collisionEvent(EventType type, const CollisionPair& collisionPair,
                                                            const Vector3& contactPointA,
                                                            const Vector3& contactPointB)
{
    Game* game = Game::getInstance();
    ScriptController* scripts = game ? game->getScriptController() : nullptr;
    if (!scripts)
        return;
    // Stays in scope until the function returns, so the script call runs entirely within this
    // event.
    const ScriptController::Event event(scripts, "collisionEvent");
    // A copy: the function may drop this object, and this listener with it, before its failure is logged.
    const std::string name = function;
    // The signature string must match the arguments that follow in number and order. The pair and
    // both points go as addresses of the caller's own objects, so a script that wants them after
    // the call has to copy them.
    scripts->executeFunction(name.c_str(),
                             "[PhysicsCollisionObject::CollisionListener::EventType]"
                             "<PhysicsCollisionObject::CollisionPair><Vector3><Vector3>",
                             static_cast<int>(type), const_cast<void*>(static_cast<const void*>(&collisionPair)),
                             const_cast<void*>(static_cast<const void*>(&contactPointA)),
                             const_cast<void*>(static_cast<const void*>(&contactPointB)));
}

// Starts at the identity transform and does not read the node; the stored place means something
// only after syncFromNode has succeeded or track has run.
PhysicsCollisionObject::PhysicsMotionState::PhysicsMotionState(Node* node, PhysicsCollisionObject* owner,
                                                               const Vector3* centerOfMassOffset)
    : _node(node), _owner(owner), _placed(false), _refused(false)
{
    _centerOfMassOffset.setIdentity();
    if (centerOfMassOffset)
        _centerOfMassOffset.setOrigin(toBullet(*centerOfMassOffset));
    _worldTransform.setIdentity();
}

// How an object's kind opens its errors.
static const char* kindName(PhysicsCollisionObject::Type type)
{
    switch (type)
    {
    case PhysicsCollisionObject::RIGID_BODY:
        return "Rigid body";
    case PhysicsCollisionObject::CHARACTER:
        return "Character";
    case PhysicsCollisionObject::GHOST_OBJECT:
        return "Ghost object";
    case PhysicsCollisionObject::VEHICLE:
        return "Vehicle";
    case PhysicsCollisionObject::VEHICLE_WHEEL:
        return "Wheel";
    default:
        return "Collision object";
    }
}

// Reads the node's id without a null test, so the node must exist.
std::string readName(const char* what, const Node* node)
{
    return std::string(what) + " '" + node->getId() + "'";
}

std::string objectName(const PhysicsCollisionObject* object)
{
    return std::string(kindName(object->getType())) + " '" + object->getNode()->getId() + "'";
}

// Copies the node's world rotation and translation into the stored transform. On a value that is
// not finite it returns false and leaves the stored transform as it was, so Bullet never receives
// the bad one from here.
bool PhysicsCollisionObject::PhysicsMotionState::syncFromNode() const
{
    const Matrix& world = _node->getWorldMatrix();
    Quaternion rotation = Quaternion::identity();
    world.getRotation(&rotation);
    Vector3 translation;
    world.getTranslation(&translation);

    const btQuaternion q = toBullet(rotation);
    btVector3 origin = toBullet(translation);
    // The simulated body starts where the offset shape sits.
    const btVector3& k = _centerOfMassOffset.getOrigin();
    // With offset k and rotation q the origin becomes t + k - q*k. getWorldTransform then
    // subtracts k, which puts the body at t - q*k, and track adds q*k again to arrive back at t.
    // For k = (0, 1, 0) and a quarter turn about Z, q*k is (-1, 0, 0): stored t + (1, 1, 0), body
    // at t + (1, 0, 0), node at t again. Without rotation the two terms cancel.
    if (!k.isZero())
        origin += k - quatRotate(q, k);
    if (!isSetting(toVector3(origin), VectorRule::FINITE) || !isSetting(rotation))
    {
        // Logs only the first of a run of failures, since a kinematic object comes through here
        // again and again; the next success clears the flag, so a later run is reported anew.
        if (!_refused)
            GP_ERROR("%s: the world transform of its node (at (%g, %g, %g), turned (%g, %g, %g, %g)) is not "
                     "finite; %s.",
                     objectName(_owner).c_str(), shown(translation.x), shown(translation.y), shown(translation.z),
                     shown(rotation.x), shown(rotation.y), shown(rotation.z), shown(rotation.w),
                     _placed ? "it stays at its last finite place until the node has one again"
                             : "no collision object is made");
        _refused = true;
        return false;
    }
    _refused = false;
    // Set by the first success and not cleared afterwards; it selects which ending the error
    // message gets.
    _placed = true;
    _worldTransform.setRotation(q);
    _worldTransform.setOrigin(origin);
    return true;
}

// Changes the offset only. The stored transform keeps the value worked out with the old one until
// the next sync or track.
void PhysicsCollisionObject::PhysicsMotionState::setCenterOfMassOffset(const Vector3& offset)
{
    _centerOfMassOffset.setOrigin(toBullet(offset));
}

Vector3 PhysicsCollisionObject::PhysicsMotionState::getCenterOfMassOffset() const
{
    return toVector3(_centerOfMassOffset.getOrigin());
}

void PhysicsCollisionObject::PhysicsMotionState::getWorldTransform(btTransform& transform) const
{
    // Kinematic objects follow their node.
    if (_owner->isKinematic())
        syncFromNode();
    // The offset is a pure translation, so its inverse on the left subtracts it along the world
    // axes. If the sync was refused, this hands out the last stored place.
    transform = _centerOfMassOffset.inverse() * _worldTransform;
}

// Records where the simulation has the body without touching the node, so no node listener runs.
// The offset is applied on the right, and so turns with the body.
void PhysicsCollisionObject::PhysicsMotionState::track(const btTransform& transform)
{
    _worldTransform = transform * _centerOfMassOffset;
}

// Bullet calls this with the new place of a body it has moved; the place is recorded first and
// then written to the node.
void PhysicsCollisionObject::PhysicsMotionState::setWorldTransform(const btTransform& transform)
{
    track(transform);
    // Both values are copied to locals before the node is touched, because the first node call may
    // already destroy this object.
    const btQuaternion rotation = _worldTransform.getRotation();
    const btVector3 origin = _worldTransform.getOrigin();
    // The node's listeners may drop this object, or let the node go, as it turns: the node is held and
    // nothing of this state is read after the first of them.
    Node* node = _node;
    node->addRef();
    node->setRotation(rotation.x(), rotation.y(), rotation.z(), rotation.w());
    node->setTranslation(origin.x(), origin.y(), origin.z());
    node->release();
}

// An object begins enabled, with no shape and no motion state; the methods here that use either
// one test for null.
PhysicsCollisionObject::PhysicsCollisionObject(Node* node, int group, int mask)
    : _node(node), _collisionShape(nullptr), _enabled(true), _scriptListeners(nullptr), _motionState(nullptr),
      _group(group), _mask(mask)
{
}

// The subclass has taken its Bullet object out of the world by now. Every
// entry naming this object goes at once, so no listener hears of it again.
PhysicsCollisionObject::~PhysicsCollisionObject()
{
    // Its node frees it when it takes another or goes: what a script keeps of it is empty from now on.
    const ScriptLifeline::Dying dying(this);
    PhysicsController* controller = getController();
    // Runs before the script listeners are deleted and the shape is let go, so the controller
    // holds no entry for this object while its parts are taken down.
    if (controller)
        controller->purgeCollisionObject(this);

    delete _motionState;

    if (_scriptListeners)
    {
        // Only listeners made from a script function are owned and deleted here; one passed in as
        // a pointer stays with its caller. Each deletion also purges the listener from the
        // controller through its destructor.
        for (ScriptListener* listener : *_scriptListeners)
            delete listener;
        delete _scriptListeners;
    }

    // With a controller the shape goes back through it; without one the object drops its own
    // reference directly.
    if (controller)
        controller->releaseShape(_collisionShape);
    else if (_collisionShape)
        _collisionShape->release();
}

// Null when there is no game, or when the game has no physics controller; callers have to test for
// it, above all during shutdown.
PhysicsController* PhysicsCollisionObject::getController()
{
    Game* game = Game::getInstance();
    return game ? game->getPhysicsController() : nullptr;
}

// Checks the node, then the namespace, then the type, and only then builds the shape. A failure
// logs an error and gives an empty definition, so callers test isEmpty rather than a separate
// status.
PhysicsCollisionShape::Definition PhysicsCollisionObject::readDefinition(Node* node, Properties* properties,
                                                                         const char* type,
                                                                         const DefinitionNames& names)
{
    // The object takes its place from its node, and its errors name it by the node.
    if (!node)
    {
        GP_ERROR_AS("create", "A %s needs a node.", names.object);
        return PhysicsCollisionShape::Definition();
    }
    // The null test comes first so that getNamespace is not called on missing properties.
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
    {
        GP_ERROR_AS("create",
                    "Failed to load %s from properties object: must be non-null object and have namespace equal to "
                    "'collisionObject'.",
                    names.object);
        return PhysicsCollisionShape::Definition();
    }
    const char* given = properties->getString("type");
    if (!given)
    {
        GP_ERROR_AS("create", "Failed to load %s from properties object; required attribute 'type' is missing.",
                    names.typeObject);
        return PhysicsCollisionShape::Definition();
    }
    // A null expected type matches nothing and is refused like a mismatch; the message then quotes
    // an empty name.
    if (!type || std::strcmp(given, type) != 0)
    {
        GP_ERROR_AS("create", "Failed to load %s from properties object; attribute 'type' must be equal to '%s'.",
                    names.typeObject, type ? type : "");
        return PhysicsCollisionShape::Definition();
    }
    PhysicsCollisionShape::Definition shape = PhysicsCollisionShape::Definition::create(node, properties);
    if (shape.isEmpty())
        GP_ERROR_AS("create", "Failed to create collision shape during %s creation.", names.creation);
    return shape;
}

PhysicsCollisionShape::Type PhysicsCollisionObject::getShapeType() const
{
    return _collisionShape ? _collisionShape->getType() : PhysicsCollisionShape::SHAPE_NONE;
}

PhysicsCollisionShape* PhysicsCollisionObject::getCollisionShape() const
{
    return _collisionShape;
}

Node* PhysicsCollisionObject::getNode() const
{
    return _node;
}

// Characters and ghost objects are kinematic by type alone, whatever their Bullet flags say. For
// the rest the flag decides, and an object without a Bullet object counts as not kinematic.
bool PhysicsCollisionObject::isKinematic() const
{
    const Type type = getType();
    if (type == CHARACTER || type == GHOST_OBJECT)
        return true;
    const btCollisionObject* object = getBulletObject();
    return object && object->isKinematicObject();
}

bool PhysicsCollisionObject::isStatic() const
{
    const Type type = getType();
    if (type == CHARACTER || type == GHOST_OBJECT)
        return false;
    // A kinematic body of mass 0 carries both flags; it must still follow its node.
    const btCollisionObject* object = getBulletObject();
    // A kinematic body of mass 0 thus gives isStatic false, isKinematic true and isDynamic false.
    return object && object->isStaticObject() && !object->isKinematicObject();
}

bool PhysicsCollisionObject::isDynamic() const
{
    const btCollisionObject* object = getBulletObject();
    // Needs both flags clear; having no Bullet object also gives false.
    return object && !object->isStaticOrKinematicObject();
}

bool PhysicsCollisionObject::isEnabled() const
{
    return _enabled;
}

void PhysicsCollisionObject::setEnabled(bool enable)
{
    // Repeating the current state does nothing, so the object is neither added to nor removed from
    // the world twice.
    if (enable == _enabled)
        return;
    PhysicsController* controller = getController();
    if (enable)
    {
        if (controller)
            controller->addCollisionObject(this);
        // The node may have moved while the object was out of the world, so its place is read
        // again.
        if (_motionState)
            _motionState->syncFromNode();
    }
    else if (controller)
    {
        controller->removeCollisionObject(this, false);
    }
    // Changes last, so isEnabled still gives the old state while the controller adds or removes
    // the object. It changes even when there is no controller.
    _enabled = enable;
}

PhysicsRigidBody* PhysicsCollisionObject::asRigidBody()
{
    return getType() == RIGID_BODY ? static_cast<PhysicsRigidBody*>(this) : nullptr;
}

PhysicsCharacter* PhysicsCollisionObject::asCharacter()
{
    return getType() == CHARACTER ? static_cast<PhysicsCharacter*>(this) : nullptr;
}

// The type must match exactly: an object of type CHARACTER gives null here, although
// PhysicsCharacter derives from PhysicsGhostObject.
PhysicsGhostObject* PhysicsCollisionObject::asGhostObject()
{
    return getType() == GHOST_OBJECT ? static_cast<PhysicsGhostObject*>(this) : nullptr;
}

PhysicsVehicle* PhysicsCollisionObject::asVehicle()
{
    return getType() == VEHICLE ? static_cast<PhysicsVehicle*>(this) : nullptr;
}

PhysicsVehicleWheel* PhysicsCollisionObject::asVehicleWheel()
{
    return getType() == VEHICLE_WHEEL ? static_cast<PhysicsVehicleWheel*>(this) : nullptr;
}

// Asks Bullet for the contacts of this one pair at the moment of the call, rather than reading the
// results of the last step. A missing controller, world or Bullet object on either side gives
// false.
bool PhysicsCollisionObject::collidesWith(PhysicsCollisionObject* object)
{
    PhysicsController* controller = getController();
    if (!controller || !controller->_world || !object)
        return false;
    btCollisionObject* a = getBulletObject();
    btCollisionObject* b = object->getBulletObject();
    if (!a || !b)
        return false;

    static CollidesWithCallback callback;
    // The callback is static and keeps its last answer, so without this reset one touching pair
    // would make every later test true.
    callback.result = false;
    controller->_world->contactPairTest(a, b, callback);
    return callback.result;
}

// The controller receives only the pointer; nothing here takes ownership, so the caller keeps the
// listener alive and deletes it.
void PhysicsCollisionObject::addCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object)
{
    if (PhysicsController* controller = getController())
        controller->registerCollisionListener(listener, this, object);
}

void PhysicsCollisionObject::addCollisionListener(const char* function, PhysicsCollisionObject* object)
{
    if (!function)
        return;
    // Loading the url's file runs it, and it may drop this object or the other one: nothing of them is touched
    // until then, and nothing is added for one that went.
    Game* game = Game::getInstance();
    ScriptController* scripts = game ? game->getScriptController() : nullptr;
    // Without a script controller the given text itself serves as the function name.
    std::string name = function;
    if (scripts)
    {
        ScriptLifeline* life = ScriptLifeline::hold(this);
        ScriptLifeline* other = object ? ScriptLifeline::hold(object) : nullptr;
        name = scripts->loadUrl(function);
        // Both answers are read before the lifelines are released, and the releases come before
        // the early return so that neither hold is left behind.
        const bool alive = life->alive() && (!other || other->alive());
        life->release();
        if (other)
            other->release();
        if (!alive)
            return;
    }
    if (!_scriptListeners)
        _scriptListeners = new std::vector<ScriptListener*>();
    // Gets the text as given as well as the loaded name, so a caller can later remove the listener
    // with the same string it passed here.
    ScriptListener* listener = new ScriptListener(function, name);
    _scriptListeners->push_back(listener);
    addCollisionListener(listener, object);
}

void PhysicsCollisionObject::removeCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object)
{
    if (PhysicsController* controller = getController())
        controller->unregisterCollisionListener(listener, this, object);
}

void PhysicsCollisionObject::removeCollisionListener(const char* function, PhysicsCollisionObject* object)
{
    if (!_scriptListeners || !function)
        return;
    for (std::vector<ScriptListener*>::iterator it = _scriptListeners->begin(); it != _scriptListeners->end(); ++it)
    {
        ScriptListener* listener = *it;
        // Compares the text, not the pointer, so any string with the same characters as the one
        // used for adding matches.
        if (listener->url != function)
            continue;
        removeCollisionListener(listener, object);
        // The retiring entry may still tell its listeners: never this one,
        // which leaves the controller as it goes.
        delete listener;
        // The vector holds plain pointers, so erasing the slot does not touch the deleted
        // listener. It does invalidate the iterator, which is why the loop ends here.
        _scriptListeners->erase(it);
        return;
    }
}

}
