#ifndef GAMEPLAY_RAY_H_
#define GAMEPLAY_RAY_H_

#include "math/Vector3.h"

namespace gameplay
{

class BoundingBox;
class BoundingSphere;
class Frustum;
class Matrix;
class Plane;

/**
 * A half-line from an origin along a unit direction. Every constructor and
 * setter normalizes the direction; a zero direction logs an error and stays
 * zero. Intersection tests return a distance along the ray, or
 * INTERSECTS_NONE (-1) when it misses.
 */
class Ray
{
public:
    static constexpr int INTERSECTS_NONE = -1;

    /** Origin (0, 0, 0), direction (0, 0, 1). */
    Ray();

    Ray(const Vector3& origin, const Vector3& direction);

    Ray(float originX, float originY, float originZ, float dirX, float dirY, float dirZ);

    /** Copies, then normalizes the direction again. */
    Ray(const Ray& copy);

    ~Ray();

    const Vector3& getOrigin() const;

    void setOrigin(const Vector3& origin);

    void setOrigin(float x, float y, float z);

    const Vector3& getDirection() const;

    void setDirection(const Vector3& direction);

    void setDirection(float x, float y, float z);

    float intersects(const BoundingSphere& sphere) const;

    float intersects(const BoundingBox& box) const;

    /**
     * The distance at which the ray enters the frustum; when it starts inside,
     * the distance at which it leaves. -1 when it misses.
     */
    float intersects(const Frustum& frustum) const;

    /** 0 when the origin lies on the plane; -1 when the ray is parallel to it or points away. */
    float intersects(const Plane& plane) const;

    void set(const Vector3& origin, const Vector3& direction);

    void set(const Ray& ray);

    /** Moves the origin as a point and turns the direction as a vector, then renormalizes it quietly. */
    void transform(const Matrix& matrix);

    Ray& operator=(const Ray& ray);

private:
    void normalize();

    Vector3 _origin;
    Vector3 _direction;
};

}

#endif
