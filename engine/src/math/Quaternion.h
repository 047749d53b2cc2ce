#ifndef GAMEPLAY_QUATERNION_H_
#define GAMEPLAY_QUATERNION_H_

#include "math/Vector3.h"

#include <cmath>

namespace gameplay
{

class Matrix;

/**
 * A rotation as a quaternion (x, y, z, w), the scalar part last: angle a about
 * the unit axis n is (n sin(a/2), cos(a/2)).
 *
 * In the product q1 * q2, q2 acts first. Operations that write a dst read
 * their inputs first, so dst may be this or an operand.
 */
class Quaternion
{
public:
    float x;
    float y;
    float z;
    float w;

    /** The identity (0, 0, 0, 1). */
    Quaternion();
    Quaternion(float x, float y, float z, float w);
    /** Reads x, y, z, w from four consecutive floats. */
    explicit Quaternion(const float* array);
    /** The rotation part of m; the identity when m has a zero scale. */
    explicit Quaternion(const Matrix& m);
    Quaternion(const Vector3& axis, float angle);
    Quaternion(const Quaternion& copy) = default;
    Quaternion& operator=(const Quaternion& q) = default;

    static const Quaternion& identity();
    static const Quaternion& zero();

    /** x, y, z equal 0 and w equals 1 (-0 counts as 0). */
    bool isIdentity() const;
    bool isZero() const;

    /** The rotation part of m; leaves dst as it was when m has a zero scale. */
    static void createFromRotationMatrix(const Matrix& m, Quaternion* dst);

    /** A rotation of angle radians about axis. An axis shorter than 2e-37 defines no rotation: the identity. */
    static void createFromAxisAngle(const Vector3& axis, float angle, Quaternion* dst);

    void conjugate();
    void conjugate(Quaternion* dst) const;

    /** Returns false and leaves dst untouched when the squared norm is below 1e-6. */
    bool inverse();
    bool inverse(Quaternion* dst) const;

    /** this = this * q. */
    void multiply(const Quaternion& q);
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);

    /** Makes the quaternion unit length; one shorter than 1e-6 is left as it is. */
    void normalize();
    void normalize(Quaternion* dst) const;

    void set(float x, float y, float z, float w);
    void set(const float* array);
    /** The rotation part of m; the value stays as it was when m has a zero scale. */
    void set(const Matrix& m);
    void set(const Vector3& axis, float angle);
    void set(const Quaternion& q);
    void setIdentity();

    /** Writes the unit rotation axis and returns the angle in radians, 0 to 2 pi. */
    float toAxisAngle(Vector3* e) const;

    /** Component-wise (1 - t) q1 + t q2, without normalizing or taking the shorter arc. */
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);

    /**
     * Spherical interpolation along the shorter arc, with no division, trigonometry
     * or square root. t = 0 and t = 1 give the exact endpoints.
     */
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    static void slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w,
                      float t, float* dstx, float* dsty, float* dstz, float* dstw);

    /** Spherical quadrangle interpolation between q1 and q2 with the control points s1 and s2. */
    static void squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2,
                      float t, Quaternion* dst);

    Quaternion operator*(const Quaternion& q) const { Quaternion r; multiply(*this, q, &r); return r; }
    Quaternion& operator*=(const Quaternion& q) { multiply(*this, q, this); return *this; }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

private:
    // The classical arc interpolation of squad, without the shorter-arc fold.
    static void slerpForSquad(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
};

// Inline: slerp runs per channel per frame in animation, and a call costs as much as the work.
inline void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    slerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, t, &dst->x, &dst->y, &dst->z, &dst->w);
}

inline void Quaternion::slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w,
                       float t, float* dstx, float* dsty, float* dstz, float* dstw)
{
    // Division-, trigonometry- and root-free: the interval is bisected at
    // t = 0.5 and the two sine ratios are short series in the versine of the
    // half angle, whose secant comes from one Newton step on a quadratic guess.
    if (t == 0.0f)
    {
        *dstx = q1x;
        *dsty = q1y;
        *dstz = q1z;
        *dstw = q1w;
        return;
    }
    if (t == 1.0f)
    {
        *dstx = q2x;
        *dsty = q2y;
        *dstz = q2z;
        *dstw = q2w;
        return;
    }
    if (q1x == q2x && q1y == q2y && q1z == q2z && q1w == q2w)
    {
        *dstx = q1x;
        *dsty = q1y;
        *dstz = q1z;
        *dstw = q1w;
        return;
    }

    static const float SIGN[2] = { -1.0f, 1.0f };

    const float cosTheta = q1w * q2w + q1x * q2x + q1y * q2y + q1z * q2z;

    // Fold to the shorter arc: y = 1 + |cos theta| = 2 cos^2(theta / 2).
    float alpha = SIGN[cosTheta >= 0.0f];
    const float halfY = 1.0f + alpha * cosTheta;

    // Fold t about one half.
    float f2b = t - 0.5f;
    float u = std::fabs(f2b);
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // h ~ 1 / sqrt(2 y) = sec(theta / 2) / 2; v = 1 - cos(theta / 2).
    float halfSecHalfTheta = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    halfSecHalfTheta *= 1.5f - halfY * halfSecHalfTheta * halfSecHalfTheta;
    const float versHalfTheta = 1.0f - halfY * halfSecHalfTheta;

    const float k = (1.0f / 22680.0f) * versHalfTheta;
    const float c630 = 1.0f / 630.0f;
    const float c30 = 1.0f / 30.0f;
    const float c3 = 1.0f / 3.0f;

    const float sqNotU = f1 * f1;
    float ratio1 = (sqNotU - 16.0f) * k - c630;
    ratio1 = (sqNotU - 9.0f) * ratio1 * versHalfTheta + c30;
    ratio1 = (sqNotU - 4.0f) * ratio1 * versHalfTheta - c3;
    ratio1 = (sqNotU - 1.0f) * ratio1 * versHalfTheta + 1.0f;

    const float sqU = u * u;
    float ratio2 = (sqU - 16.0f) * k - c630;
    ratio2 = (sqU - 9.0f) * ratio2 * versHalfTheta + c30;
    ratio2 = (sqU - 4.0f) * ratio2 * versHalfTheta - c3;
    ratio2 = (sqU - 1.0f) * ratio2 * versHalfTheta + 1.0f;

    f1 *= ratio1 * halfSecHalfTheta;
    f2a *= ratio2;
    f2b *= ratio2;
    alpha *= f1 + f2a;
    const float beta = f1 + f2b;

    const float w = alpha * q1w + beta * q2w;
    const float x = alpha * q1x + beta * q2x;
    const float y = alpha * q1y + beta * q2y;
    const float z = alpha * q1z + beta * q2z;

    // One Newton step toward unit length also absorbs small errors in the inputs.
    const float g = 1.5f - 0.5f * (w * w + x * x + y * y + z * z);
    *dstw = w * g;
    *dstx = x * g;
    *dsty = y * g;
    *dstz = z * g;
}

}

#endif
