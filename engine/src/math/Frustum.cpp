// The six inward planes of a view-projection matrix, its corners and intersection tests.
#include "math/Frustum.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Ray.h"

namespace gameplay
{

// Keeps a copy of a matrix together with the six planes read from it. Setting a matrix stores it
// and rebuilds the planes at once, so both agree whenever a query runs; copying another frustum
// takes over its planes and matrix without recomputing them. Corners come from intersecting three
// planes at a time and point containment from signed distances, while the tests against boxes,
// spheres, planes and rays are handed to those types.
Frustum::Frustum()
{
    set(Matrix::identity());
}

Frustum::Frustum(const Matrix& matrix)
{
    set(matrix);
}

Frustum::Frustum(const Frustum& frustum)
{
    set(frustum);
}

Frustum::~Frustum()
{
}

const Plane& Frustum::getNear() const
{
    return _near;
}

const Plane& Frustum::getFar() const
{
    return _far;
}

const Plane& Frustum::getLeft() const
{
    return _left;
}

const Plane& Frustum::getRight() const
{
    return _right;
}

const Plane& Frustum::getBottom() const
{
    return _bottom;
}

const Plane& Frustum::getTop() const
{
    return _top;
}

void Frustum::getMatrix(Matrix* dst) const
{
    dst->set(_matrix);
}

// The array must have room for eight vectors, because the far corners are written from element 4
// on.
void Frustum::getCorners(Vector3* corners) const
{
    getNearCorners(corners);
    getFarCorners(corners + 4);
}

void Frustum::getNearCorners(Vector3* corners) const
{
    Plane::intersection(_near, _left, _top, &corners[0]);
    Plane::intersection(_near, _left, _bottom, &corners[1]);
    Plane::intersection(_near, _right, _bottom, &corners[2]);
    Plane::intersection(_near, _right, _top, &corners[3]);
}

// The far face starts on the right and runs the other way round from the near face, so element 0
// here lies behind near corner 3, both being top right.
void Frustum::getFarCorners(Vector3* corners) const
{
    Plane::intersection(_far, _right, _top, &corners[0]);
    Plane::intersection(_far, _right, _bottom, &corners[1]);
    Plane::intersection(_far, _left, _bottom, &corners[2]);
    Plane::intersection(_far, _left, _top, &corners[3]);
}

bool Frustum::intersects(const Vector3& point) const
{
    return _near.distance(point) > 0.0f && _far.distance(point) > 0.0f && _left.distance(point) > 0.0f &&
           _right.distance(point) > 0.0f && _top.distance(point) > 0.0f && _bottom.distance(point) > 0.0f;
}

bool Frustum::intersects(float x, float y, float z) const
{
    return intersects(Vector3(x, y, z));
}

bool Frustum::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

bool Frustum::intersects(const BoundingBox& box) const
{
    return box.intersects(*this);
}

float Frustum::intersects(const Plane& plane) const
{
    return plane.intersects(*this);
}

float Frustum::intersects(const Ray& ray) const
{
    return ray.intersects(*this);
}

void Frustum::set(const Frustum& frustum)
{
    _near = frustum._near;
    _far = frustum._far;
    _bottom = frustum._bottom;
    _top = frustum._top;
    _left = frustum._left;
    _right = frustum._right;
    _matrix.set(frustum._matrix);
}

// The matrix has to be stored first: updatePlanes() reads _matrix, not the argument.
void Frustum::set(const Matrix& matrix)
{
    _matrix.set(matrix);
    updatePlanes();
}

Frustum& Frustum::operator=(const Frustum& frustum)
{
    set(frustum);
    return *this;
}

void Frustum::updatePlanes()
{
    // Row i of the matrix is m[i], m[4 + i], m[8 + i], m[12 + i]; each plane is
    // row 3 plus or minus another row, so points inside get positive distances.
    const float* m = _matrix.m;
    // A point is in clip range when w + z and w - z are both positive, and likewise for y and x.
    // With the identity matrix the near plane gets normal (0, 0, 1) and constant 1, which puts it
    // at z = -1.
    _near.set(Vector3(m[3] + m[2], m[7] + m[6], m[11] + m[10]), m[15] + m[14]);
    _far.set(Vector3(m[3] - m[2], m[7] - m[6], m[11] - m[10]), m[15] - m[14]);
    _bottom.set(Vector3(m[3] + m[1], m[7] + m[5], m[11] + m[9]), m[15] + m[13]);
    _top.set(Vector3(m[3] - m[1], m[7] - m[5], m[11] - m[9]), m[15] - m[13]);
    _left.set(Vector3(m[3] + m[0], m[7] + m[4], m[11] + m[8]), m[15] + m[12]);
    _right.set(Vector3(m[3] - m[0], m[7] - m[4], m[11] - m[8]), m[15] - m[12]);
}

}
