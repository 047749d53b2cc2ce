// Two-component vectors and their arithmetic.
#include "math/Vector2.h"
#include "math/MathUtil.h"

#include <cmath>

namespace gameplay
{

// Provides arithmetic on a pair of floats, either in place or into a dst. In add and subtract each
// output component depends only on the same component of the inputs, so dst may be an operand. The
// in-place clamp and normalize forward to their dst forms with this as the destination. Where only
// an ordering of lengths or distances is needed, the squared variants give it without a square
// root.
Vector2::Vector2() : x(0), y(0) {}

Vector2::Vector2(float x, float y) : x(x), y(y) {}

Vector2::Vector2(const float* array) { set(array); }

Vector2::Vector2(const Vector2& p1, const Vector2& p2) { set(p1, p2); }

const Vector2& Vector2::zero()
{
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // after the call.
    static const Vector2 value(0, 0);
    return value;
}

const Vector2& Vector2::one()
{
    static const Vector2 value(1, 1);
    return value;
}

const Vector2& Vector2::unitX()
{
    static const Vector2 value(1, 0);
    return value;
}

const Vector2& Vector2::unitY()
{
    static const Vector2 value(0, 1);
    return value;
}

bool Vector2::isZero() const { return x == 0.0f && y == 0.0f; }

bool Vector2::isOne() const { return x == 1.0f && y == 1.0f; }

float Vector2::angle(const Vector2& v1, const Vector2& v2)
{
    // The cross term is |v1||v2| times the sine and the dot product |v1||v2| times the cosine, so
    // atan2 needs no unit inputs. fabsf drops the turning direction: (1, 0) against (0, 1) or (0,
    // -1) gives about pi/2 both times.
    float dz = v1.x * v2.y - v1.y * v2.x;
    return atan2f(fabsf(dz) + MathUtil::ANGLE_EPSILON, dot(v1, v2));
}

void Vector2::add(const Vector2& v)
{
    x += v.x;
    y += v.y;
}

void Vector2::add(const Vector2& v1, const Vector2& v2, Vector2* dst)
{
    dst->x = v1.x + v2.x;
    dst->y = v1.y + v2.y;
}

void Vector2::clamp(const Vector2& min, const Vector2& max) { clamp(*this, min, max, this); }

void Vector2::clamp(const Vector2& v, const Vector2& min, const Vector2& max, Vector2* dst)
{
    float cx = v.x, cy = v.y;
    // The upper bound is applied last, so it wins if the bounds are crossed: 5 with min 10 and max
    // 0 becomes 10, then 0.
    if (cx < min.x) cx = min.x;
    if (cx > max.x) cx = max.x;
    if (cy < min.y) cy = min.y;
    if (cy > max.y) cy = max.y;
    dst->x = cx;
    dst->y = cy;
}

float Vector2::distance(const Vector2& v) const { return sqrtf(distanceSquared(v)); }

float Vector2::distanceSquared(const Vector2& v) const
{
    float dx = v.x - x;
    float dy = v.y - y;
    return dx * dx + dy * dy;
}

float Vector2::dot(const Vector2& v) const { return x * v.x + y * v.y; }

float Vector2::dot(const Vector2& v1, const Vector2& v2) { return v1.x * v2.x + v1.y * v2.y; }

float Vector2::length() const { return sqrtf(x * x + y * y); }

float Vector2::lengthSquared() const { return x * x + y * y; }

void Vector2::negate()
{
    x = -x;
    y = -y;
}

Vector2& Vector2::normalize()
{
    normalize(this);
    return *this;
}

void Vector2::normalize(Vector2* dst) const
{
    // The copy comes before the early returns, so dst receives the vector even when it is already
    // unit or too short to scale.
    if (dst != this)
    {
        dst->x = x;
        dst->y = y;
    }
    float n = x * x + y * y;
    // Already unit: no square root.
    if (n == 1.0f)
        return;
    n = sqrtf(n);
    // Below this length the direction is mostly noise and the reciprocal would be huge, so the
    // vector keeps its value. Otherwise (3, 4) has n = 5 and becomes (0.6, 0.8).
    if (n < MathUtil::TOLERANCE)
        return;
    n = 1.0f / n;
    dst->x *= n;
    dst->y *= n;
}

void Vector2::scale(float scalar)
{
    x *= scalar;
    y *= scalar;
}

void Vector2::scale(const Vector2& scale)
{
    x *= scale.x;
    y *= scale.y;
}

void Vector2::rotate(const Vector2& point, float angle)
{
    float sinAngle = sinf(angle);
    float cosAngle = cosf(angle);
    // Both offsets from the pivot are taken before x is overwritten, because the new y needs the
    // old x. Turning (2, 1) about (1, 1) by pi/2 has dx = 1 and dy = 0 and gives (1, 2).
    float dx = x - point.x;
    float dy = y - point.y;
    x = point.x + cosAngle * dx - sinAngle * dy;
    y = point.y + sinAngle * dx + cosAngle * dy;
}

void Vector2::set(float x, float y)
{
    this->x = x;
    this->y = y;
}

void Vector2::set(const float* array)
{
    // The caller must supply at least two readable floats.
    x = array[0];
    y = array[1];
}

void Vector2::set(const Vector2& v) { *this = v; }

void Vector2::set(const Vector2& p1, const Vector2& p2)
{
    // The vector leading from p1 to p2: (1, 2) and (4, 6) give (3, 4).
    float dx = p2.x - p1.x;
    float dy = p2.y - p1.y;
    x = dx;
    y = dy;
}

void Vector2::subtract(const Vector2& v)
{
    x -= v.x;
    y -= v.y;
}

void Vector2::subtract(const Vector2& v1, const Vector2& v2, Vector2* dst)
{
    dst->x = v1.x - v2.x;
    dst->y = v1.y - v2.y;
}

void Vector2::smooth(const Vector2& target, float elapsedTime, float responseTime)
{
    // Each component is eased on its own through its address, with the same two times for both.
    MathUtil::smooth(&x, target.x, elapsedTime, responseTime);
    MathUtil::smooth(&y, target.y, elapsedTime, responseTime);
}

}
