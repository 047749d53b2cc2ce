#ifndef GAMEPLAY_PHYSICSHINGECONSTRAINT_H_
#define GAMEPLAY_PHYSICSHINGECONSTRAINT_H_

#include "physics/PhysicsConstraint.h"

namespace gameplay
{

/** Lets the bodies turn about one axis (the Z axis of the frames), optionally within limits. */
class PhysicsHingeConstraint : public PhysicsConstraint
{
    friend class PhysicsController;

public:
    ~PhysicsHingeConstraint() override;

    /**
     * Limits the hinge's angle, in radians. The limit's softness (0.9) and
     * bias (0.3) are fixed; bounciness is Bullet's relaxation factor.
     * Angles that are not finite, or a bounciness outside 0 to 1 (above 1
     * each bounce would gain until the numbers overflow), are refused with
     * an error.
     */
    void setLimits(float minAngle, float maxAngle, float bounciness = 1.0f);

protected:
    /** Frames from explicit offsets; the B offsets are ignored without b. */
    PhysicsHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA, const Vector3& translationOffsetA,
                           PhysicsRigidBody* b, const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);
};

}

#endif
