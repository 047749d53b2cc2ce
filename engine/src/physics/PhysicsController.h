#ifndef GAMEPLAY_PHYSICSCONTROLLER_H_
#define GAMEPLAY_PHYSICSCONTROLLER_H_

#include "core/ListenerWalk.h"
#include "core/ScriptTarget.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsShapeCache.h"
#include "scene/Bundle.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
class Matrix;
class Mesh;
class Node;
class PhysicsConstraint;
class PhysicsFixedConstraint;
class PhysicsGenericConstraint;
class PhysicsHingeConstraint;
class PhysicsSocketConstraint;
class PhysicsSpringConstraint;
class Ray;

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
    friend class PhysicsCharacter;
    friend class PhysicsCollisionObject;
    friend class PhysicsConstraint;
    friend class PhysicsGhostObject;
    friend class PhysicsRigidBody;
    friend class PhysicsVehicle;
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

        /** Removes itself, every time it was added, from the game's physics controller. */
        virtual ~Listener();
    };

    /** What a ray or sweep test hit. */
    struct HitResult
    {
        PhysicsCollisionObject* object = nullptr;
        /** In world space. */
        Vector3 point;
        /** How far along the ray or sweep: 0 at its start, 1 at its end. */
        float fraction = 0.0f;
        /** The surface normal at the hit, in world space. */
        Vector3 normal;
    };

    /** Lets a caller leave objects out of a ray or sweep test, or decline hits. */
    class HitFilter
    {
    public:
        virtual ~HitFilter();

        /** True leaves the object out of the test, as if it were not there. The default keeps every object. */
        virtual bool filter(PhysicsCollisionObject* object);

        /**
         * Asked for each hit found, nearer than the hits accepted so far;
         * false declines it and the test goes on as if it were not there.
         * The default accepts every hit.
         */
        virtual bool hit(const HitResult& result);
    };

    /** Draws the world's debug lines; made by initialize(). */
    class DebugDrawer;

    /** Gravity (0, -9.8, 0), no world yet. */
    PhysicsController();

    /** The game deletes its controller through this after finalize(). */
    ~PhysicsController() override;

    /**
     * Creates the physics world; called once right after construction.
     * Asked for after a finalize() that waits, it makes the new world when
     * that one has gone.
     */
    virtual void initialize();

    /**
     * Destroys the physics world in the reverse order of its creation. Asked
     * for during an update or a ray or sweep test (by a listener, a script or
     * a hit filter), it waits until the outermost of them returns.
     */
    virtual void finalize();

    /** Does nothing: the simulation only moves through update(). */
    virtual void pause();

    /** Does nothing: see pause(). */
    virtual void resume();

    /**
     * Steps the simulation by elapsedTime milliseconds, reports a change of
     * the world's status to whoever listens, then runs the contact tests of
     * the registered pairs and tells their listeners. Time beyond the
     * frame's ten steps is dropped. Nothing without a world; nothing but an
     * error for a frame whose time is no finite number from 0, and a
     * warning when a listener asks for it inside an update.
     */
    virtual void update(float elapsedTime);

    const Vector3& getGravity() const;

    /**
     * Stored, and given to the world when there is one. A gravity that is no
     * finite vector of length up to MAX_GRAVITY is refused with an error.
     */
    void setGravity(const Vector3& gravity);

    /** A listener added twice is told twice. */
    void addStatusListener(Listener* listener);

    /** Removes the first occurrence. */
    void removeStatusListener(Listener* listener);

    /**
     * The closest collision object along the ray within distance. On a hit,
     * result (when given) gets it; on a miss it is left as it was. Bullet
     * objects that are not collision objects are never hit.
     */
    bool rayTest(const Ray& ray, float distance, HitResult* result = nullptr, HitFilter* filter = nullptr);

    /**
     * The first collision object that object would hit if its node moved,
     * without turning, from where it is to endPosition; the object never
     * hits itself. Only boxes, spheres and capsules sweep: any other object,
     * or none, gives false. result as for rayTest. Nothing is moved.
     */
    bool sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result = nullptr,
                   HitFilter* filter = nullptr);

    /** Draws the world's shapes, bounds, contacts and constraints as lines over the current frame. */
    void drawDebug(const Matrix& viewProjection);

    // Constraint factories. The caller gets the constraint; its bodies record
    // it as well and delete it when they are destroyed. Body A is required,
    // and a body cannot be joined to itself, nor by a rotation offset that is
    // not finite or has no length, nor by a translation offset, or a frame
    // made from it (with a node's place, scale or bounds), that is not finite
    // or reaches past MAX_LENGTH on an axis: such calls log an error and give
    // null. A body whose shape takes
    // no constraints (a mesh or a height field) is reported, and the
    // constraint is made all the same.

    /** Locks the bodies' placement to each other, or body A's to the world. */
    PhysicsFixedConstraint* createFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);

    /** Frames at the midpoint of the bodies' centres of mass, or at body A's own. */
    PhysicsGenericConstraint* createGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);

    /** Frames from offsets from the body origins; the B offsets are ignored without b. */
    PhysicsGenericConstraint* createGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                      const Vector3& translationOffsetA,
                                                      PhysicsRigidBody* b = nullptr,
                                                      const Quaternion& rotationOffsetB = Quaternion::identity(),
                                                      const Vector3& translationOffsetB = Vector3::zero());

    PhysicsHingeConstraint* createHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                  const Vector3& translationOffsetA, PhysicsRigidBody* b = nullptr,
                                                  const Quaternion& rotationOffsetB = Quaternion::identity(),
                                                  const Vector3& translationOffsetB = Vector3::zero());

    /** The pivot halfway between the bodies' centres of mass, or at body A's. */
    PhysicsSocketConstraint* createSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);

    /** Pivots given from the body origins. */
    PhysicsSocketConstraint* createSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA,
                                                    PhysicsRigidBody* b = nullptr,
                                                    const Vector3& translationOffsetB = Vector3::zero());

    /** Both bodies are required. */
    PhysicsSpringConstraint* createSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    /** Both bodies are required. */
    PhysicsSpringConstraint* createSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                    const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                    const Quaternion& rotationOffsetB,
                                                    const Vector3& translationOffsetB);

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
        // When the entry was made, counted in entries: a walk of the table passes over those made after it began.
        uint64_t made = 0;
    };

    typedef std::map<PhysicsCollisionObject::CollisionPair, CollisionInfo> CollisionStatusMap;
    typedef CollisionStatusMap::value_type CollisionEntry;
    // The entries that name each object and that hold each listener, so that
    // an object or listener that goes finds its entries without a walk of the table.
    typedef std::unordered_map<const PhysicsCollisionObject*, std::unordered_set<CollisionEntry*>> ObjectEntries;
    typedef std::unordered_map<const PhysicsCollisionObject::CollisionListener*, std::unordered_set<CollisionEntry*>>
        ListenerEntries;

    // A contact test's callback; contacts are gathered and told after the test returns.
    class CollisionCallback;

    // The callbacks of rayTest and sweepTest.
    class RayTestCallback;
    class SweepTestCallback;

    // Marks an update or a query as walking the world, and ends the world a
    // finalize asked for meanwhile when the outermost one returns.
    class WorldWalk;

    // What a finalize or initialize asked for during a walk does when the walks are over.
    enum PendingWorld
    {
        KEEP,
        DESTROY,
        RENEW
    };

    PhysicsController(const PhysicsController&) = delete;
    PhysicsController& operator=(const PhysicsController&) = delete;

    void createWorld();
    void destroyWorld();

    // The factories' common steps: refuse a missing or repeated body, check
    // the bodies, make the constraint, record it with them and the world.
    template <class T, class Make>
    T* buildConstraint(const char* factory, PhysicsRigidBody* a, PhysicsRigidBody* b, bool needsB, Make make);

    /** Records the constraint with its bodies and puts it into the world; the bodies keep colliding. */
    void addConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint* constraint);

    /** Takes the constraint out of the world; nothing without a world. */
    void removeConstraint(PhysicsConstraint* constraint);

    // A constraint is in the world while both its bodies are.
    static bool bothInWorld(const PhysicsConstraint* constraint);
    bool worldHolds(const PhysicsConstraint* constraint) const;

    /** Puts the constraint into the world; worldHolds then knows without a search. */
    void putInWorld(PhysicsConstraint* constraint);

    /** False, after logging, when a body's shape takes no constraints (a mesh or a height field). */
    bool checkConstraintRigidBodies(PhysicsRigidBody* a, PhysicsRigidBody* b);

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
     * The object a contact of a Bullet object is told about: an object of
     * the entry under test stands for its own Bullet object (a wheel for its
     * vehicle's chassis), and a vehicle's chassis is otherwise the vehicle.
     */
    PhysicsCollisionObject* eventObject(const btCollisionObject* object) const;

    /**
     * The shape for a collision object of node, with one reference for the
     * caller; writes the centre-of-mass offset the motion state must apply.
     * dynamic makes a mesh a convex hull. Null after an error.
     */
    PhysicsCollisionShape* createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                       Vector3* centerOfMassOffset, bool dynamic);

    /** Drops a shape from the cache when this is its last reference, then releases it; null is ignored. */
    void releaseShape(PhysicsCollisionShape* shape);

    /**
     * The one check of the numbers a shape hands Bullet, as Bullet gets them
     * (scaled): each size (a half extent, a radius, a height, a scaling)
     * from 0 to MAX_LENGTH, and the offset of the body from its node within
     * MAX_LENGTH on each axis. False when they are not, after an error under
     * reporter naming the node, what was wrong and what happens instead.
     */
    static bool acceptShape(const char* reporter, const Node* node, const char* what,
                            std::initializer_list<float> sizes, const Vector3& offset, const char* instead);

    /**
     * False, after an error under reporter naming the node, when a moving
     * object (anything but a static body) could not turn inside Bullet's
     * bounds for moving objects with that shape: see MAX_MOVING_RADIUS.
     */
    static bool acceptMoving(const char* reporter, const Node* node, const PhysicsCollisionShape* shape);

    // The cached shape of that kind and size, which gains a reference, or one
    // around the new Bullet shape make gives, which the cache then lists.
    template <class Make>
    PhysicsCollisionShape* shareShape(const PhysicsShapeCache::Key& key, Make make);

    // The shapes of the cache, from final sizes; a capsule's height includes both caps.
    PhysicsCollisionShape* createBox(const Vector3& halfExtents);
    PhysicsCollisionShape* createSphere(float radius);
    PhysicsCollisionShape* createCapsule(float radius, float height);

    // The radius and full height (x and y) of a capsule scaled by scale.
    static Vector3 capsuleSize(float radius, float height, const Vector3& scale);

    PhysicsCollisionShape* createHeightfield(Node* node, HeightField* heightfield, Vector3* centerOfMassOffset);

    // The scaling of a height-field shape on node: its world scale, times
    // its terrain's own scale when it carries a terrain.
    static Vector3 heightfieldScale(const Node* node);

    // Where a height-field shape with those extremes and that scaling sits from its node's origin.
    static Vector3 heightfieldOffset(float minHeight, float maxHeight, const Vector3& scale);

    // acceptShape for field with those extremes at that scaling: each part of
    // the scaling, which Bullet divides by, no denormal; the field's scaled
    // half sides and extremes, and the offset.
    static bool acceptHeightfield(const char* reporter, const Node* node, const HeightField& field, float minHeight,
                                  float maxHeight, const Vector3& scale, const char* instead);
    PhysicsCollisionShape* createMesh(Mesh* mesh, const Vector3& scale, bool dynamic);

    // The shape of mesh data read from a bundle, which it takes; url names it in messages.
    PhysicsCollisionShape* createMesh(Bundle::MeshData* data, const char* url, const Vector3& scale, bool dynamic);

    // Status check and the three walks of the collision table.
    void updateStatus();
    void retireCollisions();
    void testCollisions();
    void settleCollisions();

    // An event that an entry's listeners (those left) have still to hear: a script error was pending under the
    // engine call that ran the update, and no script function could be called until it returned.
    struct HeldEvent
    {
        PhysicsCollisionObject::CollisionPair entry;
        PhysicsCollisionObject::CollisionListener::EventType type;
        PhysicsCollisionObject::CollisionPair pair;
        Vector3 pointA;
        Vector3 pointB;
        bool stopWhenRetired;
        std::vector<PhysicsCollisionObject::CollisionListener*> listeners;
    };

    // Tells an entry's listeners, in order, as long as the entry stays reportable; with a script error pending,
    // keeps the event for those not told yet, for the next update.
    void notify(CollisionEntry& entry, PhysicsCollisionObject::CollisionListener::EventType type,
                const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA, const Vector3& pointB,
                bool stopWhenRetired);

    // Tells the kept events to their listeners still registered for their entries, in order.
    void notifyHeldEvents();

    // Tells a kept event to its listeners while the entry stays reportable and they are still its listeners;
    // false, with the listeners told taken out of it, when a script error is pending again.
    bool tellHeld(CollisionInfo& info, HeldEvent& event);

    void eraseDestroyedCollisions();

    // The entry of a pair, made when missing; created tells whether it was.
    CollisionStatusMap::iterator entryFor(const PhysicsCollisionObject::CollisionPair& pair, bool* created);

    // Erases an entry, and its places in the indexes of objects and listeners; the entry after it.
    CollisionStatusMap::iterator eraseEntry(CollisionStatusMap::iterator it);

    // Appends a listener to an entry.
    void addEntryListener(CollisionEntry& entry, PhysicsCollisionObject::CollisionListener* listener);

    // A COLLIDING event found by a contact test, told once the test has returned.
    struct Contact
    {
        CollisionStatusMap::iterator entry;
        Vector3 pointA;
        Vector3 pointB;
    };

    // Called by the contact-test callback for each contact point that counts.
    void addContact(const btCollisionObject* bulletA, const btCollisionObject* bulletB, const Vector3& pointA,
                    const Vector3& pointB);

    std::unique_ptr<btDefaultCollisionConfiguration> _collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _overlappingPairCache;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btGhostPairCallback> _ghostPairCallback;
    // The shape cache: every live shape, without references of its own.
    PhysicsShapeCache _shapes;
    std::unique_ptr<DebugDrawer> _debugDrawer;
    Listener::EventType _status;
    std::unique_ptr<std::vector<ListenerEntry<Listener*>>> _listeners;
    Vector3 _gravity;
    CollisionStatusMap _collisionStatus;
    ObjectEntries _entriesOfObject;
    ListenerEntries _entriesOfListener;
    std::unique_ptr<CollisionCallback> _collisionCallback;
    std::vector<Contact> _contacts;
    std::vector<HeldEvent> _heldEvents;
    // The entries made so far.
    uint64_t _entriesMade = 0;
    // The pair of the entry whose contact test is running; null between tests.
    const PhysicsCollisionObject::CollisionPair* _tested;
    // Set while update walks the collision table (an update never nests): entries are then marked, not erased.
    bool _walking;
    // Entries were marked destroyed, or listeners nulled, during an update.
    bool _purged;
    // Updates and queries under way, and what a finalize or initialize asked of the world meanwhile.
    int _worldWalks;
    PendingWorld _pendingWorld;
};

}

#endif
