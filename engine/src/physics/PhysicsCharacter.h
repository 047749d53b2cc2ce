#ifndef GAMEPLAY_PHYSICSCHARACTER_H_
#define GAMEPLAY_PHYSICSCHARACTER_H_

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsGhostObject.h"

#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btVector3.h>

class btCollisionObject;
class btCollisionWorld;
class btPersistentManifold;

namespace gameplay
{

class PhysicsController;
class Properties;

/**
 * A kinematic character controller: a ghost object that the engine moves,
 * not the solver. Once per simulation step it pushes itself out of what it
 * penetrates, steps up, sweeps its shape forward and down with sliding along
 * what it hits, pushes dynamic bodies it walks into, lands on walkable
 * ground, and moves its node. Y is up.
 *
 * Movement comes from a free velocity in world space, a forward and a right
 * speed along the node's own axes in the world, gravity and jumps; the node
 * moves that way in the world also under a turned or scaled parent. Steps
 * up to the step height are climbed, whatever the shape of the character's
 * bottom. The sweeps need a convex shape
 * (box, sphere or capsule): a character of another shape moves straight by
 * its horizontal velocity, as with physics disabled. A character that is out
 * of the world (disabled) does not move.
 */
class PhysicsCharacter : public PhysicsGhostObject
{
    friend class Node;
    friend class ClosestNotMeConvexResultCallback;

public:
    /** Takes the character out of the world and out of the simulation step. */
    ~PhysicsCharacter() override;

    /**
     * A character from a "collisionObject" namespace whose "type" is
     * "CHARACTER", in group 1 with mask -1; the caller owns it. Reads "mass"
     * (1), "maxStepHeight" (0.1) and "maxSlopeAngle" (0 degrees: only level
     * ground holds it) in file order. Null after an error, also for a mesh
     * or height-field shape, and, after an error naming the key, for a
     * number that is not finite (or a mass that is not 0 or from
     * MIN_DIVISOR to MAX_MASS), or without a node. Made in code, a character
     * refuses such a mass the same way.
     */
    static PhysicsCharacter* create(Node* node, Properties* properties);

    Type getType() const override;

    // Speeds (a velocity: its length) that are not finite or are past MAX_SPEED are refused
    // with an error, as are jump heights that are not finite or whose speed under the world's
    // gravity is past MAX_SPEED.

    /** The free movement velocity, in units per second. */
    void setVelocity(const Vector3& velocity);
    void setVelocity(float x, float y, float z);

    /** A speed along the node's +Z axis (its backward vector); negative walks the other way. */
    void setForwardVelocity(float velocity = 1.0f);

    /** A speed along the node's +X axis. */
    void setRightVelocity(float velocity = 1.0f);

    /** The horizontal velocity of the last step plus the vertical (jump and fall) velocity. */
    Vector3 getCurrentVelocity() const;

    /**
     * Jumps height units against gravity; nothing while already jumping or
     * falling. A component of gravity that points up gives a jump in its
     * direction (the root keeps the sign), never an invalid number.
     */
    void jump(float height);

    // The two setters below refuse, with an error, a number that is not finite.
    float getMaxStepHeight() const;
    void setMaxStepHeight(float height);

    /** Degrees; ground steeper than this is a wall. */
    float getMaxSlopeAngle() const;
    void setMaxSlopeAngle(float degrees);

    bool isPhysicsEnabled() const;

    /** Without physics the character moves straight through everything and does not fall. */
    void setPhysicsEnabled(bool enabled);

    // The node's own rotation operations; an axis of no finite length, an angle that is not
    // finite, or a quaternion that is not finite or has no finite length above 0 is refused
    // with an error and the node keeps its rotation.
    void rotate(const Vector3& axis, float angle);
    void rotate(const Quaternion& rotation);
    void setRotation(const Vector3& axis, float angle);
    void setRotation(const Quaternion& rotation);

private:
    class ActionInterface;

    PhysicsCharacter(Node* node, const PhysicsCollisionShape::Definition& shape, float mass, int group = 1,
                     int mask = -1);

    PhysicsCharacter(const PhysicsCharacter&) = delete;
    PhysicsCharacter& operator=(const PhysicsCharacter&) = delete;

    /**
     * One simulation step of dt seconds; Bullet calls it through the action
     * interface. Each move tells the node's listeners, which may drop the
     * character: the step ends at the move that did.
     */
    void updateMovement(btCollisionWorld* world, float dt);

    /** Moves the node a fifth of every penetration back; whether anything penetrated. */
    bool recoverFromPenetration(btCollisionWorld* world);

    void computeMoveVelocity();
    void sweepForward(btCollisionWorld* world, float dt);
    /** Falls, or lands; stepUp is the height the step began by stepping up. */
    void sweepDown(btCollisionWorld* world, float dt, float stepUp);

    /** Turns the move towards target into a slide along a surface of normal n. */
    void slideTarget(btVector3& target, const btVector3& normal);

    /** The closest hit of a sweep. */
    struct SweepHit
    {
        float fraction = 0.0f;
        btVector3 normal;
        btVector3 point;
        const btCollisionObject* bulletObject = nullptr;
        PhysicsCollisionObject* object = nullptr;
    };

    /** Sweeps the shape from the current position to target; false when nothing is hit. */
    bool sweep(btCollisionWorld* world, const btVector3& target, SweepHit* hit);

    /** How far the shape reaches below the ghost's origin. */
    float feetBelowOrigin() const;

    /**
     * Whether a down-sweep hit of unit normal, at most stepUp above feet, is
     * the edge of walkable ground rather than a slope or a wall.
     */
    bool isStepEdge(const SweepHit& hit, const btVector3& normal, float feet, float stepUp) const;

    /** Moves the node by a world-space translation, when it is not zero. */
    void moveNode(const btVector3& translation);

    /** The engine object registered for a Bullet object; null when none. */
    static PhysicsCollisionObject* ownerOf(PhysicsController* controller, const btCollisionObject* object);

    /** Whether the shape can be swept; false for meshes and height fields. */
    bool canSweep() const;

    btVector3 _moveVelocity;
    float _forwardVelocity;
    float _rightVelocity;
    btVector3 _verticalVelocity;
    btVector3 _currentVelocity;
    btVector3 _normalizedVelocity;
    bool _colliding;
    btVector3 _collisionNormal;
    btVector3 _currentPosition;
    btAlignedObjectArray<btPersistentManifold*> _manifoldArray;
    float _stepHeight;
    float _maxSlopeAngle;
    float _cosMaxSlopeAngle;
    bool _physicsEnabled;
    float _mass;
    ActionInterface* _actionInterface;
    // While updateMovement runs: set by the destructor, so the step stops after the move whose listener dropped it.
    bool* _dropped;
};

}

#endif
