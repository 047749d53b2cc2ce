#ifndef GAMEPLAY_PHYSICSCONTROLLER_H_
#define GAMEPLAY_PHYSICSCONTROLLER_H_

#include "core/ScriptTarget.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "scene/Bundle.h"

#include <map>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace gameplay
{

class HeightField;
class Mesh;
class Node;

/**
 * Owns the game's one Bullet dynamics world and what its collision objects
 * share: gravity, the shape cache, and the table of collision pairs that
 * turns contact tests into COLLIDING and NOT_COLLIDING events.
 *
 * The game creates it at start-up, updates it every running frame and
 * finalizes it at shutdown. The world advances in fixed steps of 1/60 s,
 * at most ten a frame. Collision objects may outlive the world: without it
 * they simply stay out of any world.
 *
 * Script event: "statusEvent" with the new Listener::EventType, fired when
 * every object has fallen asleep or something has woken up.
 */
class PhysicsController : public ScriptTarget
{
    friend class PhysicsCollisionObject;
    friend class PhysicsGhostObject;
    friend class PhysicsRigidBody;
    // Tests reach the shape builders through it.
    friend struct PhysicsControllerAccess;

public:
    /** Told when the world's status changes. */
    class Listener
    {
    public:
        enum EventType
        {
            ACTIVATED = 0,
            DEACTIVATED = 1
        };

        virtual void statusEvent(EventType type) = 0;

        /** Removes itself from the game's physics controller. */
        virtual ~Listener();
    };

    /** Gravity (0, -9.8, 0), no world yet. */
    PhysicsController();

    /** The game deletes its controller through this after finalize(). */
    ~PhysicsController() override;

    /** Creates the physics world; called once right after construction. */
    virtual void initialize();

    /** Destroys the physics world in the reverse order of its creation. */
    virtual void finalize();

    /** Does nothing: the simulation only moves through update(). */
    virtual void pause();

    /** Does nothing: see pause(). */
    virtual void resume();

    /**
     * Steps the simulation by elapsedTime milliseconds, reports a change of
     * the world's status to whoever listens, then runs the contact tests of
     * the registered pairs and tells their listeners. Nothing without a world.
     */
    virtual void update(float elapsedTime);

    const Vector3& getGravity() const;

    /** Stored, and given to the world when there is one. */
    void setGravity(const Vector3& gravity);

    /** A listener added twice is told twice. */
    void addStatusListener(Listener* listener);

    /** Removes the first occurrence. */
    void removeStatusListener(Listener* listener);

private:
    enum CollisionStatus
    {
        UNCONFIRMED = 0x01,
        IN_CONTACT = 0x02,
        LISTENED = 0x04,
        PENDING_REMOVAL = 0x08,
        // One of its objects was destroyed during an update: never reported again, erased at its end.
        DESTROYED = 0x10
    };

    struct CollisionInfo
    {
        // Listeners deleted during an update are null until its end.
        std::vector<PhysicsCollisionObject::CollisionListener*> listeners;
        int status = 0;
    };

    typedef std::map<PhysicsCollisionObject::CollisionPair, CollisionInfo> CollisionStatusMap;

    // A contact test's callback; contacts are gathered and told after the test returns.
    class CollisionCallback;

    PhysicsController(const PhysicsController&) = delete;
    PhysicsController& operator=(const PhysicsController&) = delete;

    void destroyWorld();

    /** Puts the object's Bullet object into the world, with its group and mask. */
    void addCollisionObject(PhysicsCollisionObject* object);

    /** Takes it out of the world; with removeListeners its registrations retire at the next update. */
    void removeCollisionObject(PhysicsCollisionObject* object, bool removeListeners);

    void registerCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                   PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB);

    /** Retires the pair's whole entry at the next update; the listener is not consulted. */
    void unregisterCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                     PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB);

    /** Forgets every entry naming a destroyed object, at once or at the end of the running update. */
    void purgeCollisionObject(PhysicsCollisionObject* object);

    /** Forgets a listener about to be deleted, wherever it is registered. */
    void purgeCollisionListener(PhysicsCollisionObject::CollisionListener* listener);

    /** The engine object registered for a Bullet object. */
    PhysicsCollisionObject* findCollisionObject(const btCollisionObject* object) const;

    /**
     * The shape for a collision object of node, with one reference for the
     * caller; writes the centre-of-mass offset the motion state must apply.
     * dynamic makes a mesh a convex hull. Null after an error.
     */
    PhysicsCollisionShape* createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                       Vector3* centerOfMassOffset, bool dynamic);

    /** Drops a shape from the cache when this is its last reference, then releases it; null is ignored. */
    void releaseShape(PhysicsCollisionShape* shape);

    PhysicsCollisionShape* createBox(const Vector3& extents, const Vector3& scale);
    PhysicsCollisionShape* createSphere(float radius, const Vector3& scale);
    PhysicsCollisionShape* createCapsule(float radius, float height, const Vector3& scale);
    PhysicsCollisionShape* createHeightfield(Node* node, HeightField* heightfield, Vector3* centerOfMassOffset);

    // The scaling of a height-field shape on node: its world scale, times
    // its terrain's own scale when it carries a terrain.
    static Vector3 heightfieldScale(const Node* node);
    PhysicsCollisionShape* createMesh(Mesh* mesh, const Vector3& scale, bool dynamic);

    // The shape of mesh data read from a bundle, which it takes; url names it in messages.
    PhysicsCollisionShape* createMesh(Bundle::MeshData* data, const char* url, const Vector3& scale, bool dynamic);

    // Status check and the three walks of the collision table.
    void updateStatus();
    void retireCollisions();
    void testCollisions();
    void settleCollisions();

    // Tells an entry's listeners, in order, as long as the entry stays reportable.
    void notify(CollisionInfo& info, PhysicsCollisionObject::CollisionListener::EventType type,
                const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA, const Vector3& pointB,
                bool stopWhenRetired);

    void eraseDestroyedCollisions();

    // The entry of a pair, made when missing; created tells whether it was.
    CollisionInfo& entryFor(const PhysicsCollisionObject::CollisionPair& pair, bool* created);

    // A COLLIDING event found by a contact test, told once the test has returned.
    struct Contact
    {
        CollisionStatusMap::iterator entry;
        Vector3 pointA;
        Vector3 pointB;
    };

    // Called by the contact-test callback for each contact point that counts.
    void addContact(PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB, const Vector3& pointA,
                    const Vector3& pointB);

    std::unique_ptr<btDefaultCollisionConfiguration> _collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _overlappingPairCache;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btGhostPairCallback> _ghostPairCallback;
    // The shape cache: every live shape, without references of its own.
    std::vector<PhysicsCollisionShape*> _shapes;
    Listener::EventType _status;
    std::unique_ptr<std::vector<Listener*>> _listeners;
    Vector3 _gravity;
    CollisionStatusMap _collisionStatus;
    std::unique_ptr<CollisionCallback> _collisionCallback;
    std::vector<Contact> _contacts;
    // Above 0 while update walks the collision table: entries are then marked, not erased.
    int _walking;
    // Entries were marked destroyed, or listeners nulled, during an update.
    bool _purged;
};

}

#endif
