// The spring constraint: per-axis strength and damping.
#include "physics/PhysicsSpringConstraint.h"

#include "core/Logger.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"

namespace gameplay
{

PhysicsSpringConstraint::PhysicsSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    // Unlike the socket constraint, this one passes no bodies to its base constructor, so they are
    // stored here.
    _a = a;
    _b = b;
    // Both nodes are read without a test, so b must not be null: a spring has no form for one
    // body.
    const Vector3 point = centerOfMassMidpoint(a->getNode(), b->getNode());
    _constraint = bullet_new<btGeneric6DofSpringConstraint>(getBulletBody(a), getBulletBody(b),
                                                            getLocalFrame(a->getNode(), point),
                                                            getLocalFrame(b->getNode(), point), true);
}

PhysicsSpringConstraint::PhysicsSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                 const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                 const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
{
    _a = a;
    _b = b;
    // The two frames need not coincide. The final true makes Bullet measure the linear axes in A's
    // frame.
    _constraint = bullet_new<btGeneric6DofSpringConstraint>(
        getBulletBody(a), getBulletBody(b), getFrame(a->getNode(), rotationOffsetA, translationOffsetA),
        getFrame(b->getNode(), rotationOffsetB, translationOffsetB), true);
}

PhysicsSpringConstraint::~PhysicsSpringConstraint() = default;

btGeneric6DofSpringConstraint* PhysicsSpringConstraint::spring() const
{
    // The cast is unchecked and relies on both constructors creating exactly this Bullet type.
    return static_cast<btGeneric6DofSpringConstraint*>(_constraint);
}

// Bullet writes the axis's entry without a range check.
static bool isAxis(const PhysicsSpringConstraint* spring, const char* operation, int index)
{
    if (index >= 0 && index < 6)
        return true;
    GP_ERROR_AS(operation, "%s: spring axis %d does not exist (0 to 5).", objectName(spring).c_str(), index);
    return false;
}

void PhysicsSpringConstraint::setStrength(int index, float strength)
{
    // The index is tested first, so a bad one logs a single error. A NaN strength has to stop
    // here, since it would fail the comparison below and reach Bullet as a stiffness.
    if (!isAxis(this, __func__, index) || refusedConstraintSetting(__func__, this, "spring strength", strength))
        return;
    // A strength of 0 ends here, while 1e-6 itself still makes a spring. The early return leaves
    // the rest position as it was, along with the stiffness.
    if (strength < 1e-6f)
    {
        spring()->enableSpring(index, false);
        return;
    }
    spring()->enableSpring(index, true);
    spring()->setStiffness(index, strength);
    // Records the axis's present position as the rest point; otherwise the new stiffness would
    // pull towards the one recorded before.
    spring()->setEquilibriumPoint(index);
}

void PhysicsSpringConstraint::setDamping(int index, float damping)
{
    if (!isAxis(this, __func__, index) ||
        refusedConstraintSetting(__func__, this, "spring damping", damping, NumberRule::SHARE))
        return;
    // Nothing here enables the spring, so damping given to an axis that is off is stored and
    // matters once setStrength() turns it on.
    spring()->setDamping(index, damping);
    spring()->setEquilibriumPoint(index);
}

void PhysicsSpringConstraint::setLinearStrengthX(float strength)
{
    // The named setters pass fixed indices within range, so only the value can be refused, and the
    // error then names setStrength or setDamping.
    setStrength(0, strength);
}

void PhysicsSpringConstraint::setLinearStrengthY(float strength)
{
    setStrength(1, strength);
}

void PhysicsSpringConstraint::setLinearStrengthZ(float strength)
{
    setStrength(2, strength);
}

void PhysicsSpringConstraint::setAngularStrengthX(float strength)
{
    // Angular axes follow the three linear ones, so angular X is 0 + 3.
    setStrength(3, strength);
}

void PhysicsSpringConstraint::setAngularStrengthY(float strength)
{
    setStrength(4, strength);
}

void PhysicsSpringConstraint::setAngularStrengthZ(float strength)
{
    setStrength(5, strength);
}

void PhysicsSpringConstraint::setLinearDampingX(float damping)
{
    setDamping(0, damping);
}

void PhysicsSpringConstraint::setLinearDampingY(float damping)
{
    setDamping(1, damping);
}

void PhysicsSpringConstraint::setLinearDampingZ(float damping)
{
    setDamping(2, damping);
}

void PhysicsSpringConstraint::setAngularDampingX(float damping)
{
    setDamping(3, damping);
}

void PhysicsSpringConstraint::setAngularDampingY(float damping)
{
    setDamping(4, damping);
}

void PhysicsSpringConstraint::setAngularDampingZ(float damping)
{
    // 5 is the highest index isAxis() accepts.
    setDamping(5, damping);
}

}
