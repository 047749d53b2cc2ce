// Planes: distance, intersection of three planes, intersection tests, transform.
#include "math/Plane.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Ray.h"

#include <cmath>

namespace gameplay
{

// The default is the plane y = 0 with its front side facing up.
Plane::Plane() : _normal(0.0f, 1.0f, 0.0f), _distance(0.0f)
{
}

Plane::Plane(const Vector3& normal, float distance)
{
    set(normal, distance);
}

Plane::Plane(float normalX, float normalY, float normalZ, float distance)
{
    set(Vector3(normalX, normalY, normalZ), distance);
}

Plane::Plane(const Plane& copy) : _normal(copy._normal), _distance(copy._distance)
{
}

Plane::~Plane()
{
}

const Vector3& Plane::getNormal() const
{
    return _normal;
}

void Plane::setNormal(const Vector3& normal)
{
    // normalize() rescales the stored distance along with the new normal: with a distance of 10,
    // setting (0, 3, 4) leaves (0, 0.6, 0.8) and 2.
    _normal = normal;
    normalize();
}

void Plane::setNormal(float x, float y, float z)
{
    _normal.set(x, y, z);
    normalize();
}

float Plane::getDistance() const
{
    return _distance;
}

void Plane::setDistance(float distance)
{
    // Stored as given, so it must already be measured against the normalized normal.
    _distance = distance;
}

// Signed: positive on the side the normal points to, negative behind it, zero on the plane. It is
// a true length only while the normal has unit length.
float Plane::distance(const Vector3& point) const
{
    return _normal.x * point.x + _normal.y * point.y + _normal.z * point.z + _distance;
}

// Solves the three plane equations by Cramer's rule with cross products. For x = 2, y = 3 and z =
// 4 the distances are -2, -3 and -4, det is 1 and the point is (2, 3, 4).
void Plane::intersection(const Plane& p1, const Plane& p2, const Plane& p3, Vector3* point)
{
    const Vector3& p = p1._normal;
    const Vector3& q = p2._normal;
    const Vector3& r = p3._normal;

    Vector3 qr, rp, pq;
    Vector3::cross(q, r, &qr);
    Vector3::cross(r, p, &rp);
    Vector3::cross(p, q, &pq);

    const float det = p.dot(qr);
    // A near-zero triple product means the normals do not span space, so there is no single common
    // point. The point is then left unwritten, and nothing is returned to tell the caller.
    if (std::fabs(det) <= 1e-6f)
        return;

    // Minus the distance for unit normals; the dot products keep it right for others.
    const float kp = -p1._distance * p.dot(p);
    const float kq = -p2._distance * q.dot(q);
    const float kr = -p3._distance * r.dot(r);
    const float invDet = 1.0f / det;
    point->set((kp * qr.x + kq * rp.x + kr * pq.x) * invDet, (kp * qr.y + kq * rp.y + kr * pq.y) * invDet,
               (kp * qr.z + kq * rp.z + kr * pq.z) * invDet);
}

float Plane::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

float Plane::intersects(const BoundingBox& box) const
{
    return box.intersects(*this);
}

// Classifies the eight corners by sign. The first corner picks the side, and one corner on the
// plane or across it is enough to report an intersection.
float Plane::intersects(const Frustum& frustum) const
{
    Vector3 corners[8];
    frustum.getCorners(corners);

    const float d = distance(corners[0]);
    if (d > 0.0f)
    {
        for (int i = 1; i < 8; ++i)
        {
            if (distance(corners[i]) <= 0.0f)
                return INTERSECTS_INTERSECTING;
        }
        return INTERSECTS_FRONT;
    }
    if (d < 0.0f)
    {
        for (int i = 1; i < 8; ++i)
        {
            if (distance(corners[i]) >= 0.0f)
                return INTERSECTS_INTERSECTING;
        }
        return INTERSECTS_BACK;
    }
    return INTERSECTS_INTERSECTING;
}

// Planes that are not parallel always meet, so only parallel ones need a side. Against y = 0
// facing up, the plane y = 5 gives the point (0, 5, 0), at distance 5: in front.
float Plane::intersects(const Plane& plane) const
{
    if (!isParallel(plane))
        return INTERSECTS_INTERSECTING;

    // A point on the other plane tells on which side of this one it lies;
    // for a plane that coincides with this one, it lies on both.
    const Vector3 onOther = plane._normal * -plane._distance;
    const float d = distance(onOther);
    if (d > 0.0f)
        return INTERSECTS_FRONT;
    if (d < 0.0f)
        return INTERSECTS_BACK;
    return INTERSECTS_INTERSECTING;
}

float Plane::intersects(const Ray& ray) const
{
    const float d = distance(ray.getOrigin());
    if (d == 0.0f)
        return INTERSECTS_INTERSECTING;

    // The sign of dp tells whether the ray moves along the normal or against it. It reaches the
    // plane only when that movement is opposite in sign to the origin's distance d.
    const float dp = _normal.dot(ray.getDirection());
    if (dp > 0.0f)
        return d < 0.0f ? INTERSECTS_INTERSECTING : INTERSECTS_FRONT;
    if (dp < 0.0f)
        return d > 0.0f ? INTERSECTS_INTERSECTING : INTERSECTS_BACK;
    // Parallel: the ray stays on its origin's side.
    return d > 0.0f ? INTERSECTS_FRONT : INTERSECTS_BACK;
}

bool Plane::isParallel(const Plane& plane) const
{
    Vector3 cross;
    Vector3::cross(_normal, plane._normal, &cross);
    // The comparison is exact, with no tolerance. Opposite normals count as parallel, and so does
    // a zero normal with any other.
    return cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f;
}

void Plane::set(const Vector3& normal, float distance)
{
    _normal = normal;
    _distance = distance;
    normalize();
}

void Plane::set(const Plane& plane)
{
    // Copied as they are: the source's values have already been through its own normalization.
    _normal = plane._normal;
    _distance = plane._distance;
}

// Moves the plane with the points that matrix transforms. A matrix that cannot be inverted leaves
// the plane unchanged.
void Plane::transform(const Matrix& matrix)
{
    Matrix inverted;
    if (!matrix.invert(&inverted))
        return;

    // (normal, distance) times the inverse: the transpose of the inverse applied to the plane.
    const float* m = inverted.m;
    // All four results are formed before any member is written, since each reads the old normal
    // and distance. Translating y = 0 by (0, 5, 0) puts -5 in m[13], giving d = -5, the plane y =
    // 5.
    const float nx = _normal.x * m[0] + _normal.y * m[1] + _normal.z * m[2] + _distance * m[3];
    const float ny = _normal.x * m[4] + _normal.y * m[5] + _normal.z * m[6] + _distance * m[7];
    const float nz = _normal.x * m[8] + _normal.y * m[9] + _normal.z * m[10] + _distance * m[11];
    const float d = _normal.x * m[12] + _normal.y * m[13] + _normal.z * m[14] + _distance * m[15];

    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length < 2e-37f)
    {
        // A plane without a normal (the transform of a zero normal) cannot be rescaled.
        _normal.set(nx, ny, nz);
        _distance = d;
        return;
    }
    // Scaling changes the normal's length, so both parts are divided by it. Doubling y = 1 gives
    // (0, 0.5, 0) and -1, which become (0, 1, 0) and -2.
    _normal.set(nx / length, ny / length, nz / length);
    _distance = d / length;
}

Plane& Plane::operator=(const Plane& plane)
{
    set(plane);
    return *this;
}

void Plane::normalize()
{
    // A zero normal has no direction to keep; returning here avoids a division by zero and leaves
    // the distance as it was.
    if (_normal.x == 0.0f && _normal.y == 0.0f && _normal.z == 0.0f)
        return;

    const float factor = 1.0f / std::sqrt(_normal.x * _normal.x + _normal.y * _normal.y + _normal.z * _normal.z);
    if (factor != 1.0f)
    {
        _normal.x *= factor;
        _normal.y *= factor;
        _normal.z *= factor;
        // The distance takes the same factor, so the equation still describes the same set of
        // points.
        _distance *= factor;
    }
}

}
