// The hinge constraint and its limits.
#include "physics/PhysicsHingeConstraint.h"

#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"

namespace gameplay
{

// Joins two bodies, or one body and the world, with a Bullet hinge that turns freely until
// setLimits is called. The constructor turns the offsets into frames through the base class and
// reads the node of b only when there is a b; a must not be null.
PhysicsHingeConstraint::PhysicsHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                               const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                               const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    const btTransform frameA = getFrame(a->getNode(), rotationOffsetA, translationOffsetA);
    if (b)
        _constraint = bullet_new<btHingeConstraint>(
            getBulletBody(a), getBulletBody(b), frameA, getFrame(b->getNode(), rotationOffsetB, translationOffsetB),
            false);
    else
        _constraint = bullet_new<btHingeConstraint>(getBulletBody(a), frameA, false);
}

PhysicsHingeConstraint::~PhysicsHingeConstraint() = default;

void PhysicsHingeConstraint::setLimits(float minAngle, float maxAngle, float bounciness)
{
    // The checks come before the change, so one refused value leaves the earlier limits whole.
    if (refusedConstraintSetting(__func__, this, "minimum angle", minAngle) ||
        refusedConstraintSetting(__func__, this, "maximum angle", maxAngle) ||
        refusedConstraintSetting(__func__, this, "bounciness", bounciness, NumberRule::SHARE))
        return;
    // The angles are not compared: a minimum above the maximum, such as 1 and -1, makes Bullet
    // leave the hinge unlimited.
    static_cast<btHingeConstraint*>(_constraint)->setLimit(minAngle, maxAngle, 0.9f, 0.3f, bounciness);
}

}
