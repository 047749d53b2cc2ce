#include "physics/PhysicsGhostObject.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "physics/PhysicsController.h"
#include "physics/bullet.h"
#include "scene/Node.h"

#include <cstring>

namespace gameplay
{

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
    if (!_collisionShape)
        return;

    _ghostObject = bullet_new<btPairCachingGhostObject>();
    _ghostObject->setCollisionShape(_collisionShape->_shape);
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

    _motionState = new PhysicsMotionState(node, this, &centerOfMassOffset);
    _motionState->getWorldTransform(_ghostObject->getWorldTransform());

    controller->addCollisionObject(this);
    node->addListener(this);
}

PhysicsGhostObject::~PhysicsGhostObject()
{
    if (!_ghostObject)
        return;
    _node->removeListener(this);
    if (PhysicsController* controller = getController())
        controller->removeCollisionObject(this, true);
    delete _ghostObject;
}

PhysicsGhostObject* PhysicsGhostObject::create(Node* node, Properties* properties)
{
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
    {
        GP_ERROR("Failed to load ghost object from properties object: must be non-null object and have namespace "
                 "equal to 'collisionObject'.");
        return nullptr;
    }
    const char* type = properties->getString("type");
    if (!type)
    {
        GP_ERROR("Failed to load ghost object from properties object; required attribute 'type' is missing.");
        return nullptr;
    }
    if (std::strcmp(type, "GHOST_OBJECT") != 0)
    {
        GP_ERROR("Failed to load ghost object from properties object; attribute 'type' must be equal to "
                 "'GHOST_OBJECT'.");
        return nullptr;
    }
    const PhysicsCollisionShape::Definition shape = PhysicsCollisionShape::Definition::create(node, properties);
    if (shape.isEmpty())
    {
        GP_ERROR("Failed to create collision shape during ghost object creation.");
        return nullptr;
    }
    PhysicsGhostObject* ghost = new PhysicsGhostObject(node, shape, 1, -1);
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
    if (!_ghostObject)
        return;
    _motionState->syncFromNode();
    _motionState->getWorldTransform(_ghostObject->getWorldTransform());
}

}
