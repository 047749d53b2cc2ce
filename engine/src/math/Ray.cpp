// Rays: unit directions, intersection distances with boxes, spheres, frusta and planes, transform.
#include "math/Ray.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "core/Logger.h"
#include "math/Matrix.h"
#include "math/Plane.h"

#include <cmath>
#include <limits>

namespace gameplay
{

// Keeps a half-line with a unit direction, so that the t solved in the plane and frustum tests is
// directly a distance. Code that stores a caller's direction calls normalize() right after it, and
// a new setter must do the same. Sphere and box tests are handed to the shape's own intersects
// with this ray. A miss is negative, which no hit computed here can be.
Ray::Ray() : _direction(0.0f, 0.0f, 1.0f)
{
}

Ray::Ray(const Vector3& origin, const Vector3& direction)
{
    set(origin, direction);
}

Ray::Ray(float originX, float originY, float originZ, float dirX, float dirY, float dirZ)
{
    set(Vector3(originX, originY, originZ), Vector3(dirX, dirY, dirZ));
}

Ray::Ray(const Ray& copy)
{
    set(copy);
}

Ray::~Ray()
{
}

const Vector3& Ray::getOrigin() const
{
    return _origin;
}

void Ray::setOrigin(const Vector3& origin)
{
    _origin = origin;
}

void Ray::setOrigin(float x, float y, float z)
{
    _origin.set(x, y, z);
}

const Vector3& Ray::getDirection() const
{
    return _direction;
}

void Ray::setDirection(const Vector3& direction)
{
    _direction = direction;
    normalize();
}

void Ray::setDirection(float x, float y, float z)
{
    _direction.set(x, y, z);
    normalize();
}

float Ray::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

float Ray::intersects(const BoundingBox& box) const
{
    return box.intersects(*this);
}

float Ray::intersects(const Frustum& frustum) const
{
    // Clip the ray against each plane in turn: a plane the ray heads into
    // can only move the entry later, one it heads out of the exit earlier.
    const Plane* planes[] = {&frustum.getNear(), &frustum.getFar(), &frustum.getLeft(),
                             &frustum.getRight(), &frustum.getBottom(), &frustum.getTop()};
    // The interval of the ray still inside the planes seen so far: it starts at the origin and has
    // no end yet.
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::infinity();
    for (const Plane* plane : planes)
    {
        // Positive is the inner side of a frustum plane, as the parallel case below relies on.
        float d = plane->distance(_origin);
        if (std::fabs(d) < 1e-6f)
            d = 0.0f;
        const float dp = plane->getNormal().dot(_direction);
        if (dp == 0.0f)
        {
            // Parallel: the ray never changes side.
            if (d < 0.0f)
                return INTERSECTS_NONE;
            continue;
        }
        // Solves d + t * dp = 0: an origin 5 behind the plane (d = -5) with dp = 0.5 crosses at t
        // = 10.
        const float t = -d / dp;
        if (dp > 0.0f)
            enter = t > enter ? t : enter;
        else
            leave = t < leave ? t : leave;
    }
    // The ray left one plane's inner side before reaching another's, for example enter = 10 and
    // leave = 4. A frustum behind the origin also ends here, because leave is then negative while
    // enter is at least 0.
    if (enter > leave)
        return INTERSECTS_NONE;

    // From inside the frustum the only crossing ahead is where the ray leaves it.
    if (enter == 0.0f)
        return leave == std::numeric_limits<float>::infinity() ? 0.0f : leave;
    return enter;
}

float Ray::intersects(const Plane& plane) const
{
    const Vector3& normal = plane.getNormal();
    const float alpha = normal.dot(_origin) + plane.getDistance();
    // Tested before the parallel case, so a ray lying within the plane returns 0 and not a miss.
    if (std::fabs(alpha) < 1e-6f)
        return 0.0f;

    const float dot = normal.dot(_direction);
    if (dot == 0.0f)
        return INTERSECTS_NONE;

    // With alpha = 4 and dot = -0.5 the hit is at 8; with dot = 0.5 it is -8, behind the origin,
    // so a miss.
    const float t = -alpha / dot;
    return t < 0.0f ? INTERSECTS_NONE : t;
}

void Ray::set(const Vector3& origin, const Vector3& direction)
{
    _origin = origin;
    _direction = direction;
    normalize();
}

void Ray::set(const Ray& ray)
{
    _origin = ray._origin;
    _direction = ray._direction;
    normalize();
}

void Ray::transform(const Matrix& matrix)
{
    matrix.transformPoint(&_origin);
    matrix.transformVector(&_direction);
    // A matrix that scales by 2 would leave a direction of length 2, and later intersection
    // results would no longer be distances.
    _direction.normalize();
}

Ray& Ray::operator=(const Ray& ray)
{
    set(ray);
    return *this;
}

void Ray::normalize()
{
    // Dividing by a zero length would turn the components into NaN, so a zero direction is kept
    // and reported.
    if (_direction.x == 0.0f && _direction.y == 0.0f && _direction.z == 0.0f)
    {
        GP_ERROR("Invalid ray object; a ray's direction must be non-zero.");
        return;
    }

    const float factor =
        1.0f / std::sqrt(_direction.x * _direction.x + _direction.y * _direction.y + _direction.z * _direction.z);
    // An already unit direction is left bit for bit as it was, so repeated copies do not drift.
    if (factor != 1.0f)
    {
        _direction.x *= factor;
        _direction.y *= factor;
        _direction.z *= factor;
    }
}

}
