#ifndef GAMEPLAY_VECTOR2_H_
#define GAMEPLAY_VECTOR2_H_

namespace gameplay
{

/**
 * A two-component float vector: positions, sizes and texture coordinates.
 *
 * A plain value with public members. Static forms that take a dst read their
 * operands first, so dst may be one of them.
 */
class Vector2
{
public:
    float x;
    float y;

    Vector2();
    Vector2(float x, float y);
    /** Reads two floats in order. */
    explicit Vector2(const float* array);
    /** The vector from p1 to p2 (p2 - p1). */
    Vector2(const Vector2& p1, const Vector2& p2);
    Vector2(const Vector2& copy) = default;
    Vector2& operator=(const Vector2& v) = default;

    static const Vector2& zero();
    static const Vector2& one();
    static const Vector2& unitX();
    static const Vector2& unitY();

    /** Exact comparison, no tolerance. */
    bool isZero() const;
    bool isOne() const;

    /** The unsigned angle between a and b in radians; pi / 2 for two zero vectors. */
    static float angle(const Vector2& v1, const Vector2& v2);

    void add(const Vector2& v);
    static void add(const Vector2& v1, const Vector2& v2, Vector2* dst);

    /** Raises each component to min, then lowers it to max (max wins when they cross). */
    void clamp(const Vector2& min, const Vector2& max);
    static void clamp(const Vector2& v, const Vector2& min, const Vector2& max, Vector2* dst);

    float distance(const Vector2& v) const;
    float distanceSquared(const Vector2& v) const;

    float dot(const Vector2& v) const;
    static float dot(const Vector2& v1, const Vector2& v2);

    float length() const;
    float lengthSquared() const;

    void negate();

    /** Makes the vector unit length; a vector shorter than 2e-37 is left as it is. */
    Vector2& normalize();
    void normalize(Vector2* dst) const;

    void scale(float scalar);
    /** Component-wise scale. */
    void scale(const Vector2& scale);

    /** Turns this position counter-clockwise by angle radians about point. */
    void rotate(const Vector2& point, float angle);

    void set(float x, float y);
    void set(const float* array);
    void set(const Vector2& v);
    void set(const Vector2& p1, const Vector2& p2);

    void subtract(const Vector2& v);
    /** dst = v1 - v2. */
    static void subtract(const Vector2& v1, const Vector2& v2, Vector2* dst);

    /**
     * Moves toward target by elapsedTime / (elapsedTime + responseTime) of the way:
     * half way when both times are equal, never past the target. Does nothing
     * when elapsedTime is not positive.
     */
    void smooth(const Vector2& target, float elapsedTime, float responseTime);

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

inline Vector2 operator*(float s, const Vector2& v) { return Vector2(v.x * s, v.y * s); }

}

#endif
