/*
 * Pins down the rectangle's edge rules: what counts as empty, which edges belong to it, and how
 * overlap, union and inflation compute their results. The tables run each row through several
 * overloads or both operand orders, so that these cannot drift apart. Results of computations are
 * mostly compared field by field through one helper.
 */
#include "math/Rectangle.h"

#include <gtest/gtest.h>

using gameplay::Rectangle;

namespace
{

// Compares field by field, so a failure names the field that is off and rounding of a few units in
// the last place is tolerated.
void expectRect(const Rectangle& expected, const Rectangle& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

TEST(RectangleTest, EmptyMeansAllFourFieldsZero)
{
    EXPECT_TRUE(Rectangle().isEmpty());
    EXPECT_TRUE(Rectangle::empty().isEmpty());
    // No area is not enough to be empty: a position or a negative size already makes the rectangle
    // non-empty.
    EXPECT_FALSE(Rectangle(5, 5, 0, 0).isEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 0, -1).isEmpty());
    // Comparing addresses shows that the call hands out one shared instance.
    EXPECT_EQ(&Rectangle::empty(), &Rectangle::empty());
}

TEST(RectangleTest, EdgesFollowYDown)
{
    const Rectangle r(1, 2, 3, 4);
    EXPECT_EQ(1, r.left());
    EXPECT_EQ(2, r.top());
    EXPECT_EQ(4, r.right());
    // The bottom is y plus height, 2 + 4 = 6, so it is the larger y and the top the smaller.
    EXPECT_EQ(6, r.bottom());
    expectRect(Rectangle(0, 0, 3, 4), Rectangle(3, 4));
}

TEST(RectangleTest, ContainsIncludesAllEdges)
{
    struct Case
    {
        float x, y, w, h;
        bool inside;
    };
    const Rectangle r(0, 0, 10, 10);
    const Case cases[] = {
        {10, 10, 0, 0, true},
        {0, 0, 0, 0, true},
        {10.01f, 5, 0, 0, false},
        {5, -0.01f, 0, 0, false},
        {2, 2, 8, 8, true},
        {2, 2, 9, 8, false},
        {-1, 2, 3, 3, false},
    };
    // An inner rectangle may end exactly on the outer edge: 2 + 8 = 10 is inside, 2 + 9 = 11 is
    // not.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        // The point overload takes no size, so only rows of size zero can be put to it; the other
        // two overloads see every row.
        if (c.w == 0 && c.h == 0)
        {
            EXPECT_EQ(c.inside, r.contains(c.x, c.y));
        }
        EXPECT_EQ(c.inside, r.contains(c.x, c.y, c.w, c.h));
        EXPECT_EQ(c.inside, r.contains(Rectangle(c.x, c.y, c.w, c.h)));
    }
}

TEST(RectangleTest, IntersectsAndIntersect)
{
    struct Case
    {
        Rectangle a, b;
        bool touches;     // intersects(): shared edges count
        bool overlaps;    // intersect(): needs a positive area
        Rectangle overlap;
    };
    const Case cases[] = {
        {Rectangle(0, 0, 10, 10), Rectangle(10, 0, 5, 5), true, false, Rectangle()},
        {Rectangle(0, 0, 10, 10), Rectangle(10, 10, 5, 5), true, false, Rectangle()},
        {Rectangle(0, 0, 10, 10), Rectangle(5, 5, 10, 10), true, true, Rectangle(5, 5, 5, 5)},
        {Rectangle(5, 5, 10, 10), Rectangle(0, 0, 10, 10), true, true, Rectangle(5, 5, 5, 5)},
        {Rectangle(0, 0, 10, 10), Rectangle(2, 3, 4, 5), true, true, Rectangle(2, 3, 4, 5)},
        {Rectangle(0, 0, 10, 10), Rectangle(11, 0, 5, 5), false, false, Rectangle()},
        {Rectangle(0, 0, 10, 10), Rectangle(0, -6, 5, 5), false, false, Rectangle()},
        {Rectangle(0, 0, 10, 10), Rectangle(-6, 0, 5, 5), false, false, Rectangle()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "b = " << c.b.x << "," << c.b.y << " " << c.b.width << "x" << c.b.height);
        EXPECT_EQ(c.touches, c.a.intersects(c.b));
        // Touching must not depend on which rectangle asks.
        EXPECT_EQ(c.touches, c.b.intersects(c.a));
        // Starts with junk, so that the rows without overlap prove that intersect writes zeros
        // into dst instead of leaving it alone.
        Rectangle dst(99, 99, 99, 99);
        EXPECT_EQ(c.overlaps, Rectangle::intersect(c.a, c.b, &dst));
        expectRect(c.overlap, dst);
    }
}

TEST(RectangleTest, IntersectAndCombineMayWriteIntoAnInput)
{
    Rectangle a(0, 0, 10, 10);
    // Here dst is also the first input. If the new x of 5 were stored before the old right edge
    // was read, that edge would come out as 15 and the width as 10 instead of 5.
    EXPECT_TRUE(Rectangle::intersect(a, Rectangle(5, 5, 10, 10), &a));
    expectRect(Rectangle(5, 5, 5, 5), a);

    Rectangle b(5, 5, 1, 1);
    // The same with dst as the second input; the union spans the gap from 0 to 5 + 1 = 6.
    Rectangle::combine(Rectangle(0, 0, 1, 1), b, &b);
    expectRect(Rectangle(0, 0, 6, 6), b);
}

TEST(RectangleTest, CombineTakesInEmptyRectangles)
{
    Rectangle dst;
    Rectangle::combine(Rectangle(0, 0, 1, 1), Rectangle(5, 5, 1, 1), &dst);
    expectRect(Rectangle(0, 0, 6, 6), dst);
    // An empty rectangle is not skipped but counts as a point at the origin, so the union
    // stretches from (0, 0) to the far corner (3, 4).
    Rectangle::combine(Rectangle(2, 3, 1, 1), Rectangle::empty(), &dst);
    expectRect(Rectangle(0, 0, 3, 4), dst);
}

TEST(RectangleTest, InflateGrowsEachSideAndMayTurnNegative)
{
    Rectangle r(10, 10, 4, 4);
    // Each side moves out by the amount, so the size grows by twice that: x is 10 - 2 = 8 and the
    // width 4 + 2 * 2 = 8.
    r.inflate(2, 3);
    expectRect(Rectangle(8, 7, 8, 10), r);
    // Nothing stops at zero: the width goes from 8 to 8 - 10 = -2 and the height from 10 to 10 -
    // 12 = -2.
    r.inflate(-5, -6);
    expectRect(Rectangle(13, 13, -2, -2), r);
}

TEST(RectangleTest, EqualityIsExact)
{
    EXPECT_TRUE(Rectangle(1, 2, 3, 4) == Rectangle(1, 2, 3, 4));
    EXPECT_TRUE(Rectangle(1, 2, 3, 4) != Rectangle(1, 2, 3, 4.0001f));
    Rectangle r;
    // Only the position changes; the size keeps its zeros.
    r.setPosition(1, 2);
    EXPECT_EQ(Rectangle(1, 2, 0, 0), r);
}

}
