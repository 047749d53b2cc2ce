#ifndef GAMEPLAY_PHYSICSCOLLISIONOBJECT_H_
#define GAMEPLAY_PHYSICSCOLLISIONOBJECT_H_

#include "math/Vector3.h"
#include "physics/PhysicsCollisionShape.h"

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <string>
#include <vector>

class btCollisionObject;

namespace gameplay
{

class Node;
class PhysicsCharacter;
class PhysicsController;
class PhysicsGhostObject;
class PhysicsRigidBody;
class PhysicsVehicle;
class PhysicsVehicleWheel;

/**
 * What a node carries to take part in physics: the Bullet object of a
 * subclass, its collision shape, and a motion state that keeps the node and
 * the simulation in step.
 *
 * The node owns its collision object (Node::setCollisionObject makes it).
 * A new object is in the physics world; setEnabled takes it out and puts it
 * back. Listeners hear when the object starts and stops touching others
 * (once per physics update); collidesWith answers at once.
 */
class PhysicsCollisionObject
{
    friend class PhysicsConstraint;
    friend class PhysicsController;

public:
    enum Type
    {
        RIGID_BODY = 0,
        CHARACTER = 1,
        GHOST_OBJECT = 2,
        VEHICLE = 3,
        VEHICLE_WHEEL = 4,
        NONE = 5
    };

    /**
     * Two objects in contact, objectA first; a null objectB stands for any
     * object. A pair and its swapped twin are one key.
     */
    class CollisionPair
    {
    public:
        CollisionPair(PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB);

        /** Orders the pairs by their lower, then their higher object, whatever their order in the pair. */
        bool operator<(const CollisionPair& pair) const;

        PhysicsCollisionObject* objectA;
        PhysicsCollisionObject* objectB;
    };

    /** Told when two objects start and stop touching. */
    class CollisionListener
    {
    public:
        enum EventType
        {
            COLLIDING = 0,
            NOT_COLLIDING = 1
        };

        /** Leaves the game's physics controller: it is never told anything again. */
        virtual ~CollisionListener();

        /** The points are in world space, on objectA and on objectB; zero for NOT_COLLIDING. */
        virtual void collisionEvent(EventType type, const CollisionPair& collisionPair, const Vector3& contactPointA,
                                    const Vector3& contactPointB) = 0;
    };

    /** Takes the object out of the world; its listeners are told nothing more about it. */
    virtual ~PhysicsCollisionObject();

    virtual Type getType() const = 0;

    /** The Bullet object that stands for this one in the world. */
    virtual btCollisionObject* getBulletObject() const = 0;

    /** SHAPE_NONE for an object without a shape of its own. */
    PhysicsCollisionShape::Type getShapeType() const;

    PhysicsCollisionShape* getCollisionShape() const;

    Node* getNode() const;

    /** True for ghost objects, and for rigid bodies with the kinematic flag. */
    bool isKinematic() const;

    /** False for ghost objects; true for rigid bodies with the static flag (mass 0) that are not kinematic. */
    bool isStatic() const;

    /** Neither static nor kinematic by their Bullet flags (a ghost carries Bullet's static flag). */
    bool isDynamic() const;

    bool isEnabled() const;

    /**
     * Puts the object back into the world (resynchronised with its node) or
     * takes it out; its listener registrations stay either way, but a
     * disabled object raises no collision events. A rigid body takes its
     * constraints out with it; they return once both their bodies are back.
     * The controller refuses vehicles and wheels with an error (a vehicle
     * has its own setEnabled), though their flag changes.
     */
    void setEnabled(bool enable);

    /** This object as a rigid body; null when it is not one. */
    PhysicsRigidBody* asRigidBody();

    /** This object as a character; null when it is not one. */
    PhysicsCharacter* asCharacter();

    /** This object as a ghost object; null when it is not one (a character is not). */
    PhysicsGhostObject* asGhostObject();

    /** This object as a vehicle; null when it is not one. */
    PhysicsVehicle* asVehicle();

    /** This object as a vehicle wheel; null when it is not one. */
    PhysicsVehicleWheel* asVehicleWheel();

    /**
     * Whether the two objects touch or overlap now, from their current Bullet
     * transforms: no simulation step is needed, and neither the enabled flag
     * nor the collision filters count. Contacts further apart than a
     * millimetre do not count. False without a physics world.
     */
    bool collidesWith(PhysicsCollisionObject* object);

    /**
     * Registers a listener for this object and object (any object when
     * null); the caller keeps the listener.
     */
    void addCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object = nullptr);

    /**
     * Registers a script function ("file#function" loads the file) for this
     * object and object (any object when null). Adding it twice calls it twice.
     */
    void addCollisionListener(const char* function, PhysicsCollisionObject* object = nullptr);

    /** Retires the registration of the pair, with every listener on it, at the next physics update. */
    void removeCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object = nullptr);

    /**
     * Removes the first script listener added with exactly that text and
     * retires the pair's registration; nothing when there is none.
     */
    void removeCollisionListener(const char* function, PhysicsCollisionObject* object = nullptr);

protected:
    /** Calls a script function for each collision event. */
    class ScriptListener : public CollisionListener
    {
    public:
        explicit ScriptListener(const char* url);

        void collisionEvent(EventType type, const CollisionPair& collisionPair, const Vector3& contactPointA,
                            const Vector3& contactPointB) override;

        /** As given to addCollisionListener. */
        std::string url;
        /** The function the url names. */
        std::string function;
    };

    /**
     * Keeps a node and its Bullet object in step. Bullet reads the node's
     * world transform through it (every time for kinematic objects) and
     * writes simulated transforms back to the node. The centre-of-mass offset
     * moves the Bullet object away from the node origin, in the node's frame.
     *
     * It is the one door through which a node's place reaches Bullet: a
     * place or turn that is not finite would put NaN into the broadphase and
     * break every object's contacts and rays, so it is refused and the
     * cached transform keeps the last finite one.
     */
    class PhysicsMotionState : public btMotionState
    {
    public:
        BT_DECLARE_ALIGNED_ALLOCATOR();

        /** A null offset means none; the owner reads the node with syncFromNode before it makes its object. */
        PhysicsMotionState(Node* node, PhysicsCollisionObject* owner, const Vector3* centerOfMassOffset);

        /**
         * Recomputes the cached world transform from the node; false, keeping
         * the cached one, when the node's is not finite. The error naming the
         * owner is logged once until the node is finite again.
         */
        bool syncFromNode() const;

        /** Replaces the offset; the cached transform is kept until the next sync. */
        void setCenterOfMassOffset(const Vector3& offset);

        /** Where the body's centre of mass lies from the node origin, in the node's frame. */
        Vector3 getCenterOfMassOffset() const;

        void getWorldTransform(btTransform& transform) const override;

        void setWorldTransform(const btTransform& transform) override;

        /** Takes Bullet's transform as setWorldTransform does, without moving the node: the caller moves it. */
        void track(const btTransform& transform);

    private:
        Node* _node;
        PhysicsCollisionObject* _owner;
        btTransform _centerOfMassOffset;
        mutable btTransform _worldTransform;
        // A finite transform was taken once; the last refusal was reported.
        mutable bool _placed;
        mutable bool _refused;
    };

    PhysicsCollisionObject(Node* node, int group, int mask);

    /** The game's physics controller; null when there is no game or it has none. */
    static PhysicsController* getController();

    /** How a kind of collision object names itself in the errors of its create. */
    struct DefinitionNames
    {
        /** In the wrong-namespace error ("rigid body"). */
        const char* object;
        /** In the errors about "type" ("physics rigid body"). */
        const char* typeObject;
        /** In "Failed to create collision shape during <creation> creation." */
        const char* creation;
    };

    /**
     * The shape definition of a "collisionObject" namespace whose "type" is
     * type, read for a create: empty, with the error logged under "create",
     * without a node, or when the namespace, its type or its shape is wrong.
     */
    static PhysicsCollisionShape::Definition readDefinition(Node* node, Properties* properties, const char* type,
                                                            const DefinitionNames& names);

    Node* _node;
    PhysicsCollisionShape* _collisionShape;
    bool _enabled;
    std::vector<ScriptListener*>* _scriptListeners;
    PhysicsMotionState* _motionState;
    int _group;
    int _mask;

private:
    PhysicsCollisionObject(const PhysicsCollisionObject&) = delete;
    PhysicsCollisionObject& operator=(const PhysicsCollisionObject&) = delete;
};

}

#endif
