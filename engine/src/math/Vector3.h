#ifndef GAMEPLAY_VECTOR3_H_
#define GAMEPLAY_VECTOR3_H_

namespace gameplay
{

/**
 * A three-component float vector: positions, directions, scales and RGB colours (0..1).
 *
 * A plain value with public members. Static forms that take a dst read their
 * operands first, so dst may be one of them.
 */
class Vector3
{
public:
    float x;
    float y;
    float z;

    Vector3();
    Vector3(float x, float y, float z);
    /** Reads three floats in order. */
    explicit Vector3(const float* array);
    /** The vector from p1 to p2 (p2 - p1). */
    Vector3(const Vector3& p1, const Vector3& p2);
    Vector3(const Vector3& copy) = default;
    Vector3& operator=(const Vector3& v) = default;

    /** 0xRRGGBB as components in 0..1; the top byte is ignored. */
    static Vector3 fromColor(unsigned int color);

    static const Vector3& zero();
    static const Vector3& one();
    static const Vector3& unitX();
    static const Vector3& unitY();
    static const Vector3& unitZ();

    /** Exact comparison, no tolerance. */
    bool isZero() const;
    bool isOne() const;

    /** The unsigned angle between a and b in radians; pi / 2 for two zero vectors. */
    static float angle(const Vector3& v1, const Vector3& v2);

    void add(const Vector3& v);
    static void add(const Vector3& v1, const Vector3& v2, Vector3* dst);

    /** Raises each component to min, then lowers it to max (max wins when they cross). */
    void clamp(const Vector3& min, const Vector3& max);
    static void clamp(const Vector3& v, const Vector3& min, const Vector3& max, Vector3* dst);

    /** this = this x v. */
    void cross(const Vector3& v);
    static void cross(const Vector3& v1, const Vector3& v2, Vector3* dst);

    float distance(const Vector3& v) const;
    float distanceSquared(const Vector3& v) const;

    float dot(const Vector3& v) const;
    static float dot(const Vector3& v1, const Vector3& v2);

    float length() const;
    float lengthSquared() const;

    void negate();

    /** Makes the vector unit length; a vector shorter than 2e-37 is left as it is. */
    Vector3& normalize();
    void normalize(Vector3* dst) const;

    void scale(float scalar);

    void set(float x, float y, float z);
    void set(const float* array);
    void set(const Vector3& v);
    void set(const Vector3& p1, const Vector3& p2);

    void subtract(const Vector3& v);
    /** dst = v1 - v2. */
    static void subtract(const Vector3& v1, const Vector3& v2, Vector3* dst);

    /**
     * Moves toward target by elapsedTime / (elapsedTime + responseTime) of the way:
     * half way when both times are equal, never past the target. Does nothing
     * when elapsedTime is not positive.
     */
    void smooth(const Vector3& target, float elapsedTime, float responseTime);

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
};

inline Vector3 operator*(float s, const Vector3& v) { return Vector3(v.x * s, v.y * s, v.z * s); }

}

#endif
