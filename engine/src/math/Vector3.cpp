// Three-component vectors and their arithmetic, cross product and colours from packed integers.
#include "math/Vector3.h"
#include "math/MathUtil.h"

#include <cmath>

namespace gameplay
{

Vector3::Vector3() : x(0), y(0), z(0) {}

Vector3::Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

Vector3::Vector3(const float* array) { set(array); }

Vector3::Vector3(const Vector3& p1, const Vector3& p2) { set(p1, p2); }

// Each channel is shifted down, masked to 8 bits and divided by 255, so 0xFF8000 becomes (1,
// 0.502, 0).
Vector3 Vector3::fromColor(unsigned int color)
{
    return Vector3(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f);
}

// Built on the first call, so static initialisers elsewhere can already use it. Callers share one
// const object and must copy it to get a vector they can change.
const Vector3& Vector3::zero()
{
    static const Vector3 value(0, 0, 0);
    return value;
}

const Vector3& Vector3::one()
{
    static const Vector3 value(1, 1, 1);
    return value;
}

const Vector3& Vector3::unitX()
{
    static const Vector3 value(1, 0, 0);
    return value;
}

const Vector3& Vector3::unitY()
{
    static const Vector3 value(0, 1, 0);
    return value;
}

const Vector3& Vector3::unitZ()
{
    static const Vector3 value(0, 0, 1);
    return value;
}

bool Vector3::isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

bool Vector3::isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f; }

// The cross product's length is |v1||v2| sin and the dot product |v1||v2| cos, so the common
// factor drops out in atan2f and neither operand has to be unit length. The epsilon keeps the
// first argument above zero: two zero vectors would otherwise give atan2f(0, 0), which is 0.
float Vector3::angle(const Vector3& v1, const Vector3& v2)
{
    float dx = v1.y * v2.z - v1.z * v2.y;
    float dy = v1.z * v2.x - v1.x * v2.z;
    float dz = v1.x * v2.y - v1.y * v2.x;
    return atan2f(sqrtf(dx * dx + dy * dy + dz * dz) + MathUtil::ANGLE_EPSILON, dot(v1, v2));
}

void Vector3::add(const Vector3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
}

void Vector3::add(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->x = v1.x + v2.x;
    dst->y = v1.y + v2.y;
    dst->z = v1.z + v2.z;
}

void Vector3::clamp(const Vector3& min, const Vector3& max) { clamp(*this, min, max, this); }

void Vector3::clamp(const Vector3& v, const Vector3& min, const Vector3& max, Vector3* dst)
{
    // Works on a copy that reaches dst only after the loop, so dst may be v, min or max. With min
    // 4 and max 2, a component of 3 rises to 4, then drops to 2.
    float c[3] = { v.x, v.y, v.z };
    const float lo[3] = { min.x, min.y, min.z };
    const float hi[3] = { max.x, max.y, max.z };
    for (int i = 0; i < 3; ++i)
    {
        if (c[i] < lo[i]) c[i] = lo[i];
        if (c[i] > hi[i]) c[i] = hi[i];
    }
    dst->set(c);
}

void Vector3::cross(const Vector3& v) { cross(*this, v, this); }

void Vector3::cross(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    // Held in locals until both operands are read: the member form passes this as v1 and dst, and
    // writing dst->x at once would spoil cy and cz.
    float cx = v1.y * v2.z - v1.z * v2.y;
    float cy = v1.z * v2.x - v1.x * v2.z;
    float cz = v1.x * v2.y - v1.y * v2.x;
    dst->x = cx;
    dst->y = cy;
    dst->z = cz;
}

float Vector3::distance(const Vector3& v) const { return sqrtf(distanceSquared(v)); }

float Vector3::distanceSquared(const Vector3& v) const
{
    float dx = v.x - x;
    float dy = v.y - y;
    float dz = v.z - z;
    return dx * dx + dy * dy + dz * dz;
}

float Vector3::dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }

float Vector3::dot(const Vector3& v1, const Vector3& v2) { return v1.x * v2.x + v1.y * v2.y + v1.z * v2.z; }

float Vector3::length() const { return sqrtf(x * x + y * y + z * z); }

float Vector3::lengthSquared() const { return x * x + y * y + z * z; }

void Vector3::negate()
{
    x = -x;
    y = -y;
    z = -z;
}

Vector3& Vector3::normalize()
{
    normalize(this);
    return *this;
}

void Vector3::normalize(Vector3* dst) const
{
    // Copied before the early returns below, so dst holds this vector's value even when no scaling
    // follows.
    if (dst != this)
        *dst = *this;
    float n = x * x + y * y + z * z;
    // Already unit: no square root.
    if (n == 1.0f)
        return;
    n = sqrtf(n);
    if (n < MathUtil::TOLERANCE)
        return;
    n = 1.0f / n;
    dst->x *= n;
    dst->y *= n;
    dst->z *= n;
}

void Vector3::scale(float scalar)
{
    x *= scalar;
    y *= scalar;
    z *= scalar;
}

void Vector3::set(float x, float y, float z)
{
    this->x = x;
    this->y = y;
    this->z = z;
}

void Vector3::set(const float* array)
{
    x = array[0];
    y = array[1];
    z = array[2];
}

void Vector3::set(const Vector3& v) { *this = v; }

void Vector3::set(const Vector3& p1, const Vector3& p2)
{
    // The end point goes first: p1 (1, 1, 1) and p2 (3, 1, 1) give (2, 0, 0).
    subtract(p2, p1, this);
}

void Vector3::subtract(const Vector3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
}

void Vector3::subtract(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->x = v1.x - v2.x;
    dst->y = v1.y - v2.y;
    dst->z = v1.z - v2.z;
}

// All components cover the same fraction of their gap, so the vector moves along the straight line
// to target.
void Vector3::smooth(const Vector3& target, float elapsedTime, float responseTime)
{
    MathUtil::smooth(&x, target.x, elapsedTime, responseTime);
    MathUtil::smooth(&y, target.y, elapsedTime, responseTime);
    MathUtil::smooth(&z, target.z, elapsedTime, responseTime);
}

}
