// Spheres: intersection with spheres, boxes, frusta, planes and rays, merge, transform.
#include "math/BoundingSphere.h"
#include "math/BoundingBox.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include <algorithm>
#include <cmath>

namespace gameplay
{

namespace
{

// True when the sphere lies wholly behind the plane.
bool isBehind(const Plane& plane, const Vector3& center, float radius)
{
    const float d = plane.distance(center);
    // A sphere that only touches the plane from behind is kept: with radius 2, distance -3 is
    // behind and -2 is not.
    return d <= 0.0f && std::fabs(d) > radius;
}

float clampAxis(float value, float min, float max)
{
    // Expects min at or below max; with them reversed, the result depends on which test comes
    // first.
    return value < min ? min : (value > max ? max : value);
}

}

BoundingSphere::BoundingSphere() : radius(0)
{
}

BoundingSphere::BoundingSphere(const Vector3& center, float radius) : center(center), radius(radius)
{
}

BoundingSphere::BoundingSphere(const BoundingSphere& copy) : center(copy.center), radius(copy.radius)
{
}

BoundingSphere::~BoundingSphere()
{
}

const BoundingSphere& BoundingSphere::empty()
{
    static const BoundingSphere value;
    return value;
}

bool BoundingSphere::intersects(const BoundingSphere& sphere) const
{
    return radius + sphere.radius >= center.distance(sphere.center);
}

bool BoundingSphere::intersects(const BoundingBox& box) const
{
    // The point of the box nearest to the center.
    const Vector3 nearest(clampAxis(center.x, box.min.x, box.max.x), clampAxis(center.y, box.min.y, box.max.y),
                          clampAxis(center.z, box.min.z, box.max.z));
    // A center inside the box is its own nearest point, so the distance is 0. For a box from 0 to
    // 2 on each axis and center (3, 1, 1), the nearest point is (2, 1, 1), and radius 1 just
    // touches.
    return radius >= center.distance(nearest);
}

bool BoundingSphere::intersects(const Frustum& frustum) const
{
    // A sphere beyond the edge where two planes meet can be outside and still not wholly behind
    // either, so true means "may be inside".
    return !isBehind(frustum.getNear(), center, radius) && !isBehind(frustum.getFar(), center, radius) &&
           !isBehind(frustum.getLeft(), center, radius) && !isBehind(frustum.getRight(), center, radius) &&
           !isBehind(frustum.getBottom(), center, radius) && !isBehind(frustum.getTop(), center, radius);
}

float BoundingSphere::intersects(const Plane& plane) const
{
    const float d = plane.distance(center);
    // Touching counts as intersecting, so a center lying on the plane is settled here and the line
    // below sees only a nonzero distance.
    if (radius >= std::fabs(d))
        return Plane::INTERSECTS_INTERSECTING;
    return d > 0.0f ? Plane::INTERSECTS_FRONT : Plane::INTERSECTS_BACK;
}

float BoundingSphere::intersects(const Ray& ray) const
{
    const Vector3& origin = ray.getOrigin();
    const Vector3& direction = ray.getDirection();

    // Roots of |origin + t * direction - center|^2 = radius^2 for a unit direction.
    const Vector3 v = origin - center;
    // With a unit direction the quadratic's leading factor is 1 and is left out. From the origin
    // along +x to a sphere of radius 2 at x = 5, b is -10, k is 21 and disc is 16, so the roots
    // are 3 and 7 and 3 is returned.
    const float b = 2.0f * v.dot(direction);
    const float k = v.dot(v) - radius * radius;
    const float disc = b * b - 4.0f * k;
    // The line passes the sphere by. A value of exactly 0 is a tangent, with both roots equal.
    if (disc < 0.0f)
        return Ray::INTERSECTS_NONE;

    const float s = std::sqrt(disc);
    const float t1 = (-b - s) * 0.5f;
    const float t2 = (-b + s) * 0.5f;
    // Both crossings behind the origin: the ray leads away from the sphere.
    if (t2 < 0.0f)
        return Ray::INTERSECTS_NONE;
    // A nearer root at or below 0 means the origin is inside or on the sphere, leaving the far
    // crossing as the answer.
    return (t1 > 0.0f && t2 > t1) ? t1 : t2;
}

bool BoundingSphere::isEmpty() const
{
    return radius == 0.0f;
}

void BoundingSphere::merge(const BoundingSphere& sphere)
{
    if (sphere.radius == 0.0f)
        return;

    const float d = center.distance(sphere.center);

    // Either one holds the other; this also settles coincident centers before the division below.
    if (sphere.radius - radius >= d)
    {
        center = sphere.center;
        radius = sphere.radius;
        return;
    }
    if (d <= radius - sphere.radius)
        return;

    // The new diameter spans both spheres and the gap between their centers. Radius 1 at x = 0 and
    // radius 2 at x = 5 give r = 4 and a center at 5 - 2 = 3, covering -1 to 7.
    const float r = (radius + sphere.radius + d) * 0.5f;
    center = sphere.center + (center - sphere.center) * (1.0f / d) * (r - sphere.radius);
    radius = r;
}

void BoundingSphere::merge(const BoundingBox& box)
{
    if (box.isEmpty())
        return;

    // The corner farthest from the center, axis by axis.
    const Vector3& min = box.min;
    const Vector3& max = box.max;
    // On each axis the face farther from the center wins; a tie takes min.
    const Vector3 v(std::fabs(min.x - center.x) < std::fabs(max.x - center.x) ? max.x : min.x,
                    std::fabs(min.y - center.y) < std::fabs(max.y - center.y) ? max.y : min.y,
                    std::fabs(min.z - center.z) < std::fabs(max.z - center.z) ? max.z : min.z);

    const float d = center.distance(v);
    if (radius >= d)
        return;

    // The new sphere reaches from that corner, through the old center, to the old sphere's
    // opposite side. With center 0, radius 1 and the corner at x = 3, r is 2 and the center moves
    // to 1. d exceeds radius here, so the division below is not by zero.
    const float r = (radius + d) * 0.5f;
    center = v + (center - v) * (1.0f / d) * r;
    radius = r;
}

void BoundingSphere::set(const Vector3& center, float radius)
{
    this->center = center;
    this->radius = radius;
}

void BoundingSphere::set(const BoundingSphere& sphere)
{
    center = sphere.center;
    radius = sphere.radius;
}

void BoundingSphere::set(const BoundingBox& box)
{
    center.set((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    // Half the diagonal: a box from (0, 0, 0) to (2, 4, 4) has its center at (1, 2, 2) and radius
    // 3.
    radius = center.distance(box.max);
}

void BoundingSphere::transform(const Matrix& matrix)
{
    matrix.transformPoint(&center);

    // A mirroring matrix yields a negative scale; its size still counts.
    Vector3 scale;
    matrix.decompose(&scale, nullptr, nullptr);
    // A sphere cannot stretch along one axis only, so the largest scale is used for all: scales 1,
    // 3 and 2 turn radius 2 into 6.
    const float largest = std::max(std::max(std::fabs(scale.x), std::fabs(scale.y)), std::fabs(scale.z));
    radius *= largest;
}

BoundingSphere& BoundingSphere::operator=(const BoundingSphere& sphere)
{
    set(sphere);
    return *this;
}

}
