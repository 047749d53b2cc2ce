#ifndef GAMEPLAY_BULLET_H_
#define GAMEPLAY_BULLET_H_

// The one door to Bullet (the float build): the engine's physics sources
// include it instead of Bullet's own headers, and allocate every Bullet
// object through bullet_new.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <cmath>
#include <utility>

#ifdef BT_USE_DOUBLE_PRECISION
#error "The engine is built against Bullet's float build (pkg-config 'bullet')."
#endif

namespace gameplay
{

/**
 * One Bullet object made with its class's own allocation: the new-expression
 * uses the 16-byte aligned operator new of the classes that declare one, and
 * gives the storage back when the constructor throws. Delete with delete.
 */
template <typename T, typename... Args>
T* bullet_new(Args&&... args)
{
    return new T(std::forward<Args>(args)...);
}

/**
 * Whether a contact point counts as touching. Bullet reports shapes up to
 * its contact margin apart (centimetres) as in contact; one millimetre is
 * the most a gap may be.
 */
inline bool isTouching(const btManifoldPoint& point)
{
    return point.getDistance() <= 1e-3f;
}

inline btVector3 toBullet(const Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline Vector3 toVector3(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

inline btQuaternion toBullet(const Quaternion& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

inline bool isFinite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline bool isFinite(const btTransform& t)
{
    const btMatrix3x3& basis = t.getBasis();
    return isFinite(basis[0]) && isFinite(basis[1]) && isFinite(basis[2]) && isFinite(t.getOrigin());
}

}

#endif
