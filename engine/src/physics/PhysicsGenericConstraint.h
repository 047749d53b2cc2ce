#ifndef GAMEPLAY_PHYSICSGENERICCONSTRAINT_H_
#define GAMEPLAY_PHYSICSGENERICCONSTRAINT_H_

#include "physics/PhysicsConstraint.h"

#include <memory>

class btGeneric6DofConstraint;

namespace gameplay
{

/**
 * A constraint on all six degrees of freedom, each free, limited or locked.
 *
 * Its frames sit in the bodies: frame A in body A, frame B in body B (or in
 * the world, for a constraint on one body). As Bullet makes it, the three
 * linear axes are locked and the three angular ones free.
 */
class PhysicsGenericConstraint : public PhysicsConstraint
{
    friend class PhysicsController;

public:
    ~PhysicsGenericConstraint() override;

    /** The rotation of the frame in A; the same object on every call, refreshed from Bullet each time. */
    const Quaternion& getRotationOffsetA() const;
    const Quaternion& getRotationOffsetB() const;

    /** The origin of the frame in A; the same object on every call, refreshed from Bullet each time. */
    const Vector3& getTranslationOffsetA() const;
    const Vector3& getTranslationOffsetB() const;

    // The setters below refuse, with an error, a rotation that is not finite or has no length,
    // and a translation with a part outside -MAX_LENGTH to MAX_LENGTH: the constraint keeps its own.
    void setRotationOffsetA(const Quaternion& rotation);
    void setRotationOffsetB(const Quaternion& rotation);
    void setTranslationOffsetA(const Vector3& translation);
    void setTranslationOffsetB(const Vector3& translation);

    /**
     * Per axis, in the frame of A; a lower limit above the upper one frees the
     * axis, equal ones lock it. A part outside -MAX_LENGTH to MAX_LENGTH is
     * refused with an error (and the angular limits' parts that are not
     * finite).
     */
    void setLinearLowerLimit(const Vector3& limit);
    void setLinearUpperLimit(const Vector3& limit);

    /** Per axis, in radians. */
    void setAngularLowerLimit(const Vector3& limit);
    void setAngularUpperLimit(const Vector3& limit);

protected:
    /** For subclasses that make their own Bullet constraint: no bodies, no constraint yet. */
    PhysicsGenericConstraint();

    /**
     * Frames at the midpoint of the two bodies' centres of mass; with one
     * body, the frame is the body's own, held where it is.
     */
    PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    /** Frames from explicit offsets; the B offsets are ignored without b. */
    PhysicsGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                             const Vector3& translationOffsetA, PhysicsRigidBody* b,
                             const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);

private:
    btGeneric6DofConstraint* generic() const;

    mutable std::unique_ptr<Quaternion> _rotationOffsetA;
    mutable std::unique_ptr<Quaternion> _rotationOffsetB;
    mutable std::unique_ptr<Vector3> _translationOffsetA;
    mutable std::unique_ptr<Vector3> _translationOffsetB;
};

}

#endif
