// Image controls: a picture, or a region of it, drawn through a sprite batch of their own.
#include "ui/ImageControl.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "ui/FiniteNumber.h"

#include <string>
#include <utility>

namespace gameplay
{

// Shows a picture, or a region of it, as one textured rectangle drawn through a sprite batch the
// control owns. setImage builds that batch and stores the size of one pixel in texture
// coordinates; setRegionSrc uses the stored size to turn a pixel region into the coordinates that
// drawImages passes on. A source region therefore has to be set after the image it belongs to,
// which is the order initialize follows. The destination region stays in pixels and is read at
// each draw. A null batch means there is no picture.
ImageControl::ImageControl() : _batch(nullptr), _tw(0.0f), _th(0.0f), _uvs(Theme::UVs::full())
{
}

ImageControl::~ImageControl()
{
    delete _batch;
}

ImageControl* ImageControl::create(const char* id, Theme::Style* style)
{
    ImageControl* control = new ImageControl();
    // Without a description, initialize stops after the base class's part, so the control starts
    // with no picture and its id has to be set here.
    control->initialize("Image", style, nullptr);
    control->setId(id);
    return control;
}

ImageControl* ImageControl::create(Theme::Style* style, Properties* properties)
{
    ImageControl* control = new ImageControl();
    control->initialize("Image", style, properties);
    return control;
}

void ImageControl::setImage(const char* path)
{
    // Taken out before it goes, as every owner of a tracked object does.
    delete std::exchange(_batch, nullptr);

    Texture* texture = Texture::create(path, false);
    if (!texture)
        return;
    _batch = SpriteBatch::create(texture, nullptr, 0);
    if (_batch)
    {
        // The size is read while this method still holds its own reference to the texture. A 256
        // by 128 image gives 1/256 and 1/128, so a region 128 pixels wide spans 0.5 of the
        // texture.
        _tw = 1.0f / static_cast<float>(texture->getWidth());
        _th = 1.0f / static_cast<float>(texture->getHeight());
    }
    // The batch holds the texture from here on.
    texture->release();

    if (measuresContent(AUTO_SIZE_BOTH))
        setDirty(DIRTY_BOUNDS);
}

void ImageControl::setRegionSrc(float x, float y, float width, float height)
{
    _srcRegion = finiteParts("setRegionSrc", "ImageControl", _id.c_str(), "source region",
                             Rectangle(x, y, width, height), _srcRegion);
    _uvs = Theme::UVs::fromRegion(_srcRegion, _tw, _th);
}

void ImageControl::setRegionSrc(const Rectangle& region)
{
    setRegionSrc(region.x, region.y, region.width, region.height);
}

const Rectangle& ImageControl::getRegionSrc() const
{
    return _srcRegion;
}

void ImageControl::setRegionDst(float x, float y, float width, float height)
{
    _dstRegion = finiteParts("setRegionDst", "ImageControl", _id.c_str(), "destination region",
                             Rectangle(x, y, width, height), _dstRegion);
}

void ImageControl::setRegionDst(const Rectangle& region)
{
    setRegionDst(region.x, region.y, region.width, region.height);
}

const Rectangle& ImageControl::getRegionDst() const
{
    return _dstRegion;
}

const char* ImageControl::getType() const
{
    return "image";
}

void ImageControl::measure()
{
    Control::measure();
    // The control keeps no texture pointer of its own, so the size is reached through the batch's
    // sampler. Without a texture, the size left by Control::measure stands.
    Texture* texture = _batch && _batch->getSampler() ? _batch->getSampler()->getTexture() : nullptr;
    if (!texture)
        return;
    if (measuresContent(AUTO_SIZE_WIDTH))
        setWidthInternal(static_cast<float>(texture->getWidth()));
    if (measuresContent(AUTO_SIZE_HEIGHT))
        setHeightInternal(static_cast<float>(texture->getHeight()));
}

unsigned int ImageControl::drawImages(Form* form, const Rectangle&)
{
    if (!_batch || !form)
        return 0;
    startBatch(form, _batch);
    const Vector4 color(1.0f, 1.0f, 1.0f, _opacity);
    if (_dstRegion.isEmpty())
    {
        _batch->draw(_contentBounds.x, _contentBounds.y, _contentBounds.width, _contentBounds.height, _uvs.u1,
                     _uvs.v1, _uvs.u2, _uvs.v2, color, _clip);
    }
    else
    {
        // The picture is scaled to the destination, not cropped to it: with content bounds at
        // (100, 50), a destination of 10, 5, 32, 32 is drawn 32 by 32 at (110, 55).
        _batch->draw(_contentBounds.x + _dstRegion.x, _contentBounds.y + _dstRegion.y, _dstRegion.width,
                     _dstRegion.height, _uvs.u1, _uvs.v1, _uvs.u2, _uvs.v2, color, _clip);
    }
    finishBatch(form, _batch);
    return 1;
}

void ImageControl::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (!properties)
        return;
    std::string path;
    if (properties->exists("path") && properties->getPath("path", &path))
        setImage(path.c_str());
    Vector4 region;
    // This follows the path because the conversion needs the loaded image's pixel size; z and w
    // carry the width and height.
    if (properties->getVector4("srcRegion", &region))
        setRegionSrc(region.x, region.y, region.z, region.w);
    if (properties->getVector4("dstRegion", &region))
        setRegionDst(region.x, region.y, region.z, region.w);
}

}
