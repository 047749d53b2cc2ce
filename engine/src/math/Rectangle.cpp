// 2D rectangles: edges, containment, intersection, union and inflation.
#include "math/Rectangle.h"

#include <algorithm>

namespace gameplay
{

// Stores a corner and a size, and derives the far edges as x + width and y + height wherever they
// are needed. The overloads taking a Rectangle unpack it and call the float ones, so each rule
// lives in one place. The containment and intersects tests count shared edges, whereas intersect()
// requires an overlap of positive area, so the two can disagree for touching rectangles.
// Comparisons are exact, without a tolerance.
Rectangle::Rectangle() : x(0), y(0), width(0), height(0)
{
}

Rectangle::Rectangle(float width, float height) : x(0), y(0), width(width), height(height)
{
}

Rectangle::Rectangle(float x, float y, float width, float height) : x(x), y(y), width(width), height(height)
{
}

Rectangle::Rectangle(const Rectangle& copy) : x(copy.x), y(copy.y), width(copy.width), height(copy.height)
{
}

Rectangle::~Rectangle()
{
}

const Rectangle& Rectangle::empty()
{
    static const Rectangle value;
    return value;
}

bool Rectangle::isEmpty() const
{
    return x == 0 && y == 0 && width == 0 && height == 0;
}

void Rectangle::set(const Rectangle& r)
{
    set(r.x, r.y, r.width, r.height);
}

void Rectangle::set(float x, float y, float width, float height)
{
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;
}

void Rectangle::setPosition(float x, float y)
{
    this->x = x;
    this->y = y;
}

float Rectangle::left() const
{
    return x;
}

float Rectangle::top() const
{
    return y;
}

float Rectangle::right() const
{
    return x + width;
}

float Rectangle::bottom() const
{
    return y + height;
}

bool Rectangle::contains(float x, float y) const
{
    // With x = 10 and width = 5, both 10 and 15 are inside. A width of -5 leaves no x that passes
    // both tests.
    return x >= this->x && x <= this->x + width && y >= this->y && y <= this->y + height;
}

bool Rectangle::contains(float x, float y, float width, float height) const
{
    // Two opposite corners suffice because the sides are parallel to the axes; this relies on the
    // given width and height not being negative.
    return contains(x, y) && contains(x + width, y + height);
}

bool Rectangle::contains(const Rectangle& r) const
{
    return contains(r.x, r.y, r.width, r.height);
}

bool Rectangle::intersects(float x, float y, float width, float height) const
{
    // A positive offset must fit within this width, a negative one within the other's. With this
    // at 0, another at -3 of width 2 misses (3 > 2), while width 3 just touches.
    const float dx = x - this->x;
    if (dx > this->width || -dx > width)
        return false;
    const float dy = y - this->y;
    return dy <= this->height && -dy <= height;
}

bool Rectangle::intersects(const Rectangle& r) const
{
    return intersects(r.x, r.y, r.width, r.height);
}

bool Rectangle::intersect(const Rectangle& r1, const Rectangle& r2, Rectangle* dst)
{
    // The edges go into locals before dst is written, which is what lets dst be an input.
    const float left = std::max(r1.x, r2.x);
    const float right = std::min(r1.x + r1.width, r2.x + r2.width);
    // Strict, so that touching is no overlap: 0..10 and 10..20 give left = right = 10. For 0..10
    // and 6..20 the result starts at 6 with width 4.
    if (right > left)
    {
        const float top = std::max(r1.y, r2.y);
        const float bottom = std::min(r1.y + r1.height, r2.y + r2.height);
        if (bottom > top)
        {
            dst->set(left, top, right - left, bottom - top);
            return true;
        }
    }
    dst->set(0, 0, 0, 0);
    return false;
}

void Rectangle::combine(const Rectangle& r1, const Rectangle& r2, Rectangle* dst)
{
    // An all-zero rectangle still counts as a point at the origin: combined with (5, 5, 2, 2) it
    // gives (0, 0, 7, 7).
    const float x = std::min(r1.x, r2.x);
    const float y = std::min(r1.y, r2.y);
    const float right = std::max(r1.x + r1.width, r2.x + r2.width);
    const float bottom = std::max(r1.y + r1.height, r2.y + r2.height);
    dst->set(x, y, right - x, bottom - y);
}

void Rectangle::inflate(float horizontalAmount, float verticalAmount)
{
    // The corner moves out by the amount and the size grows by twice that, so the centre stays
    // put. With x = 0, width = 10 and amount 2, x becomes -2, width 14 and the right edge 12.
    x -= horizontalAmount;
    y -= verticalAmount;
    width += horizontalAmount * 2;
    height += verticalAmount * 2;
}

Rectangle& Rectangle::operator=(const Rectangle& r)
{
    set(r);
    return *this;
}

bool Rectangle::operator==(const Rectangle& r) const
{
    return x == r.x && y == r.y && width == r.width && height == r.height;
}

bool Rectangle::operator!=(const Rectangle& r) const
{
    return !(*this == r);
}

}
