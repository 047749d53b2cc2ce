// The ball-socket constraint.
#include "physics/PhysicsSocketConstraint.h"

#include "physics/PhysicsRigidBody.h"
#include "physics/bullet.h"

namespace gameplay
{

PhysicsSocketConstraint::PhysicsSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b) : PhysicsConstraint(a, b)
{
    if (b)
    {
        // Both pivots come from this one point, each expressed as an offset for its own body, so
        // they start out together.
        const Vector3 point = centerOfMassMidpoint(a->getNode(), b->getNode());
        _constraint = bullet_new<btPoint2PointConstraint>(getBulletBody(a), getBulletBody(b),
                                                          toBullet(getTranslationOffset(a->getNode(), point)),
                                                          toBullet(getTranslationOffset(b->getNode(), point)));
    }
    else
    {
        // A Bullet body's origin is its centre of mass, hence the zero pivot. The constructor for
        // one body fixes the other end at the pivot's current world position.
        _constraint = bullet_new<btPoint2PointConstraint>(getBulletBody(a), btVector3(0.0f, 0.0f, 0.0f));
    }
}

PhysicsSocketConstraint::PhysicsSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA,
                                                 PhysicsRigidBody* b, const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    // A ball socket has no axes to align, so the rotation passed is the identity and only the
    // frame's origin is used.
    const btVector3 pivotA = getFrame(a->getNode(), Quaternion::identity(), translationOffsetA).getOrigin();
    if (b)
        _constraint = bullet_new<btPoint2PointConstraint>(
            getBulletBody(a), getBulletBody(b), pivotA,
            getFrame(b->getNode(), Quaternion::identity(), translationOffsetB).getOrigin());
    else
        _constraint = bullet_new<btPoint2PointConstraint>(getBulletBody(a), pivotA);
}

PhysicsSocketConstraint::~PhysicsSocketConstraint() = default;

}
