#ifndef GAMEPLAY_PHYSICSGHOSTOBJECT_H_
#define GAMEPLAY_PHYSICSGHOSTOBJECT_H_

#include "physics/PhysicsCollisionObject.h"
#include "scene/Transform.h"

class btPairCachingGhostObject;

namespace gameplay
{

class Properties;

/**
 * A collision volume without a physical response: it follows its node at
 * once, pushes nothing and is never pushed, and reports the objects it
 * touches through listeners and collidesWith.
 */
class PhysicsGhostObject : public PhysicsCollisionObject, public Transform::Listener
{
    friend class Node;

public:
    ~PhysicsGhostObject() override;

    /**
     * A ghost from a "collisionObject" namespace whose "type" is
     * "GHOST_OBJECT", in group 1 with mask -1; the caller owns it. Null after
     * an error, also without a node.
     */
    static PhysicsGhostObject* create(Node* node, Properties* properties);

    Type getType() const override;

    btCollisionObject* getBulletObject() const override;

    /**
     * Moves the Bullet ghost, and its box in the broadphase, to where the node
     * now is; a place that is not finite is refused (see PhysicsMotionState).
     */
    void transformChanged(Transform* transform, long cookie) override;

protected:
    // The ghost is in the world unless its shape could not be made, or its
    // node's place is not finite: then it has no Bullet object and the node
    // drops it.
    PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group = 1, int mask = -1);

    /** Takes the Bullet ghost out of the world and deletes it; the node then drops this object. */
    void destroyGhost();

    btPairCachingGhostObject* _ghostObject;
};

}

#endif
