// Bullet's height-field shape that mirrors the grid instead of taking a negative scale.
#include "physics/HeightfieldShape.h"

#include <cmath>

namespace gameplay
{

HeightfieldShape::HeightfieldShape(int columns, int rows, const float* heights, float minHeight, float maxHeight)
    : btHeightfieldTerrainShape(columns, rows, static_cast<const void*>(heights), btScalar(1.0f), btScalar(minHeight),
                                btScalar(maxHeight), 1, PHY_FLOAT, false),
      _minHeight(minHeight), _maxHeight(maxHeight), _mirrored{false, false, false}
{
}

void HeightfieldShape::setScale(const btVector3& scale)
{
    bool flipped = false;
    for (int i = 0; i < 3; ++i)
    {
        _mirrored[i] = scale[i] < 0.0f;
        flipped = flipped != _mirrored[i];
    }
    // Each mirror turns the triangles' faces over.
    setFlipTriangleWinding(flipped);
    setLocalScaling(btVector3(std::fabs(scale.x()), std::fabs(scale.y()), std::fabs(scale.z())));
    place();
}

void HeightfieldShape::setExtremes(float minHeight, float maxHeight)
{
    _minHeight = minHeight;
    _maxHeight = maxHeight;
    place();
}

void HeightfieldShape::place()
{
    m_minHeight = _mirrored[1] ? -_maxHeight : _minHeight;
    m_maxHeight = _mirrored[1] ? -_minHeight : _maxHeight;
    // As Bullet places a field whose up axis is y: centred on the middle of its box.
    m_localAabbMin.setValue(0.0f, m_minHeight, 0.0f);
    m_localAabbMax.setValue(m_width, m_maxHeight, m_length);
    m_localOrigin = btScalar(0.5f) * (m_localAabbMin + m_localAabbMax);
}

btVector3 HeightfieldShape::vertex(int column, int row, float height) const
{
    // As Bullet's getVertex for a field whose up axis is y, from Bullet's own grid place.
    const int x = _mirrored[0] ? m_heightStickWidth - 1 - column : column;
    const int y = _mirrored[2] ? m_heightStickLength - 1 - row : row;
    const btScalar raw = _mirrored[1] ? -height : height;
    return btVector3(-m_width * 0.5f + x, raw - m_localOrigin.getY(), -m_length * 0.5f + y) * m_localScaling;
}

btScalar HeightfieldShape::getRawHeightFieldValue(int x, int y) const
{
    const int column = _mirrored[0] ? m_heightStickWidth - 1 - x : x;
    const int row = _mirrored[2] ? m_heightStickLength - 1 - y : y;
    const btScalar height = m_heightfieldDataFloat[row * m_heightStickWidth + column];
    return _mirrored[1] ? -height : height;
}

}
