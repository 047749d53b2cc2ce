#ifndef GAMEPLAY_FRUSTUM_H_
#define GAMEPLAY_FRUSTUM_H_

#include "math/Matrix.h"
#include "math/Plane.h"

namespace gameplay
{

class BoundingBox;
class BoundingSphere;
class Ray;

/**
 * The six planes of a view-projection matrix, normals pointing inward, so a
 * point inside has a positive distance to every plane. The planes are
 * rebuilt only when the matrix is set.
 */
class Frustum
{
public:
    /** The identity matrix's frustum: the cube from -1 to 1 on each axis. */
    Frustum();

    Frustum(const Matrix& matrix);

    Frustum(const Frustum& frustum);

    ~Frustum();

    const Plane& getNear() const;

    const Plane& getFar() const;

    const Plane& getLeft() const;

    const Plane& getRight() const;

    const Plane& getBottom() const;

    const Plane& getTop() const;

    void getMatrix(Matrix* dst) const;

    /**
     * Writes the eight corners in BoundingBox's corner order: near face 0 to 3,
     * far face 4 to 7. A corner whose three planes do not meet in one point
     * is left unwritten.
     */
    void getCorners(Vector3* corners) const;

    /** Near top left, near bottom left, near bottom right, near top right. */
    void getNearCorners(Vector3* corners) const;

    /** Far top right, far bottom right, far bottom left, far top left. */
    void getFarCorners(Vector3* corners) const;

    /** Strictly inside: a point on a face is outside. */
    bool intersects(const Vector3& point) const;

    bool intersects(float x, float y, float z) const;

    bool intersects(const BoundingSphere& sphere) const;

    bool intersects(const BoundingBox& box) const;

    float intersects(const Plane& plane) const;

    float intersects(const Ray& ray) const;

    void set(const Frustum& frustum);

    void set(const Matrix& matrix);

    Frustum& operator=(const Frustum& frustum);

private:
    void updatePlanes();

    Plane _near;
    Plane _far;
    Plane _bottom;
    Plane _top;
    Plane _left;
    Plane _right;
    Matrix _matrix;
};

}

#endif
