#ifndef GAMEPLAY_RECTANGLE_H_
#define GAMEPLAY_RECTANGLE_H_

namespace gameplay
{

/**
 * A 2D float rectangle: x grows to the right and y downward, so top() is y
 * and bottom() is y + height. Nothing keeps width or height non-negative.
 */
class Rectangle
{
public:
    float x;
    float y;
    float width;
    float height;

    /** All four fields 0. */
    Rectangle();

    /** A rectangle at the origin. */
    Rectangle(float width, float height);

    Rectangle(float x, float y, float width, float height);

    Rectangle(const Rectangle& copy);

    ~Rectangle();

    /** The shared all-zero rectangle. */
    static const Rectangle& empty();

    /** True only when all four fields are 0: a zero-size rectangle away from the origin is not empty. */
    bool isEmpty() const;

    void set(const Rectangle& r);

    void set(float x, float y, float width, float height);

    void setPosition(float x, float y);

    float left() const;

    float top() const;

    float right() const;

    float bottom() const;

    /** All four edges count as inside. */
    bool contains(float x, float y) const;

    /** True when both the top-left and the bottom-right corner of the given area are inside. */
    bool contains(float x, float y, float width, float height) const;

    bool contains(const Rectangle& r) const;

    /** Rectangles that only share an edge or a corner intersect. */
    bool intersects(float x, float y, float width, float height) const;

    bool intersects(const Rectangle& r) const;

    /**
     * Writes the overlap of r1 and r2 to dst and returns true; rectangles that
     * only touch have no overlap, and then dst becomes (0, 0, 0, 0) and the
     * result is false. dst may be r1 or r2.
     */
    static bool intersect(const Rectangle& r1, const Rectangle& r2, Rectangle* dst);

    /** Writes the smallest rectangle holding both to dst (empty inputs are not skipped). dst may be r1 or r2. */
    static void combine(const Rectangle& r1, const Rectangle& r2, Rectangle* dst);

    /** Grows each side by the amount; negative amounts shrink and may turn width or height negative. */
    void inflate(float horizontalAmount, float verticalAmount);

    Rectangle& operator=(const Rectangle& r);

    bool operator==(const Rectangle& r) const;

    bool operator!=(const Rectangle& r) const;
};

}

#endif
