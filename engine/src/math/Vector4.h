#ifndef GAMEPLAY_VECTOR4_H_
#define GAMEPLAY_VECTOR4_H_

namespace gameplay
{

/**
 * A four-component float vector: homogeneous positions and RGBA colours (0..1).
 *
 * A plain value with public members. Static forms that take a dst read their
 * operands first, so dst may be one of them.
 */
class Vector4
{
public:
    float x;
    float y;
    float z;
    float w;

    Vector4();
    Vector4(float x, float y, float z, float w);
    /** Reads four floats in order. */
    explicit Vector4(const float* array);
    /** The vector from p1 to p2 (p2 - p1). */
    Vector4(const Vector4& p1, const Vector4& p2);
    Vector4(const Vector4& copy) = default;
    Vector4& operator=(const Vector4& v) = default;

    /** 0xRRGGBBAA as components in 0..1. */
    static Vector4 fromColor(unsigned int color);

    static const Vector4& zero();
    static const Vector4& one();
    static const Vector4& unitX();
    static const Vector4& unitY();
    static const Vector4& unitZ();
    static const Vector4& unitW();

    /** Exact comparison, no tolerance. */
    bool isZero() const;
    bool isOne() const;

    /**
     * The unsigned angle in radians between a and b taken as quaternion-like
     * 4-tuples; pi / 2 for two zero vectors.
     */
    static float angle(const Vector4& v1, const Vector4& v2);

    void add(const Vector4& v);
    static void add(const Vector4& v1, const Vector4& v2, Vector4* dst);

    /** Raises each component to min, then lowers it to max (max wins when they cross). */
    void clamp(const Vector4& min, const Vector4& max);
    static void clamp(const Vector4& v, const Vector4& min, const Vector4& max, Vector4* dst);

    float distance(const Vector4& v) const;
    float distanceSquared(const Vector4& v) const;

    float dot(const Vector4& v) const;
    static float dot(const Vector4& v1, const Vector4& v2);

    float length() const;
    float lengthSquared() const;

    void negate();

    /** Makes the vector unit length; a vector shorter than 2e-37 is left as it is. */
    Vector4& normalize();
    void normalize(Vector4* dst) const;

    void scale(float scalar);

    void set(float x, float y, float z, float w);
    void set(const float* array);
    void set(const Vector4& v);
    void set(const Vector4& p1, const Vector4& p2);

    void subtract(const Vector4& v);
    /** dst = v1 - v2. */
    static void subtract(const Vector4& v1, const Vector4& v2, Vector4* dst);

    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4& operator+=(const Vector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4& operator-=(const Vector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
    Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Vector4 operator/(float s) const { return Vector4(x / s, y / s, z / s, w / s); }
    Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

inline Vector4 operator*(float s, const Vector4& v) { return Vector4(v.x * s, v.y * s, v.z * s, v.w * s); }

}

#endif
