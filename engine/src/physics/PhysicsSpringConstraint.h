#ifndef GAMEPLAY_PHYSICSSPRINGCONSTRAINT_H_
#define GAMEPLAY_PHYSICSSPRINGCONSTRAINT_H_

#include "physics/PhysicsGenericConstraint.h"

class btGeneric6DofSpringConstraint;

namespace gameplay
{

/**
 * A generic constraint between two bodies whose axes can be springs.
 *
 * Axes: 0, 1, 2 linear X, Y, Z; 3, 4, 5 angular X, Y, Z. A spring acts only
 * on an axis that its limits leave free. Every change of an axis's strength
 * or damping makes the axis's current position its rest position.
 */
class PhysicsSpringConstraint : public PhysicsGenericConstraint
{
    friend class PhysicsController;

public:
    ~PhysicsSpringConstraint() override;

    void setLinearStrengthX(float strength);
    void setLinearStrengthY(float strength);
    void setLinearStrengthZ(float strength);
    void setAngularStrengthX(float strength);
    void setAngularStrengthY(float strength);
    void setAngularStrengthZ(float strength);

    void setLinearDampingX(float damping);
    void setLinearDampingY(float damping);
    void setLinearDampingZ(float damping);
    void setAngularDampingX(float damping);
    void setAngularDampingY(float damping);
    void setAngularDampingZ(float damping);

    /**
     * Makes the axis a spring of that stiffness, resting where it is now. A
     * strength below 1e-6 only switches the spring off, keeping its stiffness.
     * An index outside 0 to 5, or a strength that is not finite, logs an
     * error and changes nothing.
     */
    void setStrength(int index, float strength);

    /**
     * Bullet's damping of the axis's spring, from 0 to 1 (1 is none): Bullet
     * multiplies it into the spring's speed every step, so outside that the
     * spring gains speed until it overflows, and such a damping logs an
     * error and changes nothing. The axis then rests where it is now. Axes
     * as above.
     */
    void setDamping(int index, float damping);

protected:
    /** Frames at the midpoint of the two bodies' centres of mass. */
    PhysicsSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    /** Frames from explicit offsets. */
    PhysicsSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA, const Vector3& translationOffsetA,
                            PhysicsRigidBody* b, const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);

private:
    btGeneric6DofSpringConstraint* spring() const;
};

}

#endif
