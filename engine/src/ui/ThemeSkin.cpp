// A nine-part skin cut from the theme's atlas.
#include "ui/ThemeSkin.h"

namespace gameplay
{

// Cuts a region into a three by three grid of texture coordinates, which getUVs hands out by area.
// The border supplies the inner cut lines, so _border has to be set before setRegion runs, and a
// later border change takes effect in the coordinates at the next setRegion. That method does not
// store the region, which is why the constructor initialises _region itself.
Theme::Skin::Skin(float tw, float th, const Rectangle& region, const SideRegions& border, const Vector4& color)
    : _border(border), _color(color), _region(region)
{
    setRegion(region, tw, th);
}

Theme::Skin::Skin(const Skin& copy)
    : Ref(copy), _id(copy._id), _border(copy._border), _color(copy._color), _region(copy._region)
{
    for (int area = TOP_LEFT; area <= BOTTOM_RIGHT; ++area)
        _uvs[area] = copy._uvs[area];
}

Theme::Skin::~Skin()
{
}

Theme::Skin* Theme::Skin::create(const char* id, float tw, float th, const Rectangle& region,
                                 const SideRegions& border, const Vector4& color)
{
    Skin* skin = new Skin(tw, th, region, border, color);
    if (id)
        skin->_id = id;
    return skin;
}

const char* Theme::Skin::getId() const
{
    return _id.c_str();
}

const Theme::SideRegions& Theme::Skin::getBorder() const
{
    return _border;
}

const Rectangle& Theme::Skin::getRegion() const
{
    return _region;
}

const Theme::UVs& Theme::Skin::getUVs(int area) const
{
    if (area < TOP_LEFT || area > BOTTOM_RIGHT)
        return UVs::empty();
    return _uvs[area];
}

const Vector4& Theme::Skin::getColor() const
{
    return _color;
}

void Theme::Skin::setRegion(const Rectangle& region, float tw, float th)
{
    // Column edges left to right and row edges top to bottom, in texture coordinates.
    const float u[4] = {region.x * tw, (region.x + _border.left) * tw,
                        (region.x + region.width - _border.right) * tw, (region.x + region.width) * tw};
    // v falls from 1 at the top of the atlas. With th = 0.01, y = 10, height = 40 and borders of
    // 5, the edges are 0.9, 0.85, 0.55 and 0.5.
    const float v[4] = {1.0f - region.y * th, 1.0f - (region.y + _border.top) * th,
                        1.0f - (region.y + region.height - _border.bottom) * th,
                        1.0f - (region.y + region.height) * th};
    for (int row = 0; row < 3; ++row)
    {
        // The index follows the order of Area: row 1, column 2 gives 5, which is RIGHT.
        for (int column = 0; column < 3; ++column)
            _uvs[row * 3 + column] = UVs(u[column], v[row], u[column + 1], v[row + 1]);
    }
}

}
