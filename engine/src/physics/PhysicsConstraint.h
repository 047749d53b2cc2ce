#ifndef GAMEPLAY_PHYSICSCONSTRAINT_H_
#define GAMEPLAY_PHYSICSCONSTRAINT_H_

#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <string>

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace gameplay
{

class Node;
class PhysicsRigidBody;

/**
 * Joins a rigid body to another one, or with one body to its place in the
 * world, through a Bullet constraint.
 *
 * Only the physics controller's factories make constraints. The caller gets
 * the constraint, and each of its bodies records it too: whoever deletes it
 * first (the caller, or a body being destroyed) takes it out of the world and
 * out of both bodies' lists. The two bodies keep colliding with each other.
 */
class PhysicsConstraint
{
    friend class PhysicsController;
    // Tests look at the Bullet constraint through it.
    friend struct PhysicsControllerAccess;
    // Errors name a constraint by its bodies' nodes.
    friend std::string objectName(const PhysicsConstraint* constraint);

public:
    /** Takes the constraint out of its bodies' lists and out of the world. */
    virtual ~PhysicsConstraint();

    /**
     * An impulse above it breaks (disables) the constraint; infinite, as
     * Bullet makes it, never. One that is no number or below 0 is refused
     * with an error.
     */
    float getBreakingImpulse() const;
    void setBreakingImpulse(float impulse);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    /** Halfway between the two nodes' world centres of mass. */
    static Vector3 centerOfMassMidpoint(const Node* a, const Node* b);

    /** The rotation of a constraint frame at the world point, in the node's frame. */
    static Quaternion getRotationOffset(const Node* node, const Vector3& point);

    /**
     * The world point in the frame Bullet gives the node's body: unscaled,
     * measured from the body's centre of mass. A node without a collision
     * object, or whose object keeps no centre of mass of its own (vehicles,
     * wheels), is measured from its origin.
     */
    static Vector3 getTranslationOffset(const Node* node, const Vector3& point);

protected:
    PhysicsConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    /**
     * The centre of the node's world bounding sphere; the node's world
     * position, with a warning, when it has no bounds at all.
     */
    static Vector3 getWorldCenterOfMass(const Node* node);

    /** v measured from the centre of mass of the node's body instead of the node's origin. */
    static Vector3 addCenterOfMassOffset(const Node* node, const Vector3& v);

    /** A constraint frame at the world point, in the node's body frame. */
    static btTransform getLocalFrame(const Node* node, const Vector3& point);

    /** A frame given by offsets from the body origin; the node's scale applies to the translation. */
    static btTransform getFrame(const Node* node, const Quaternion& rotationOffset, const Vector3& translationOffset);

    /** The Bullet body of a rigid body. */
    static btRigidBody& getBulletBody(PhysicsRigidBody* body);

    PhysicsRigidBody* _a;
    PhysicsRigidBody* _b;
    btTypedConstraint* _constraint;

private:
    // Set while the controller's world holds it.
    bool _inWorld;

    PhysicsConstraint(const PhysicsConstraint&) = delete;
    PhysicsConstraint& operator=(const PhysicsConstraint&) = delete;
};

}

#endif
