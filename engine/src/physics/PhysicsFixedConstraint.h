#ifndef GAMEPLAY_PHYSICSFIXEDCONSTRAINT_H_
#define GAMEPLAY_PHYSICSFIXEDCONSTRAINT_H_

#include "physics/PhysicsGenericConstraint.h"

namespace gameplay
{

/**
 * Keeps two bodies in the placement they had to each other when it was made,
 * or one body where it was: a generic constraint with all six axes locked.
 */
class PhysicsFixedConstraint : public PhysicsGenericConstraint
{
    friend class PhysicsController;

public:
    ~PhysicsFixedConstraint() override;

protected:
    PhysicsFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
};

}

#endif
