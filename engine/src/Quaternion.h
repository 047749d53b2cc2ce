#ifndef GAMEPLAY_QUATERNION_H_
#define GAMEPLAY_QUATERNION_H_

#include "Vector3.h"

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

}

#endif
