#ifndef GAMEPLAY_IMAGECONTROL_H_
#define GAMEPLAY_IMAGECONTROL_H_

#include "ui/Control.h"

namespace gameplay
{

class SpriteBatch;

/**
 * A control that shows a picture from an image file, or a rectangle cut from
 * it, over its content bounds or in a destination rectangle inside them. It
 * draws through a sprite batch of its own over its own texture, not through
 * the theme's.
 *
 *     image logo
 *     {
 *         style = Image
 *         path = res/logo.png
 *         srcRegion = 0, 0, 128, 64
 *         autoSize = AUTO_SIZE_BOTH
 *     }
 */
class ImageControl : public Control
{
public:
    /** A new image control with that id in style, or the default theme's "Image" style. */
    static ImageControl* create(const char* id, Theme::Style* style);

    /** A new image control from a description namespace ("path", "srcRegion", "dstRegion"). */
    static ImageControl* create(Theme::Style* style, Properties* properties);

    /**
     * Shows the image file at path (without mipmaps), dropping the previous
     * one. The texture coordinates stay those of the last source region.
     * When the file does not load the control shows nothing.
     */
    void setImage(const char* path);

    /**
     * The rectangle of the image to show, in texture pixels from its top-left
     * corner, against the current image's size. In both regions a part that
     * is not finite is refused with a warning and kept.
     */
    void setRegionSrc(float x, float y, float width, float height);
    void setRegionSrc(const Rectangle& region);
    const Rectangle& getRegionSrc() const;

    /** Where to draw inside the content bounds, from their top-left corner; empty fills them. */
    void setRegionDst(float x, float y, float width, float height);
    void setRegionDst(const Rectangle& region);
    const Rectangle& getRegionDst() const;

    const char* getType() const override;

protected:
    ImageControl();
    ~ImageControl() override;

    /** An auto-sized dimension takes the size of the whole texture, a fraction too. */
    void measure() override;

    /** The picture in white times the opacity; 1, or 0 without an image. */
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** Also reads "path", "srcRegion" and "dstRegion", in that order. */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    Rectangle _srcRegion;
    Rectangle _dstRegion;
    SpriteBatch* _batch;
    float _tw;
    float _th;
    Theme::UVs _uvs;
};

}

#endif
