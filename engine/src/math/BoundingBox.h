#ifndef GAMEPLAY_BOUNDINGBOX_H_
#define GAMEPLAY_BOUNDINGBOX_H_

#include "math/Vector3.h"

namespace gameplay
{

class BoundingSphere;
class Frustum;
class Matrix;
class Plane;
class Ray;

/**
 * An axis-aligned box given by its min and max corners. Nothing keeps min
 * below max; a box whose corners coincide is empty.
 */
class BoundingBox
{
public:
    Vector3 min;
    Vector3 max;

    /** Both corners at the origin. */
    BoundingBox();

    BoundingBox(const Vector3& min, const Vector3& max);

    BoundingBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);

    BoundingBox(const BoundingBox& copy);

    ~BoundingBox();

    /** The shared all-zero box. */
    static const BoundingBox& empty();

    /**
     * Writes the eight corners: the near face (z = max.z) first, from its top
     * left counter-clockwise (0 to 3), then the far face (z = min.z) from its
     * top right (4 to 7).
     */
    void getCorners(Vector3* dst) const;

    Vector3 getCenter() const;

    void getCenter(Vector3* dst) const;

    /** Boxes that share only a face or an edge intersect. */
    bool intersects(const BoundingBox& box) const;

    bool intersects(const BoundingSphere& sphere) const;

    /** False only when the box lies wholly behind one of the frustum's planes. */
    bool intersects(const Frustum& frustum) const;

    /** One of Plane's INTERSECTS_ results. */
    float intersects(const Plane& plane) const;

    /** The distance to the entry point (negative when the origin is inside), or -1. */
    float intersects(const Ray& ray) const;

    /** True when min equals max. */
    bool isEmpty() const;

    /** Grows to take in box; an empty or zero box is not skipped (the zero box adds the origin). */
    void merge(const BoundingBox& box);

    void merge(const BoundingSphere& sphere);

    void set(const Vector3& min, const Vector3& max);

    void set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);

    void set(const BoundingBox& box);

    /** The box around the sphere. */
    void set(const BoundingSphere& sphere);

    /** Becomes the box around the eight transformed corners. */
    void transform(const Matrix& matrix);

    BoundingBox& operator=(const BoundingBox& box);
};

}

#endif
