// The six-axis constraint: frame offsets and linear and angular limits.
#include "physics/PhysicsGenericConstraint.h"

#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"
#include "scene/Node.h"

namespace gameplay
{

// Wraps Bullet's six-axis constraint, which holds the frames and limits itself. The other
// constructors make it from two bodies or one; the setters check a value and then write it into
// the Bullet object, and the getters read it back through small caches that exist so a reference
// can be returned. This constructor makes no Bullet constraint, so a subclass must store a
// btGeneric6DofConstraint, or a type derived from it, in _constraint before a getter or setter is
// called.
PhysicsGenericConstraint::PhysicsGenericConstraint() : PhysicsConstraint(nullptr, nullptr)
{
}

PhysicsGenericConstraint::PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
    : PhysicsConstraint(a, b)
{
    if (b)
    {
        // Both frames are built from this one point, so they start out together and the locked
        // linear axes have no gap to close in the first step.
        const Vector3 point = centerOfMassMidpoint(a->getNode(), b->getNode());
        _constraint = bullet_new<btGeneric6DofConstraint>(getBulletBody(a), getBulletBody(b),
                                                          getLocalFrame(a->getNode(), point),
                                                          getLocalFrame(b->getNode(), point), true);
    }
    else
    {
        // Bullet works out the world's side of the joint from where the body is now, so the body
        // must be in place before this runs.
        _constraint = bullet_new<btGeneric6DofConstraint>(getBulletBody(a), btTransform::getIdentity(), true);
    }
}

PhysicsGenericConstraint::PhysicsGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                   const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                   const Quaternion& rotationOffsetB,
                                                   const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    const btTransform frameA = getFrame(a->getNode(), rotationOffsetA, translationOffsetA);
    // The frame of b is worked out inside this branch, as b may be null; a may not, since its node
    // is read above.
    if (b)
        _constraint = bullet_new<btGeneric6DofConstraint>(
            getBulletBody(a), getBulletBody(b), frameA, getFrame(b->getNode(), rotationOffsetB, translationOffsetB), true);
    else
        _constraint = bullet_new<btGeneric6DofConstraint>(getBulletBody(a), frameA, true);
}

PhysicsGenericConstraint::~PhysicsGenericConstraint() = default;

btGeneric6DofConstraint* PhysicsGenericConstraint::generic() const
{
    // An unchecked cast: it relies on _constraint holding this type.
    return static_cast<btGeneric6DofConstraint*>(_constraint);
}

// The cache made on first use, holding the latest value.
template <class T>
static const T& refresh(std::unique_ptr<T>& cache, const T& value)
{
    // Writes into the existing object instead of replacing it, so a reference from an earlier call
    // stays valid, though its value changes with the next call of the same getter.
    if (!cache)
        cache.reset(new T(value));
    else
        *cache = value;
    return *cache;
}

static Quaternion toQuaternion(const btQuaternion& q)
{
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

const Quaternion& PhysicsGenericConstraint::getRotationOffsetA() const
{
    // Worked out from the frame's rotation matrix, so it may differ from the quaternion that was
    // set: (0, 0, 0, 2) comes back as (0, 0, 0, 1), and the signs may be flipped for the same
    // rotation.
    return refresh(_rotationOffsetA, toQuaternion(generic()->getFrameOffsetA().getRotation()));
}

const Quaternion& PhysicsGenericConstraint::getRotationOffsetB() const
{
    return refresh(_rotationOffsetB, toQuaternion(generic()->getFrameOffsetB().getRotation()));
}

const Vector3& PhysicsGenericConstraint::getTranslationOffsetA() const
{
    return refresh(_translationOffsetA, toVector3(generic()->getFrameOffsetA().getOrigin()));
}

const Vector3& PhysicsGenericConstraint::getTranslationOffsetB() const
{
    return refresh(_translationOffsetB, toVector3(generic()->getFrameOffsetB().getOrigin()));
}

void PhysicsGenericConstraint::setRotationOffsetA(const Quaternion& rotation)
{
    if (refusedConstraintSetting(__func__, this, "rotation offset A", rotation))
        return;
    // Changes the frame in place and leaves its origin alone, so rotation and translation can be
    // set in either order. Bullet divides by the squared length here, which is why a rotation
    // without length is refused first.
    generic()->getFrameOffsetA().setRotation(toBullet(rotation));
}

void PhysicsGenericConstraint::setRotationOffsetB(const Quaternion& rotation)
{
    if (refusedConstraintSetting(__func__, this, "rotation offset B", rotation))
        return;
    generic()->getFrameOffsetB().setRotation(toBullet(rotation));
}

void PhysicsGenericConstraint::setTranslationOffsetA(const Vector3& translation)
{
    if (refusedConstraintSetting(__func__, this, "translation offset A", translation, VectorRule::OFFSET))
        return;
    generic()->getFrameOffsetA().setOrigin(toBullet(translation));
}

void PhysicsGenericConstraint::setTranslationOffsetB(const Vector3& translation)
{
    if (refusedConstraintSetting(__func__, this, "translation offset B", translation, VectorRule::OFFSET))
        return;
    generic()->getFrameOffsetB().setOrigin(toBullet(translation));
}

void PhysicsGenericConstraint::setLinearLowerLimit(const Vector3& limit)
{
    if (refusedConstraintSetting(__func__, this, "linear lower limit", limit, VectorRule::OFFSET))
        return;
    // Not compared with the upper limit, as the order has a meaning: lower (0, -1, 1) with upper
    // (0, 1, -1) locks X, lets Y move from -1 to 1 and frees Z.
    generic()->setLinearLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setLinearUpperLimit(const Vector3& limit)
{
    if (refusedConstraintSetting(__func__, this, "linear upper limit", limit, VectorRule::OFFSET))
        return;
    // Moving a range takes two calls: going from 0..1 to 2..3 by the lower limit first leaves 2
    // above 1, a free axis, until this one follows.
    generic()->setLinearUpperLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setAngularLowerLimit(const Vector3& limit)
{
    if (refusedConstraintSetting(__func__, this, "angular lower limit", limit))
        return;
    // Bullet wraps angles into -pi to pi before it stores them: 3/2 pi becomes -1/2 pi, which can
    // swap the order of a lower and upper pair.
    generic()->setAngularLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setAngularUpperLimit(const Vector3& limit)
{
    if (refusedConstraintSetting(__func__, this, "angular upper limit", limit))
        return;
    generic()->setAngularUpperLimit(toBullet(limit));
}

}
