// Axis-aligned boxes: corners, intersection with boxes, spheres, frusta, planes and rays, merge, transform.
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gameplay
{

// Represents an axis-aligned box by its two corners and works out its queries axis by axis. The
// constructors and setters store corners as given, so the tests rely on the caller to keep min at
// or below max. The frustum test repeats the plane test, the sphere test is handed to
// BoundingSphere, and the ray test narrows one shared interval through clipSlab. Merging only
// moves the corners outward, while transform rebuilds both from the points that getCorners lists.
BoundingBox::BoundingBox()
{
}

BoundingBox::BoundingBox(const Vector3& min, const Vector3& max) : min(min), max(max)
{
}

BoundingBox::BoundingBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
    : min(minX, minY, minZ), max(maxX, maxY, maxZ)
{
}

BoundingBox::BoundingBox(const BoundingBox& copy) : min(copy.min), max(copy.max)
{
}

BoundingBox::~BoundingBox()
{
}

const BoundingBox& BoundingBox::empty()
{
    // Built on the first call and kept until the program ends, so the reference can be held.
    static const BoundingBox value;
    return value;
}

// dst needs room for eight vectors. An empty box writes the same point eight times.
void BoundingBox::getCorners(Vector3* dst) const
{
    // Near face (max.z), seen from +z: left top, left bottom, right bottom, right top.
    dst[0].set(min.x, max.y, max.z);
    dst[1].set(min.x, min.y, max.z);
    dst[2].set(max.x, min.y, max.z);
    dst[3].set(max.x, max.y, max.z);
    // Far face (min.z): right top, right bottom, left bottom, left top.
    dst[4].set(max.x, max.y, min.z);
    dst[5].set(max.x, min.y, min.z);
    dst[6].set(min.x, min.y, min.z);
    dst[7].set(min.x, max.y, min.z);
}

Vector3 BoundingBox::getCenter() const
{
    Vector3 center;
    getCenter(&center);
    return center;
}

void BoundingBox::getCenter(Vector3* dst) const
{
    // Adding half the extent to min avoids the sum min + max, which could overflow for huge
    // coordinates of one sign. From 2 to 6 this gives 2 + 4 * 0.5 = 4.
    dst->set(min.x + (max.x - min.x) * 0.5f, min.y + (max.y - min.y) * 0.5f, min.z + (max.z - min.z) * 0.5f);
}

bool BoundingBox::intersects(const BoundingBox& box) const
{
    // Two ranges overlap exactly when one of them starts inside the other, and the boxes meet only
    // if that holds on all three axes. For 0 to 2 against 1 to 3, the second half succeeds because
    // 1 lies in 0 to 2.
    return ((min.x >= box.min.x && min.x <= box.max.x) || (box.min.x >= min.x && box.min.x <= max.x)) &&
           ((min.y >= box.min.y && min.y <= box.max.y) || (box.min.y >= min.y && box.min.y <= max.y)) &&
           ((min.z >= box.min.z && min.z <= box.max.z) || (box.min.z >= min.z && box.min.z <= max.z));
}

bool BoundingBox::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

bool BoundingBox::intersects(const Frustum& frustum) const
{
    // A box near a frustum corner can be outside without lying wholly behind a single plane, so
    // true means "may be visible".
    return intersects(frustum.getNear()) != Plane::INTERSECTS_BACK &&
           intersects(frustum.getFar()) != Plane::INTERSECTS_BACK &&
           intersects(frustum.getLeft()) != Plane::INTERSECTS_BACK &&
           intersects(frustum.getRight()) != Plane::INTERSECTS_BACK &&
           intersects(frustum.getBottom()) != Plane::INTERSECTS_BACK &&
           intersects(frustum.getTop()) != Plane::INTERSECTS_BACK;
}

float BoundingBox::intersects(const Plane& plane) const
{
    const Vector3 center((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    const float d = plane.distance(center);

    // The box's half extent projected onto the normal.
    const Vector3& n = plane.getNormal();
    // The absolute values pick the corner farthest along the normal, whichever way it points. Half
    // extents of 1 and normal (0.6, 0.8, 0) give 1.4, so a center at distance 1 intersects and one
    // at -2 is behind.
    const float extent = std::fabs((max.x - min.x) * 0.5f * n.x) + std::fabs((max.y - min.y) * 0.5f * n.y) +
                         std::fabs((max.z - min.z) * 0.5f * n.z);

    if (extent >= std::fabs(d))
        return Plane::INTERSECTS_INTERSECTING;
    return d > 0.0f ? Plane::INTERSECTS_FRONT : Plane::INTERSECTS_BACK;
}

namespace
{

// Narrows [tmin, tmax] to where the ray is between one pair of faces; false
// when nothing is left ahead of the origin. A zero direction component gives
// infinite bounds.
bool clipSlab(float boxMin, float boxMax, float origin, float direction, float* tmin, float* tmax)
{
    const float div = 1.0f / direction;
    float entry, exit;
    // The sign of the direction decides which face is met first. For a box from 2 to 4, origin 10
    // and direction -1, entry is (4 - 10) * -1 = 6 and exit is 8.
    if (div >= 0.0f)
    {
        entry = (boxMin - origin) * div;
        exit = (boxMax - origin) * div;
    }
    else
    {
        entry = (boxMax - origin) * div;
        exit = (boxMin - origin) * div;
    }
    *tmin = std::max(entry, *tmin);
    *tmax = std::min(exit, *tmax);
    return !(*tmin > *tmax || *tmax < 0.0f);
}

}

float BoundingBox::intersects(const Ray& ray) const
{
    const Vector3& origin = ray.getOrigin();
    const Vector3& direction = ray.getDirection();

    // Starts with the whole line; each axis can only shrink it. From the origin along +x, a box
    // from (2, -1, -1) to (4, 1, 1) leaves 2 to 4 and returns 2.
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    if (!clipSlab(min.x, max.x, origin.x, direction.x, &tmin, &tmax) ||
        !clipSlab(min.y, max.y, origin.y, direction.y, &tmin, &tmax) ||
        !clipSlab(min.z, max.z, origin.z, direction.z, &tmin, &tmax))
        return Ray::INTERSECTS_NONE;
    return tmin;
}

bool BoundingBox::isEmpty() const
{
    // An exact comparison on all axes: a box that is flat on one axis only is not empty.
    return min.x == max.x && min.y == max.y && min.z == max.z;
}

void BoundingBox::merge(const BoundingBox& box)
{
    min.set(std::min(min.x, box.min.x), std::min(min.y, box.min.y), std::min(min.z, box.min.z));
    max.set(std::max(max.x, box.max.x), std::max(max.y, box.max.y), std::max(max.z, box.max.z));
}

void BoundingBox::merge(const BoundingSphere& sphere)
{
    const Vector3& c = sphere.center;
    const float r = sphere.radius;
    min.set(std::min(min.x, c.x - r), std::min(min.y, c.y - r), std::min(min.z, c.z - r));
    max.set(std::max(max.x, c.x + r), std::max(max.y, c.y + r), std::max(max.z, c.z + r));
}

void BoundingBox::set(const Vector3& min, const Vector3& max)
{
    this->min = min;
    this->max = max;
}

void BoundingBox::set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    min.set(minX, minY, minZ);
    max.set(maxX, maxY, maxZ);
}

void BoundingBox::set(const BoundingBox& box)
{
    min = box.min;
    max = box.max;
}

void BoundingBox::set(const BoundingSphere& sphere)
{
    const Vector3& c = sphere.center;
    const float r = sphere.radius;
    min.set(c.x - r, c.y - r, c.z - r);
    max.set(c.x + r, c.y + r, c.z + r);
}

void BoundingBox::transform(const Matrix& matrix)
{
    Vector3 corners[8];
    // All eight corners are needed because a rotation can make a different one extreme on each
    // axis. The result can grow with repeated use: a square from -1 to 1 turned 45 degrees spans
    // about -1.41 to 1.41, and turning it back gives -2 to 2.
    getCorners(corners);
    for (Vector3& corner : corners)
        matrix.transformPoint(&corner);

    // Seeded with a real corner; starting from zero would pull the origin into the box.
    Vector3 newMin = corners[0];
    Vector3 newMax = corners[0];
    for (int i = 1; i < 8; ++i)
    {
        const Vector3& p = corners[i];
        newMin.set(std::min(newMin.x, p.x), std::min(newMin.y, p.y), std::min(newMin.z, p.z));
        newMax.set(std::max(newMax.x, p.x), std::max(newMax.y, p.y), std::max(newMax.z, p.z));
    }
    min = newMin;
    max = newMax;
}

BoundingBox& BoundingBox::operator=(const BoundingBox& box)
{
    set(box);
    return *this;
}

}
