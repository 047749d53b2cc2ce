#ifndef GAMEPLAY_BOUNDINGSPHERE_H_
#define GAMEPLAY_BOUNDINGSPHERE_H_

#include "math/Vector3.h"

namespace gameplay
{

class BoundingBox;
class Frustum;
class Matrix;
class Plane;
class Ray;

/** A sphere given by its center and radius; radius 0 is empty. */
class BoundingSphere
{
public:
    Vector3 center;
    float radius;

    /** Center at the origin, radius 0. */
    BoundingSphere();

    BoundingSphere(const Vector3& center, float radius);

    BoundingSphere(const BoundingSphere& copy);

    ~BoundingSphere();

    /** The shared all-zero sphere. */
    static const BoundingSphere& empty();

    /** Spheres that touch intersect. */
    bool intersects(const BoundingSphere& sphere) const;

    bool intersects(const BoundingBox& box) const;

    /** False only when the sphere lies wholly behind one of the frustum's planes. */
    bool intersects(const Frustum& frustum) const;

    /** One of Plane's INTERSECTS_ results. */
    float intersects(const Plane& plane) const;

    /**
     * The distance to the nearer crossing in front of the origin; from inside,
     * to the far crossing; -1 when the ray misses or the sphere lies wholly
     * behind the origin.
     */
    float intersects(const Ray& ray) const;

    bool isEmpty() const;

    /** Grows to the smallest sphere holding both; an empty sphere counts as the point at its center. */
    void merge(const BoundingSphere& sphere);

    /** Grows to take in the box's farthest corner; an empty box changes nothing. */
    void merge(const BoundingBox& box);

    void set(const Vector3& center, float radius);

    void set(const BoundingSphere& sphere);

    /** The sphere through the box's corners. */
    void set(const BoundingBox& box);

    /**
     * Moves the center as a point and scales the radius by the largest absolute
     * axis scale, so a mirroring matrix never shrinks the sphere.
     */
    void transform(const Matrix& matrix);

    BoundingSphere& operator=(const BoundingSphere& sphere);
};

}

#endif
