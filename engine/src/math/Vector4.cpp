// Four-component vectors and their arithmetic, and colours from packed integers.
#include "math/Vector4.h"
#include "math/MathUtil.h"

#include <cmath>

namespace gameplay
{

Vector4::Vector4() : x(0), y(0), z(0), w(0) {}

Vector4::Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

Vector4::Vector4(const float* array) { set(array); }

Vector4::Vector4(const Vector4& p1, const Vector4& p2) { set(p1, p2); }

// The first byte needs no mask, as shifting a 32-bit unsigned value by 24 leaves only that byte.
// Alpha is the lowest byte: 0xFF000080 becomes (1, 0, 0, 0.502).
Vector4 Vector4::fromColor(unsigned int color)
{
    return Vector4((color >> 24) / 255.0f, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                   (color & 0xFF) / 255.0f);
}

const Vector4& Vector4::zero()
{
    static const Vector4 value(0, 0, 0, 0);
    return value;
}

const Vector4& Vector4::one()
{
    static const Vector4 value(1, 1, 1, 1);
    return value;
}

const Vector4& Vector4::unitX()
{
    static const Vector4 value(1, 0, 0, 0);
    return value;
}

const Vector4& Vector4::unitY()
{
    static const Vector4 value(0, 1, 0, 0);
    return value;
}

const Vector4& Vector4::unitZ()
{
    static const Vector4 value(0, 0, 1, 0);
    return value;
}

const Vector4& Vector4::unitW()
{
    static const Vector4 value(0, 0, 0, 1);
    return value;
}

// Negative zero counts as zero; a NaN component makes this false.
bool Vector4::isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

bool Vector4::isOne() const { return x == 1.0f && y == 1.0f && z == 1.0f && w == 1.0f; }

float Vector4::angle(const Vector4& v1, const Vector4& v2)
{
    // The three terms are the vector part of the quaternion product conjugate(v1) * v2, and the
    // dot product is its scalar part. Quaternion lengths multiply, so these are |v1||v2| sin and
    // |v1||v2| cos of the angle, and neither operand has to be unit length.
    float dx = v1.w * v2.x - v1.x * v2.w - v1.y * v2.z + v1.z * v2.y;
    float dy = v1.w * v2.y - v1.y * v2.w - v1.z * v2.x + v1.x * v2.z;
    float dz = v1.w * v2.z - v1.z * v2.w - v1.x * v2.y + v1.y * v2.x;
    return atan2f(sqrtf(dx * dx + dy * dy + dz * dz) + MathUtil::ANGLE_EPSILON, dot(v1, v2));
}

void Vector4::add(const Vector4& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    w += v.w;
}

void Vector4::add(const Vector4& v1, const Vector4& v2, Vector4* dst)
{
    dst->x = v1.x + v2.x;
    dst->y = v1.y + v2.y;
    dst->z = v1.z + v2.z;
    dst->w = v1.w + v2.w;
}

void Vector4::clamp(const Vector4& min, const Vector4& max) { clamp(*this, min, max, this); }

void Vector4::clamp(const Vector4& v, const Vector4& min, const Vector4& max, Vector4* dst)
{
    float c[4] = { v.x, v.y, v.z, v.w };
    const float lo[4] = { min.x, min.y, min.z, min.w };
    const float hi[4] = { max.x, max.y, max.z, max.w };
    for (int i = 0; i < 4; ++i)
    {
        // Both tests are false for a NaN component, which therefore passes through unclamped.
        if (c[i] < lo[i]) c[i] = lo[i];
        if (c[i] > hi[i]) c[i] = hi[i];
    }
    dst->set(c);
}

float Vector4::distance(const Vector4& v) const { return sqrtf(distanceSquared(v)); }

float Vector4::distanceSquared(const Vector4& v) const
{
    float dx = v.x - x;
    float dy = v.y - y;
    float dz = v.z - z;
    float dw = v.w - w;
    return dx * dx + dy * dy + dz * dz + dw * dw;
}

float Vector4::dot(const Vector4& v) const { return dot(*this, v); }

float Vector4::dot(const Vector4& v1, const Vector4& v2)
{
    return v1.x * v2.x + v1.y * v2.y + v1.z * v2.z + v1.w * v2.w;
}

float Vector4::length() const { return sqrtf(lengthSquared()); }

// Here w counts like the other components, so (0, 0, 0, 1) has length 1.
float Vector4::lengthSquared() const { return x * x + y * y + z * z + w * w; }

void Vector4::negate()
{
    x = -x;
    y = -y;
    z = -z;
    w = -w;
}

Vector4& Vector4::normalize()
{
    normalize(this);
    return *this;
}

void Vector4::normalize(Vector4* dst) const
{
    if (dst != this)
        *dst = *this;
    float n = x * x + y * y + z * z + w * w;
    // Already unit: no square root.
    if (n == 1.0f)
        return;
    n = sqrtf(n);
    // A zero vector stops here; the reciprocal below would be infinite, and infinity times zero is
    // NaN.
    if (n < MathUtil::TOLERANCE)
        return;
    // One division serves four products: (1, 1, 1, 1) has length 2, so n is 0.5 and each component
    // ends as 0.5.
    n = 1.0f / n;
    dst->x *= n;
    dst->y *= n;
    dst->z *= n;
    dst->w *= n;
}

// As w is scaled too, a homogeneous position still stands for the same point after its divide by
// w, unless scalar is 0.
void Vector4::scale(float scalar)
{
    x *= scalar;
    y *= scalar;
    z *= scalar;
    w *= scalar;
}

void Vector4::set(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

// The array must hold at least four floats; nothing here checks the pointer or the length.
void Vector4::set(const float* array)
{
    x = array[0];
    y = array[1];
    z = array[2];
    w = array[3];
}

void Vector4::set(const Vector4& v) { *this = v; }

// The difference covers w as well: two positions that both have w 1 give w 0, a direction.
void Vector4::set(const Vector4& p1, const Vector4& p2) { subtract(p2, p1, this); }

void Vector4::subtract(const Vector4& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
}

// Each line reads only the component it writes, so dst may be v1 or v2 without temporaries.
void Vector4::subtract(const Vector4& v1, const Vector4& v2, Vector4* dst)
{
    dst->x = v1.x - v2.x;
    dst->y = v1.y - v2.y;
    dst->z = v1.z - v2.z;
    dst->w = v1.w - v2.w;
}

}
