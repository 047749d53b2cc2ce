// 4x4 column-major matrices: the builders (look-at, projections, billboards, reflection, scale,
// rotation, translation), decomposition, inverse, products and the in-place operations.
#include "math/Matrix.h"
#include "core/Logger.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace gameplay
{

// Builds and combines 4x4 transforms stored column by column, with the translation in m[12] to
// m[14]. The static builders write to a destination, and the rotate, scale and translate members
// build such a matrix in a local and multiply this one by it. Decomposition and the direction
// getters read the axes from the first three columns, while the determinant and the inverse share
// one set of 2x2 minors. The in-place forms pass this object as the destination of the general
// forms, which therefore have to work when source and destination are the same matrix.
static const float MATRIX_IDENTITY[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

Matrix::Matrix() { std::memcpy(m, MATRIX_IDENTITY, sizeof(m)); }

Matrix::Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

Matrix::Matrix(const float* m) { set(m); }

const Matrix& Matrix::identity()
{
    // Built on the first call, so other static objects can use it during start-up whatever the
    // order of initialisation.
    static const Matrix value;
    return value;
}

const Matrix& Matrix::zero()
{
    static const Matrix value(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return value;
}

void Matrix::createLookAt(const Vector3& eye, const Vector3& target, const Vector3& up, Matrix* dst)
{
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

// Builds a view matrix whose camera looks down its own negative z axis. With the eye at (0, 0, 5),
// the target at the origin and up (0, 1, 0), zaxis is (0, 0, 1), xaxis is (1, 0, 0) and m[14] is
// -5, so the target lands 5 units ahead, at z = -5.
void Matrix::createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ,
                          float targetPositionX, float targetPositionY, float targetPositionZ,
                          float upX, float upY, float upZ, Matrix* dst)
{
    const Vector3 eye(eyePositionX, eyePositionY, eyePositionZ);
    Vector3 up(upX, upY, upZ);
    up.normalize();

    Vector3 zaxis(targetPositionX, targetPositionY, targetPositionZ);
    // zaxis goes in as the target and comes out as eye minus target, so it points backwards, away
    // from what is looked at.
    Vector3::subtract(eye, zaxis, &zaxis);
    zaxis.normalize();

    // Degenerate inputs (up along the view line, eye on the target) give zero
    // axes rather than NaN, because normalize leaves zero vectors alone.
    Vector3 xaxis;
    Vector3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    // zaxis and xaxis are already perpendicular, so this cross product replaces the caller's up
    // vector, which need only point roughly upward, with one at right angles to both.
    Vector3 yaxis;
    Vector3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* r = dst->m;
    // The axes are laid across the rows, the transpose of a matrix that has them as columns. For
    // perpendicular unit axes this is the inverse, turning world directions into camera
    // directions.
    r[0] = xaxis.x;
    r[1] = yaxis.x;
    r[2] = zaxis.x;
    r[3] = 0.0f;
    r[4] = xaxis.y;
    r[5] = yaxis.y;
    r[6] = zaxis.y;
    r[7] = 0.0f;
    r[8] = xaxis.z;
    r[9] = yaxis.z;
    r[10] = zaxis.z;
    r[11] = 0.0f;
    // The eye is projected on each axis and negated, so the eye itself maps to the origin.
    r[12] = -Vector3::dot(xaxis, eye);
    r[13] = -Vector3::dot(yaxis, eye);
    r[14] = -Vector3::dot(zaxis, eye);
    r[15] = 1.0f;
}

void Matrix::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Matrix* dst)
{
    // Converts degrees to radians and takes half the angle. A field of view of 90 gives 45
    // degrees, whose tangent of 1 makes factor 1. The angle is the vertical one, since only m[0]
    // is divided by the aspect ratio.
    float theta = fieldOfView * 0.017453292f * 0.5f;
    // A field of view of 0 has a zero tangent, whose reciprocal below would be infinite. The error
    // path returns before the first write, so dst keeps its old contents.
    if (std::fabs(std::fmod(static_cast<double>(theta), static_cast<double>(1.5707964f))) < MathUtil::EPSILON)
    {
        GP_ERROR("Invalid field of view value (%d) causes attempted calculation tan(%d), which is undefined.",
                 static_cast<int>(fieldOfView), static_cast<int>(theta));
        return;
    }
    float f_n = 1.0f / (zFarPlane - zNearPlane);
    float factor = 1.0f / tanf(theta);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    // Together with m[11] = -1, which makes w equal to -z, this maps the near plane to -1 and the
    // far plane to 1 after the division by w. With near 1 and far 3, m[10] is -2 and m[14] is -3:
    // z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    dst->m[10] = -(zNearPlane + zFarPlane) * f_n;
    dst->m[11] = -1.0f;
    dst->m[14] = zFarPlane * -2.0f * zNearPlane * f_n;
}

void Matrix::createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Matrix* dst)
{
    float halfWidth = width / 2.0f;
    float halfHeight = height / 2.0f;
    createOrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, zNearPlane, zFarPlane, dst);
}

// Maps left to right and bottom to top onto -1 to 1. With left 0 and right 800, m[0] is 0.0025 and
// m[12] is -1, so x = 0 gives -1 and x = 800 gives 1. The two values of each pair must differ
// because their difference is a divisor; passing a bottom above top turns y upside down.
void Matrix::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                         float zNearPlane, float zFarPlane, Matrix* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 1.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = zNearPlane / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

// Both billboard forms: cameraForwardVector is null for the form without one.
static void createBillboardHelper(const Vector3& objectPosition, const Vector3& cameraPosition,
                                  const Vector3& cameraUpVector, const Vector3* cameraForwardVector, Matrix* dst)
{
    Vector3 delta(objectPosition, cameraPosition);
    // The squared length is compared, so positions closer than about 0.001 units count as the same
    // place.
    bool isSufficientDelta = delta.lengthSquared() > MathUtil::EPSILON;

    Matrix lookAt;
    bool rotate = cameraForwardVector || isSufficientDelta;
    if (rotate)
    {
        // The forward vector is read only when the two positions nearly coincide, and rotate is
        // then true only if the pointer is not null. Subtracting it makes the billboard's z axis
        // follow the forward vector, in line with the usual case, where that axis points from the
        // camera to the object.
        Vector3 target = isSufficientDelta ? cameraPosition : (objectPosition - *cameraForwardVector);
        Matrix::createLookAt(objectPosition, target, cameraUpVector, &lookAt);
    }

    dst->setIdentity();
    dst->m[12] = objectPosition.x;
    dst->m[13] = objectPosition.y;
    dst->m[14] = objectPosition.z;
    if (rotate)
    {
        // The view's rows become the billboard's axes.
        dst->m[0] = lookAt.m[0];
        dst->m[1] = lookAt.m[4];
        dst->m[2] = lookAt.m[8];
        dst->m[4] = lookAt.m[1];
        dst->m[5] = lookAt.m[5];
        dst->m[6] = lookAt.m[9];
        dst->m[8] = lookAt.m[2];
        dst->m[9] = lookAt.m[6];
        dst->m[10] = lookAt.m[10];
    }
}

// When object and camera coincide there is no direction to face, so this form gives a pure
// translation; the form with a forward vector still rotates.
void Matrix::createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                             const Vector3& cameraUpVector, Matrix* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, nullptr, dst);
}

void Matrix::createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                             const Vector3& cameraUpVector, const Vector3& cameraForwardVector, Matrix* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, &cameraForwardVector, dst);
}

// Maps p to p - 2 (n.p + d) n, which needs a unit normal. For the plane y = 2, with normal (0, 1,
// 0) and distance -2, m[5] is -1 and m[13] is 4, so y = 5 goes to -1 and y = 2 stays in place.
void Matrix::createReflection(const Plane& plane, Matrix* dst)
{
    const Vector3 normal = plane.getNormal();
    const float d = plane.getDistance();
    const float k = -2.0f * d;

    dst->m[0] = 1.0f - 2.0f * normal.x * normal.x;
    dst->m[5] = 1.0f - 2.0f * normal.y * normal.y;
    dst->m[10] = 1.0f - 2.0f * normal.z * normal.z;
    dst->m[1] = dst->m[4] = -2.0f * normal.x * normal.y;
    dst->m[2] = dst->m[8] = -2.0f * normal.x * normal.z;
    dst->m[6] = dst->m[9] = -2.0f * normal.y * normal.z;
    dst->m[3] = dst->m[7] = dst->m[11] = 0.0f;
    dst->m[12] = k * normal.x;
    dst->m[13] = k * normal.y;
    dst->m[14] = k * normal.z;
    dst->m[15] = 1.0f;
}

void Matrix::createScale(const Vector3& scale, Matrix* dst) { createScale(scale.x, scale.y, scale.z, dst); }

// A zero factor gives a zero determinant, so invert() and getRotation() both return false for the
// result.
void Matrix::createScale(float xScale, float yScale, float zScale, Matrix* dst)
{
    std::memcpy(dst->m, MATRIX_IDENTITY, sizeof(dst->m));
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

// Expects a unit quaternion, as nothing here normalizes it; other lengths give a matrix that is
// not a pure rotation, except that an all-zero quaternion gives the identity. For a quarter turn
// about z, z and w are both about 0.7071, so zz2 and wz2 are 1 and the x axis becomes (0, 1, 0).
void Matrix::createRotation(const Quaternion& q, Matrix* dst)
{
    float x2 = q.x + q.x;
    float y2 = q.y + q.y;
    float z2 = q.z + q.z;

    float xx2 = q.x * x2;
    float yy2 = q.y * y2;
    float zz2 = q.z * z2;
    float xy2 = q.x * y2;
    float xz2 = q.x * z2;
    float yz2 = q.y * z2;
    float wx2 = q.w * x2;
    float wy2 = q.w * y2;
    float wz2 = q.w * z2;

    float* r = dst->m;
    r[0] = 1.0f - yy2 - zz2;
    r[1] = xy2 + wz2;
    r[2] = xz2 - wy2;
    r[3] = 0.0f;
    r[4] = xy2 - wz2;
    r[5] = 1.0f - xx2 - zz2;
    r[6] = yz2 + wx2;
    r[7] = 0.0f;
    r[8] = xz2 + wy2;
    r[9] = yz2 - wx2;
    r[10] = 1.0f - xx2 - yy2;
    r[11] = 0.0f;
    r[12] = 0.0f;
    r[13] = 0.0f;
    r[14] = 0.0f;
    r[15] = 1.0f;
}

// The angle is in radians and the axis may have any length above the epsilon. The result is the
// sum of cos(angle) times the identity, 1 - cos(angle) times the axis multiplied by itself, and a
// sine part whose sign differs across the diagonal.
void Matrix::createRotation(const Vector3& axis, float angle, Matrix* dst)
{
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    float n = x * x + y * y + z * z;
    if (n != 1.0f)
    {
        n = sqrtf(n);
        // Written as "not greater" so that a NaN length takes the identity branch too.
        if (!(n > MathUtil::EPSILON))
        {
            // No axis, no rotation: the unnormalized formula would give a
            // uniform scale by cos(angle) instead.
            dst->setIdentity();
            return;
        }
        n = 1.0f / n;
        x *= n;
        y *= n;
        z *= n;
    }

    float c = cosf(angle);
    float s = sinf(angle);
    float t = 1.0f - c;
    float tx = t * x;
    float ty = t * y;
    float tz = t * z;
    float txy = tx * y;
    float txz = tx * z;
    float tyz = ty * z;
    float sx = s * x;
    float sy = s * y;
    float sz = s * z;

    float* r = dst->m;
    r[0] = c + tx * x;
    r[1] = txy + sz;
    r[2] = txz - sy;
    r[3] = 0.0f;
    r[4] = txy - sz;
    r[5] = c + ty * y;
    r[6] = tyz + sx;
    r[7] = 0.0f;
    r[8] = txz + sy;
    r[9] = tyz - sx;
    r[10] = c + tz * z;
    r[11] = 0.0f;
    r[12] = 0.0f;
    r[13] = 0.0f;
    r[14] = 0.0f;
    r[15] = 1.0f;
}

void Matrix::createRotationX(float angle, Matrix* dst)
{
    std::memcpy(dst->m, MATRIX_IDENTITY, sizeof(dst->m));
    float c = cosf(angle);
    float s = sinf(angle);
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// A positive angle turns +z towards +x, the cyclic order that also takes y to z in
// createRotationX() and x to y in createRotationZ(). That is why the negative sine is in m[2],
// below the diagonal, here and above it in the other two.
void Matrix::createRotationY(float angle, Matrix* dst)
{
    std::memcpy(dst->m, MATRIX_IDENTITY, sizeof(dst->m));
    float c = cosf(angle);
    float s = sinf(angle);
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Matrix::createRotationZ(float angle, Matrix* dst)
{
    std::memcpy(dst->m, MATRIX_IDENTITY, sizeof(dst->m));
    float c = cosf(angle);
    float s = sinf(angle);
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Matrix::createTranslation(const Vector3& translation, Matrix* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Matrix::createTranslation(float xTranslation, float yTranslation, float zTranslation, Matrix* dst)
{
    std::memcpy(dst->m, MATRIX_IDENTITY, sizeof(dst->m));
    dst->m[12] = xTranslation;
    dst->m[13] = yTranslation;
    dst->m[14] = zTranslation;
}

void Matrix::add(float scalar) { add(scalar, this); }

void Matrix::add(float scalar, Matrix* dst) const
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m[i] + scalar;
}

void Matrix::add(const Matrix& m) { add(*this, m, this); }

// Each element is read before its own slot is written and no other slot is needed, so dst may be
// either operand.
void Matrix::add(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m1.m[i] + m2.m[i];
}

// Any output may be null. A false result means only that the rotation could not be found:
// translation and scale, if asked for, have been written by then, and the rotation is left as it
// was.
bool Matrix::decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const
{
    if (translation)
        translation->set(m[12], m[13], m[14]);

    if (!scale && !rotation)
        return true;

    Vector3 xaxis(m[0], m[1], m[2]);
    Vector3 yaxis(m[4], m[5], m[6]);
    Vector3 zaxis(m[8], m[9], m[10]);
    float scaleX = xaxis.length();
    float scaleY = yaxis.length();
    float scaleZ = zaxis.length();

    // A mirror shows up as a negative z scale.
    if (determinant() < 0)
        scaleZ = -scaleZ;

    if (scale)
        scale->set(scaleX, scaleY, scaleZ);

    if (!rotation)
        return true;

    // An axis this short has no usable direction, and its reciprocal could overflow to infinity.
    if (scaleX < MathUtil::TOLERANCE || scaleY < MathUtil::TOLERANCE || std::fabs(scaleZ) < MathUtil::TOLERANCE)
        return false;

    xaxis.scale(1.0f / scaleX);
    yaxis.scale(1.0f / scaleY);
    // Dividing by a negative scaleZ flips this axis, which turns a mirrored basis into a proper
    // rotation. A matrix scaling x by -1 comes back as scale (1, 1, -1) and a half turn about y,
    // which multiply out to the same matrix.
    zaxis.scale(1.0f / scaleZ);

    // Each branch divides by one component of the quaternion. The trace branch
    // is used down to a trace of 1e-6, but a small trace carries the rounding
    // of its three near-cancelling terms (a 10% error at 2e-6, for turns close
    // to a half turn), so when a diagonal branch has the larger radicand it is
    // used instead, with the sign that keeps w positive as the trace branch does.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    // For a pure rotation, trace and the three radicands equal 4 times the squares of w, x, y and
    // z. They add up to 4, so the largest is at least 1 and gives a well-conditioned divisor.
    const float radicandX = 1.0f + xaxis.x - yaxis.y - zaxis.z;
    const float radicandY = 1.0f + yaxis.y - xaxis.x - zaxis.z;
    const float radicandZ = 1.0f + zaxis.z - xaxis.x - yaxis.y;

    float x, y, z, w;
    bool positiveW = false;
    int branch;
    if (trace > MathUtil::EPSILON)
    {
        positiveW = true;
        branch = 0;
        if (radicandX > trace && radicandX >= radicandY && radicandX >= radicandZ)
            branch = 1;
        else if (radicandY > trace && radicandY >= radicandZ)
            branch = 2;
        else if (radicandZ > trace)
            branch = 3;
    }
    else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z)
        branch = 1;
    else if (yaxis.y > zaxis.z)
        branch = 2;
    else
        branch = 3;

    if (branch == 0)
    {
        // sqrtf(trace) is 2w, so s is 1 / (4w). Each difference of mirrored elements is 4w times
        // one component, and s reduces it to that component. Without any rotation trace is 4, s is
        // 0.25 and w is 1.
        float s = 0.5f / sqrtf(trace);
        w = 0.25f / s;
        x = (yaxis.z - zaxis.y) * s;
        y = (zaxis.x - xaxis.z) * s;
        z = (xaxis.y - yaxis.x) * s;
    }
    else if (branch == 1)
    {
        // Here s is 1 / (4x), and the sums of mirrored elements are 4xy and 4xz; the next two
        // branches do the same for y and z. A half turn about x has radicandX 4, so s is 0.25 and
        // x is 1.
        float s = 0.5f / sqrtf(radicandX);
        w = (yaxis.z - zaxis.y) * s;
        x = 0.25f / s;
        y = (yaxis.x + xaxis.y) * s;
        z = (zaxis.x + xaxis.z) * s;
    }
    else if (branch == 2)
    {
        float s = 0.5f / sqrtf(radicandY);
        w = (zaxis.x - xaxis.z) * s;
        x = (yaxis.x + xaxis.y) * s;
        y = 0.25f / s;
        z = (zaxis.y + yaxis.z) * s;
    }
    else
    {
        float s = 0.5f / sqrtf(radicandZ);
        w = (xaxis.y - yaxis.x) * s;
        x = (zaxis.x + xaxis.z) * s;
        y = (zaxis.y + yaxis.z) * s;
        z = 0.25f / s;
    }
    // A quaternion and its negative describe the same rotation, so flipping all four signs is
    // harmless. When the trace is at or below the epsilon, w is close to zero and keeps the sign
    // it came out with.
    if (positiveW && w < 0)
    {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    rotation->set(x, y, z, w);
    return true;
}

namespace
{

// The 2x2 minors of the upper (a) and lower (b) row pairs, shared by the
// determinant and the inverse.
struct Minors
{
    // The a values take the element pairs 0-1, 0-2, 0-3, 1-2, 1-3 and 2-3 from the first two
    // groups of four in the array; the b values take the same pairs from the last two.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Each a minor is multiplied by the b minor of the two remaining elements, such as a0 for pair
    // 0-1 with b5 for pair 2-3. The signs belong to that pairing, so reordering the fields means
    // changing this sum and invert() as well.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

}

float Matrix::determinant() const
{
    return Minors(m).determinant();
}

// The result can be ignored, as decompose() fails only when a rotation is asked for. A mirrored
// matrix gives a negative z.
void Matrix::getScale(Vector3* scale) const { decompose(scale, nullptr, nullptr); }

bool Matrix::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

void Matrix::getTranslation(Vector3* translation) const { decompose(nullptr, nullptr, translation); }

// This and the other direction getters copy or negate a column without normalizing it, so the
// vector carries the matrix's scale. Forward is the negated z column, matching a camera that looks
// down negative z.
void Matrix::getUpVector(Vector3* dst) const { dst->set(m[4], m[5], m[6]); }

void Matrix::getDownVector(Vector3* dst) const { dst->set(-m[4], -m[5], -m[6]); }

void Matrix::getLeftVector(Vector3* dst) const { dst->set(-m[0], -m[1], -m[2]); }

void Matrix::getRightVector(Vector3* dst) const { dst->set(m[0], m[1], m[2]); }

void Matrix::getForwardVector(Vector3* dst) const { dst->set(-m[8], -m[9], -m[10]); }

void Matrix::getBackVector(Vector3* dst) const { dst->set(m[8], m[9], m[10]); }

bool Matrix::invert() { return invert(this); }

// Returns false and leaves dst untouched when the determinant is too close to zero or NaN. For a
// scale of 2 on every axis, det is 8 and adj[0] is 2 * 2 = 4, so dst->m[0] becomes 0.5.
bool Matrix::invert(Matrix* dst) const
{
    const Minors minors(m);
    const float a0 = minors.a0, a1 = minors.a1, a2 = minors.a2, a3 = minors.a3, a4 = minors.a4, a5 = minors.a5;
    const float b0 = minors.b0, b1 = minors.b1, b2 = minors.b2, b3 = minors.b3, b4 = minors.b4, b5 = minors.b5;
    const float det = minors.determinant();

    // Written as "not greater" so a NaN determinant fails as well.
    if (!(std::fabs(det) > MathUtil::TOLERANCE))
        return false;

    // The adjugate (transposed cofactors) from the same minors.
    float adj[16];
    // The formulas hold whether the groups of four are read as rows or as columns, because the
    // inverse of a transpose is the transpose of the inverse.
    adj[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    adj[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    adj[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    adj[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;

    adj[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    adj[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    adj[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    adj[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;

    adj[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    adj[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    adj[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    adj[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;

    adj[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    adj[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    adj[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    adj[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    float invDet = 1.0f / det;
    // dst is written only after the whole adjugate has been computed, which is what lets invert()
    // pass this matrix as its own destination.
    for (int i = 0; i < 16; ++i)
        dst->m[i] = adj[i] * invDet;
    return true;
}

// Compares bits, not values with a tolerance: an element one rounding step from 1 fails, and so
// does -0.0, which createRotationX(0) leaves in m[9].
bool Matrix::isIdentity() const { return std::memcmp(m, MATRIX_IDENTITY, sizeof(m)) == 0; }

void Matrix::multiply(float scalar) { multiply(*this, scalar, this); }

void Matrix::multiply(float scalar, Matrix* dst) const { multiply(*this, scalar, dst); }

// Scales all sixteen elements, m[15] included, so it is not a way to enlarge a transform; scale()
// multiplies by a scaling matrix instead.
void Matrix::multiply(const Matrix& m, float scalar, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m.m[i] * scalar;
}

// This matrix is both the first operand and the destination, so the product must not overwrite
// elements it still has to read.
void Matrix::multiply(const Matrix& m) { multiply(*this, m, this); }

void Matrix::negate() { negate(this); }

void Matrix::negate(Matrix* dst) const
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = -m[i];
}

void Matrix::rotate(const Quaternion& q) { rotate(q, this); }

// The new rotation is passed as the second factor, as in the other rotate, scale and translate
// forms. Matrix products depend on order, so swapping the arguments would change the order in
// which the transforms apply.
void Matrix::rotate(const Quaternion& q, Matrix* dst) const
{
    Matrix r;
    createRotation(q, &r);
    multiply(*this, r, dst);
}

void Matrix::rotate(const Vector3& axis, float angle) { rotate(axis, angle, this); }

// An axis too short to normalize makes r the identity, so dst then receives this matrix unrotated.
void Matrix::rotate(const Vector3& axis, float angle, Matrix* dst) const
{
    Matrix r;
    createRotation(axis, angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateX(float angle) { rotateX(angle, this); }

void Matrix::rotateX(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationX(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateY(float angle) { rotateY(angle, this); }

void Matrix::rotateY(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationY(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateZ(float angle) { rotateZ(angle, this); }

void Matrix::rotateZ(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationZ(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::scale(float value) { scale(value, value, value, this); }

void Matrix::scale(float value, Matrix* dst) const { scale(value, value, value, dst); }

void Matrix::scale(float xScale, float yScale, float zScale) { scale(xScale, yScale, zScale, this); }

void Matrix::scale(float xScale, float yScale, float zScale, Matrix* dst) const
{
    Matrix s;
    createScale(xScale, yScale, zScale, &s);
    multiply(*this, s, dst);
}

void Matrix::scale(const Vector3& s) { scale(s.x, s.y, s.z, this); }

void Matrix::scale(const Vector3& s, Matrix* dst) const { scale(s.x, s.y, s.z, dst); }

// The arguments come row by row but are stored column by column: m12, in row 1 and column 2, goes
// to m[4], and m14, the x translation, to m[12].
void Matrix::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                 float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    m[0] = m11;
    m[1] = m21;
    m[2] = m31;
    m[3] = m41;
    m[4] = m12;
    m[5] = m22;
    m[6] = m32;
    m[7] = m42;
    m[8] = m13;
    m[9] = m23;
    m[10] = m33;
    m[11] = m43;
    m[12] = m14;
    m[13] = m24;
    m[14] = m34;
    m[15] = m44;
}

// Reads sixteen floats already in column order, unlike the form with sixteen arguments. memmove
// allows the source to overlap this matrix's own array.
void Matrix::set(const float* m) { std::memmove(this->m, m, sizeof(this->m)); }

void Matrix::set(const Matrix& m) { std::memmove(this->m, m.m, sizeof(this->m)); }

void Matrix::setIdentity() { std::memcpy(m, MATRIX_IDENTITY, sizeof(m)); }

void Matrix::setZero() { std::memset(m, 0, sizeof(m)); }

void Matrix::subtract(const Matrix& m) { subtract(*this, m, this); }

void Matrix::subtract(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m1.m[i] - m2.m[i];
}

void Matrix::translate(float x, float y, float z) { translate(x, y, z, this); }

void Matrix::translate(float x, float y, float z, Matrix* dst) const
{
    Matrix t;
    createTranslation(x, y, z, &t);
    multiply(*this, t, dst);
}

void Matrix::translate(const Vector3& t) { translate(t.x, t.y, t.z, this); }

void Matrix::translate(const Vector3& t, Matrix* dst) const { translate(t.x, t.y, t.z, dst); }

void Matrix::transpose() { transpose(this); }

void Matrix::transpose(Matrix* dst) const
{
    // Collecting the result in a local first lets transpose() work in place; writing straight to
    // dst would overwrite elements still to be read, such as m[1] before it reaches position 4.
    float t[16] = { m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13],
                    m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15] };
    std::memcpy(dst->m, t, sizeof(t));
}

}
