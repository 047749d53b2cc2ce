// The fixed constraint: a generic one with all six axes locked.
#include "physics/PhysicsFixedConstraint.h"

namespace gameplay
{

PhysicsFixedConstraint::PhysicsFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
    : PhysicsGenericConstraint(a, b)
{
    setAngularLowerLimit(Vector3::zero());
    setAngularUpperLimit(Vector3::zero());
    setLinearLowerLimit(Vector3::zero());
    setLinearUpperLimit(Vector3::zero());
}

PhysicsFixedConstraint::~PhysicsFixedConstraint() = default;

}
