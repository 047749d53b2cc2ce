#ifndef GAMEPLAY_PHYSICSSOCKETCONSTRAINT_H_
#define GAMEPLAY_PHYSICSSOCKETCONSTRAINT_H_

#include "physics/PhysicsConstraint.h"

namespace gameplay
{

/** A ball socket: the bodies share one pivot point and turn freely about it. */
class PhysicsSocketConstraint : public PhysicsConstraint
{
    friend class PhysicsController;

public:
    ~PhysicsSocketConstraint() override;

protected:
    /**
     * The pivot halfway between the two bodies' centres of mass; with one
     * body, the body's centre of mass, held where it is in the world.
     */
    PhysicsSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    /**
     * Pivots given from the body origins (scaled with the nodes, without
     * the shapes' centre-of-mass offsets); the B pivot is ignored without b.
     */
    PhysicsSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA, PhysicsRigidBody* b,
                            const Vector3& translationOffsetB);
};

}

#endif
