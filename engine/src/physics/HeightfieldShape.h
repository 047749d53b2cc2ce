#ifndef GAMEPLAY_HEIGHTFIELDSHAPE_H_
#define GAMEPLAY_HEIGHTFIELDSHAPE_H_

#include "physics/bullet.h"

namespace gameplay
{

/**
 * Bullet's height-field shape over a height field's own array (y up, float
 * heights, not copied), which can mirror the field and widen its extremes.
 *
 * Bullet's box of a height field turns inside out under a negative scaling:
 * the shape takes the size of the scale and mirrors the grid (and negates
 * the heights) along each axis where it is negative instead, so that a
 * mirrored node collides where its terrain is drawn.
 */
class HeightfieldShape : public btHeightfieldTerrainShape
{
public:
    /** columns by rows heights, row-major, all between the extremes. */
    HeightfieldShape(int columns, int rows, const float* heights, float minHeight, float maxHeight);

    /** Scales the field by scale, mirrored along the axes where it is negative. */
    void setScale(const btVector3& scale);

    /**
     * New extremes of the heights, as the field has them (unmirrored); the
     * caller keeps their middle where it was, or moves the shape with it.
     */
    void setExtremes(float minHeight, float maxHeight);

    /** Where the field's place (column, row) lies at that height, in the shape's own frame (scaled). */
    btVector3 vertex(int column, int row, float height) const;

    /** The scaling without its mirrors: each part above 0. */
    const btVector3& size() const { return m_localScaling; }

protected:
    btScalar getRawHeightFieldValue(int x, int y) const override;

private:
    // Bullet's extremes and box from the field's extremes and the mirrors.
    void place();

    float _minHeight;
    float _maxHeight;
    bool _mirrored[3];
};

}

#endif
