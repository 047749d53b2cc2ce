// Rotation quaternions: from matrices and axis-angle, products, inverse, lerp, slerp and squad.
#include "math/Quaternion.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"

#include <cmath>

namespace gameplay
{

// Implements the conversions, products, inverse and squad blending of a four-float rotation. The
// in-place forms of conjugate, inverse, multiply and normalize pass this as the destination to the
// forms that take a dst, so those must cope with dst being an operand. Matrix conversions go
// through Matrix::getRotation, and axis-angle setters through createFromAxisAngle. Products and
// blends do not renormalize, so drift in length stays until a caller normalizes.
Quaternion::Quaternion() : x(0), y(0), z(0), w(1) {}

Quaternion::Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

Quaternion::Quaternion(const float* array) { set(array); }

Quaternion::Quaternion(const Matrix& m) : x(0), y(0), z(0), w(1)
{
    // A matrix with a zero scale has no rotation to extract: stay the identity.
    m.getRotation(this);
}

Quaternion::Quaternion(const Vector3& axis, float angle) { set(axis, angle); }

const Quaternion& Quaternion::identity()
{
    // A function-local static is built on the first call, so it can be used while other globals
    // are still being initialized.
    static const Quaternion value(0, 0, 0, 1);
    return value;
}

const Quaternion& Quaternion::zero()
{
    static const Quaternion value(0, 0, 0, 0);
    return value;
}

bool Quaternion::isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

bool Quaternion::isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

void Quaternion::createFromRotationMatrix(const Matrix& m, Quaternion* dst) { m.getRotation(dst); }

void Quaternion::createFromAxisAngle(const Vector3& axis, float angle, Quaternion* dst)
{
    if (axis.length() < MathUtil::TOLERANCE)
    {
        // No axis, no rotation: (0, 0, 0, cos) would not be a rotation at all
        // (a zero quaternion for half a turn).
        dst->setIdentity();
        return;
    }
    // Works on a copy so that axis may have another length: axis (0, 0, 2) with angle pi/2 gives
    // (0, 0, 0.7071, 0.7071).
    Vector3 n(axis);
    n.normalize();
    float halfAngle = angle * 0.5f;
    float sinHalfAngle = sinf(halfAngle);
    dst->set(n.x * sinHalfAngle, n.y * sinHalfAngle, n.z * sinHalfAngle, cosf(halfAngle));
}

void Quaternion::conjugate() { conjugate(this); }

void Quaternion::conjugate(Quaternion* dst) const { dst->set(-x, -y, -z, w); }

bool Quaternion::inverse() { return inverse(this); }

bool Quaternion::inverse(Quaternion* dst) const
{
    float n = x * x + y * y + z * z + w * w;
    // For unit length the inverse is just the conjugate, which saves the division.
    if (n == 1.0f)
    {
        dst->set(-x, -y, -z, w);
        return true;
    }
    if (n < MathUtil::EPSILON)
        return false;
    // The conjugate over the squared norm: (0, 0, 0, 2) has n = 4 and gives w = 2 * 0.25 = 0.5,
    // and 2 * 0.5 = 1.
    n = 1.0f / n;
    dst->set(-x * n, -y * n, -z * n, w * n);
    return true;
}

void Quaternion::multiply(const Quaternion& q) { multiply(*this, q, this); }

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst)
{
    // All four components are computed before dst is written, since dst may be q1 or q2. Order
    // matters: (1, 0, 0, 0) times (0, 1, 0, 0) gives z = 1, the swapped product z = -1.
    float px = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    float py = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    float pz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    float pw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->set(px, py, pz, pw);
}

void Quaternion::normalize() { normalize(this); }

void Quaternion::normalize(Quaternion* dst) const
{
    // Copying first means that the early returns below still leave dst holding this value.
    if (dst != this)
        *dst = *this;
    float n = x * x + y * y + z * z + w * w;
    // Already unit: no square root.
    if (n == 1.0f)
        return;
    n = sqrtf(n);
    // Here n is the length, while inverse compares the squared norm with the same constant. A
    // quaternion of length 1e-4 is therefore normalized but has no inverse.
    if (n < MathUtil::EPSILON)
        return;
    n = 1.0f / n;
    dst->x *= n;
    dst->y *= n;
    dst->z *= n;
    dst->w *= n;
}

void Quaternion::set(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

void Quaternion::set(const float* array) { set(array[0], array[1], array[2], array[3]); }

void Quaternion::set(const Matrix& m) { m.getRotation(this); }

void Quaternion::set(const Vector3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

void Quaternion::set(const Quaternion& q) { *this = q; }

void Quaternion::setIdentity() { set(0, 0, 0, 1); }

float Quaternion::toAxisAngle(Vector3* axis) const
{
    Quaternion q;
    normalize(&q);
    axis->set(q.x, q.y, q.z);
    axis->normalize();
    // 2 acos(w) would lose half the digits near w = +-1 (a turn of 1e-4 comes
    // out as 4e-4 or 0); atan2 of the sine and cosine of the half angle is the
    // same value, accurate everywhere.
    double sinHalf = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // sinHalf is never negative, so atan2 lies in 0 to pi and the result in 0 to 2 pi; (0, 0, 0,
    // -1) gives 2 pi.
    return static_cast<float>(2.0 * std::atan2(sinHalf, static_cast<double>(q.w)));
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    if (t == 0.0f)
    {
        *dst = q1;
        return;
    }
    if (t == 1.0f)
    {
        *dst = q2;
        return;
    }
    // t is not clamped, so values outside 0 to 1 extrapolate. Halfway from (0, 0, 0, 1) to (0, 0,
    // 1, 0) is (0, 0, 0.5, 0.5), of length 0.707.
    float t1 = 1.0f - t;
    dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

void Quaternion::slerpForSquad(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    // For unit inputs this is the cosine of the angle between them. Its sign is kept, so a
    // negative value takes the longer arc.
    float c = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // Rounding can push c past 1, where acos and the square root below would give NaN.
    if (std::fabs(c) >= 1.0f)
    {
        *dst = q1;
        return;
    }

    float omega = static_cast<float>(std::acos(static_cast<double>(c)));
    float s = sqrtf(1.0f - c * c);
    if (std::fabs(s) <= 0.00001f)
    {
        *dst = q1;
        return;
    }

    // The weights are sines of the remaining and covered arc over the sine of the whole. With c =
    // 0 and t = 1/3 they are sin 60 = 0.866 and sin 30 = 0.5 degrees.
    float r1 = sinf((1 - t) * omega) / s;
    float r2 = sinf(t * omega) / s;
    dst->set(q1.x * r1 + q2.x * r2, q1.y * r1 + q2.y * r2, q1.z * r1 + q2.z * r2, q1.w * r1 + q2.w * r2);
}

void Quaternion::squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2,
                       float t, Quaternion* dst)
{
    Quaternion p;
    Quaternion s;
    // Both intermediate curves go to locals, so dst may be one of the inputs. The last blend
    // factor 2t(1 - t) is 0 at both ends and peaks at 0.5 for t = 0.5, so s1 and s2 bend the
    // middle without moving the ends.
    slerpForSquad(q1, q2, t, &p);
    slerpForSquad(s1, s2, t, &s);
    slerpForSquad(p, s, (t + t) * (1.0f - t), dst);
}

}
