// Ghost objects: volumes that follow their node at once and only report what they touch.
#include "physics/PhysicsGhostObject.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "physics/PhysicsController.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptLifeline.h"


namespace gameplay
{

// Keeps a Bullet ghost at its node's place and in the controller's world. Construction goes from
// shape to motion state to Bullet ghost, then enters the world and starts listening to the node; a
// failure on the way leaves _ghostObject null, which create takes as the sign to delete the
// object. After that, node moves arrive in transformChanged, and destroyGhost undoes the setup.
PhysicsGhostObject::PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group,
                                       int mask)
    : PhysicsCollisionObject(node, group, mask), _ghostObject(nullptr)
{
    PhysicsController* controller = getController();
    if (!controller)
    {
        GP_ERROR("Ghost objects need the game's physics controller.");
        return;
    }
    Vector3 centerOfMassOffset;
    _collisionShape = controller->createShape(node, shape, &centerOfMassOffset, false);
    // Ghosts are never static to Bullet.
    if (!_collisionShape || !PhysicsController::acceptMoving(__func__, node, _collisionShape))
        return;
    _motionState = new PhysicsMotionState(node, this, &centerOfMassOffset);
    if (!_motionState->syncFromNode())
        return;

    _ghostObject = bullet_new<btPairCachingGhostObject>();
    _ghostObject->setCollisionShape(_collisionShape->_shape);
    // Overlaps are still found, but the solver does not push on them.
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Placed before it enters the world, so that its first broadphase box is already in the right
    // spot.
    _motionState->getWorldTransform(_ghostObject->getWorldTransform());

    controller->addCollisionObject(this);
    node->addListener(this);
}

PhysicsGhostObject::~PhysicsGhostObject()
{
    // Dying before its own part goes, not only once the base's destructor runs.
    const ScriptLifeline::Dying dying(static_cast<PhysicsCollisionObject*>(this));
    destroyGhost();
}

void PhysicsGhostObject::destroyGhost()
{
    // Makes a second call harmless, and lets a ghost whose construction failed be destroyed.
    if (!_ghostObject)
        return;
    _node->removeListener(this);
    // The world keeps a pointer to the ghost, so it must leave before the delete below.
    if (PhysicsController* controller = getController())
        controller->removeCollisionObject(this, true);
    delete _ghostObject;
    _ghostObject = nullptr;
}

PhysicsGhostObject* PhysicsGhostObject::create(Node* node, Properties* properties)
{
    const PhysicsCollisionShape::Definition shape =
        readDefinition(node, properties, "GHOST_OBJECT", {"ghost object", "ghost object", "ghost object"});
    if (shape.isEmpty())
        return nullptr;
    PhysicsGhostObject* ghost = new PhysicsGhostObject(node, shape, 1, -1);
    // A constructor cannot return failure, so a missing Bullet object stands for it.
    if (!ghost->getBulletObject())
    {
        delete ghost;
        return nullptr;
    }
    return ghost;
}

PhysicsCollisionObject::Type PhysicsGhostObject::getType() const
{
    return GHOST_OBJECT;
}

btCollisionObject* PhysicsGhostObject::getBulletObject() const
{
    return _ghostObject;
}

void PhysicsGhostObject::transformChanged(Transform* transform, long cookie)
{
    (void)transform;
    (void)cookie;
    // The order matters: a ghost that exists has a motion state, which is used unchecked. If the
    // node's place is refused, the ghost stays where it was.
    if (!_ghostObject || !_motionState->syncFromNode())
        return;
    _motionState->getWorldTransform(_ghostObject->getWorldTransform());
    // Rays and sweeps find objects through their broadphase box, which a
    // step would only refresh later.
    PhysicsController* controller = getController();
    // Without a broadphase handle the ghost is not in the world and has no box to update.
    if (_ghostObject->getBroadphaseHandle() && controller && controller->_world)
        controller->_world->updateSingleAabb(_ghostObject);
}

}
