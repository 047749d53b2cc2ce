// A theme image: a region of the atlas with a colour.
#include "ui/ThemeImage.h"
#include "core/Properties.h"

namespace gameplay
{

// Ties an atlas region in pixels to a colour and to the texture coordinates derived from that
// region; the constructor and later moves both go through setRegion, so the region and its
// coordinates change together.
Theme::ThemeImage::ThemeImage(float tw, float th, const Rectangle& region, const Vector4& color)
    : _color(color)
{
    setRegion(region, tw, th);
}

Theme::ThemeImage::ThemeImage(const ThemeImage& copy)
    : Ref(copy), _id(copy._id), _uvs(copy._uvs), _region(copy._region), _color(copy._color)
{
}

Theme::ThemeImage::~ThemeImage()
{
}

Theme::ThemeImage* Theme::ThemeImage::create(float tw, float th, const Properties* properties,
                                             const Vector4& defaultColor)
{
    // The constructor leaves the id empty, so it is filled in afterwards. The caller takes over
    // the new image's reference, as ImageList does until its destructor.
    ThemeImage* image = new ThemeImage(tw, th, readRegion(properties, "Image"), readColor(properties, defaultColor));
    image->_id = properties->getId();
    return image;
}

const char* Theme::ThemeImage::getId() const
{
    return _id.c_str();
}

const Theme::UVs& Theme::ThemeImage::getUVs() const
{
    return _uvs;
}

const Rectangle& Theme::ThemeImage::getRegion() const
{
    return _region;
}

const Vector4& Theme::ThemeImage::getColor() const
{
    return _color;
}

void Theme::ThemeImage::setRegion(const Rectangle& region, float tw, float th)
{
    _region = region;
    _uvs = UVs::fromRegion(region, tw, th);
}

}
