#ifndef GAMEPLAY_PLANE_H_
#define GAMEPLAY_PLANE_H_

#include "math/Vector3.h"

namespace gameplay
{

class BoundingBox;
class BoundingSphere;
class Frustum;
class Matrix;
class Ray;

/**
 * A plane: the points p with normal . p + distance = 0. A point is in front
 * when that expression is positive. The constructors and normal setters make
 * the normal unit length and rescale the distance with it (a zero normal is
 * left as it is).
 */
class Plane
{
public:
    /** Results of the classification tests, returned as floats. */
    static constexpr int INTERSECTS_INTERSECTING = 0;
    static constexpr int INTERSECTS_FRONT = 1;
    static constexpr int INTERSECTS_BACK = -1;

    /** Normal (0, 1, 0), distance 0. */
    Plane();

    Plane(const Vector3& normal, float distance);

    Plane(float normalX, float normalY, float normalZ, float distance);

    /** Copies without normalizing. */
    Plane(const Plane& copy);

    ~Plane();

    const Vector3& getNormal() const;

    /** Stores the normal, then normalizes (which rescales the distance too). */
    void setNormal(const Vector3& normal);

    void setNormal(float x, float y, float z);

    float getDistance() const;

    /** Stores the distance only. */
    void setDistance(float distance);

    /** The signed distance of a point: positive in front. */
    float distance(const Vector3& point) const;

    /**
     * Writes the point shared by three planes. When they do not meet in a
     * single point (two or more parallel) the point is left untouched.
     */
    static void intersection(const Plane& p1, const Plane& p2, const Plane& p3, Vector3* point);

    float intersects(const BoundingSphere& sphere) const;

    float intersects(const BoundingBox& box) const;

    /** Classifies the frustum's eight corners. */
    float intersects(const Frustum& frustum) const;

    /**
     * Planes that are not parallel intersect; a parallel one is in front or
     * behind, and one that coincides with this plane intersects it.
     */
    float intersects(const Plane& plane) const;

    /**
     * INTERSECTS_INTERSECTING when the ray starts on the plane or heads into it;
     * otherwise the side of its origin (a ray parallel to the plane never
     * crosses it).
     */
    float intersects(const Ray& ray) const;

    /** True when the normals are parallel (their cross product is exactly zero). */
    bool isParallel(const Plane& plane) const;

    void set(const Vector3& normal, float distance);

    void set(const Plane& plane);

    /** Transforms by the inverse transpose of matrix; a singular matrix leaves the plane unchanged. */
    void transform(const Matrix& matrix);

    Plane& operator=(const Plane& plane);

private:
    void normalize();

    Vector3 _normal;
    float _distance;
};

}

#endif
