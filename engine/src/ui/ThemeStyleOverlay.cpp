// A style's per-state overlay: skin, cursor, images, font and text settings, opacity, with non-finite numbers refused.
#include "ui/ThemeStyleOverlay.h"
#include "animation/AnimationValue.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Curve.h"
#include "ui/FiniteNumber.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"

namespace gameplay
{

// Keeps the look of one control state and gives guarded access to the sprites inside it. The
// pointer setters swap references through hold, and the destructor gives them up through drop.
// Sprite setters write straight into the skin, cursor or listed image, so a change shows in every
// overlay that shares that object; copying the overlay first gives it sprites of its own. Colours,
// borders and regions are filtered by finiteParts before they are stored, and animation reaches
// the opacity through setOpacity, so it meets the same check.
Theme::Style::Overlay::Overlay()
    : _skin(nullptr), _cursor(nullptr), _imageList(nullptr), _font(nullptr), _fontSize(0),
      _alignment(Font::ALIGN_TOP_LEFT), _textRightToLeft(false), _textColor(Vector4::one()), _opacity(1.0f)
{
}

// The sprites are cloned because setters such as setSkinColor modify them in place. The font is
// not modified through the overlay, so sharing it is enough. AnimationTarget is
// default-constructed rather than copied from the source.
Theme::Style::Overlay::Overlay(const Overlay& copy)
    : Ref(copy), AnimationTarget(), _skin(copy._skin ? new Skin(*copy._skin) : nullptr),
      _cursor(copy._cursor ? new ThemeImage(*copy._cursor) : nullptr),
      _imageList(copy._imageList ? new ImageList(*copy._imageList) : nullptr), _font(copy._font),
      _fontSize(copy._fontSize), _alignment(copy._alignment), _textRightToLeft(copy._textRightToLeft),
      _textColor(copy._textColor), _opacity(copy._opacity)
{
    // The initialiser copied the bare pointer. Without this reference, the two destructors would
    // together release the font once too often.
    if (_font)
        _font->addRef();
}

Theme::Style::Overlay::~Overlay()
{
    // Other overlays of the style may hold the same parts, so this gives up one reference to each
    // rather than deleting them.
    drop(_skin);
    drop(_imageList);
    drop(_cursor);
    drop(_font);
}

Theme::Skin* Theme::Style::Overlay::getSkin() const
{
    return _skin;
}

void Theme::Style::Overlay::setSkin(Skin* skin)
{
    // The new skin can be the one already held: readOverlay sets an overlay's own parts on it
    // again when base and made are the same object.
    hold(_skin, skin);
}

Theme::ThemeImage* Theme::Style::Overlay::getCursor() const
{
    return _cursor;
}

void Theme::Style::Overlay::setCursor(ThemeImage* cursor)
{
    hold(_cursor, cursor);
}

Theme::ImageList* Theme::Style::Overlay::getImageList() const
{
    return _imageList;
}

void Theme::Style::Overlay::setImageList(ImageList* imageList)
{
    hold(_imageList, imageList);
}

Font* Theme::Style::Overlay::getFont() const
{
    return _font;
}

void Theme::Style::Overlay::setFont(Font* font)
{
    hold(_font, font);
}

unsigned int Theme::Style::Overlay::getFontSize() const
{
    return _fontSize;
}

void Theme::Style::Overlay::setFontSize(unsigned int fontSize)
{
    _fontSize = fontSize;
}

bool Theme::Style::Overlay::readFontSize(const Properties* properties, unsigned int* fontSize)
{
    // An absent key is told apart from a size of 0, which is accepted and stored.
    if (!properties->exists("fontSize"))
        return false;
    // Read as signed so that a negative size can be noticed; converted directly to a 32-bit
    // unsigned value, -1 would become 4294967295.
    const int size = properties->getInt("fontSize");
    if (size < 0)
    {
        // The warning prints the current *fontSize, so the caller must initialise it beforehand,
        // as readOverlay does from base.
        GP_WARN("Property 'fontSize' is negative (%d); the font size stays %u.", size, *fontSize);
        return false;
    }
    *fontSize = static_cast<unsigned int>(size);
    return true;
}

Font::Justify Theme::Style::Overlay::getTextAlignment() const
{
    return _alignment;
}

void Theme::Style::Overlay::setTextAlignment(Font::Justify alignment)
{
    _alignment = alignment;
}

bool Theme::Style::Overlay::getTextRightToLeft() const
{
    return _textRightToLeft;
}

void Theme::Style::Overlay::setTextRightToLeft(bool rightToLeft)
{
    _textRightToLeft = rightToLeft;
}

const Vector4& Theme::Style::Overlay::getTextColor() const
{
    return _textColor;
}

void Theme::Style::Overlay::setTextColor(const Vector4& color)
{
    // The current colour is the fallback for each component: (0.5, NaN, 0, 1) set over (1, 1, 1,
    // 1) stores (0.5, 1, 0, 1).
    _textColor = finiteParts("setTextColor", "Overlay", nullptr, "text colour", color, _textColor);
}

float Theme::Style::Overlay::getOpacity() const
{
    return _opacity;
}

void Theme::Style::Overlay::setOpacity(float opacity)
{
    if (!refusesNumber("setOpacity", "Overlay", nullptr, "opacity", opacity))
        _opacity = opacity;
}

const Theme::SideRegions& Theme::Style::Overlay::getBorder() const
{
    // The result refers into the skin itself, so it follows later border changes and must not be
    // used after the skin is gone.
    return _skin ? _skin->_border : SideRegions::empty();
}

void Theme::Style::Overlay::setBorder(float top, float bottom, float left, float right)
{
    if (_skin)
        _skin->_border = finiteParts("setBorder", "Skin", _skin->_id.c_str(), "border",
                                     SideRegions(top, bottom, left, right), _skin->_border);
}

const Vector4& Theme::Style::Overlay::getSkinColor() const
{
    return _skin ? _skin->_color : Vector4::one();
}

void Theme::Style::Overlay::setSkinColor(const Vector4& color)
{
    if (_skin)
        _skin->_color = finiteParts("setSkinColor", "Skin", _skin->_id.c_str(), "colour", color, _skin->_color);
}

const Rectangle& Theme::Style::Overlay::getSkinRegion() const
{
    return _skin ? _skin->_region : Rectangle::empty();
}

void Theme::Style::Overlay::setSkinRegion(const Rectangle& region, float tw, float th)
{
    if (!_skin)
        return;
    // The filtered region is stored first and then passed on, so a refused number does not reach
    // the texture coordinates. Setting (8, 0, NaN, 32) over (0, 0, 16, 16) stores and uses (8, 0,
    // 16, 32). To change the border as well, call setBorder before this.
    _skin->_region = finiteParts("setSkinRegion", "Skin", _skin->_id.c_str(), "region", region, _skin->_region);
    _skin->setRegion(_skin->_region, tw, th);
}

const Theme::UVs& Theme::Style::Overlay::getSkinUVs(int area) const
{
    return _skin ? _skin->getUVs(area) : UVs::empty();
}

Theme::ThemeImage* Theme::Style::Overlay::findImage(const char* id) const
{
    // getImage accepts a null id, so the accessors built on this method need no check of their
    // own.
    return _imageList ? _imageList->getImage(id) : nullptr;
}

const Rectangle& Theme::Style::Overlay::getImageRegion(const char* id) const
{
    const ThemeImage* image = findImage(id);
    // A reference is returned, so the fallback has to be an object that outlives the call; a
    // Rectangle built here would dangle.
    return image ? image->_region : Rectangle::empty();
}

void Theme::Style::Overlay::setImageRegion(const char* id, const Rectangle& region, float tw, float th)
{
    // Unlike the skin's setRegion, the image's also stores the region, so no separate assignment
    // is needed.
    if (ThemeImage* image = findImage(id))
        image->setRegion(finiteParts("setImageRegion", "Image", id, "region", region, image->_region), tw, th);
}

const Vector4& Theme::Style::Overlay::getImageColor(const char* id) const
{
    const ThemeImage* image = findImage(id);
    return image ? image->_color : Vector4::zero();
}

void Theme::Style::Overlay::setImageColor(const char* id, const Vector4& color)
{
    if (ThemeImage* image = findImage(id))
        image->_color = finiteParts("setImageColor", "Image", id, "colour", color, image->_color);
}

const Theme::UVs& Theme::Style::Overlay::getImageUVs(const char* id) const
{
    const ThemeImage* image = findImage(id);
    return image ? image->_uvs : UVs::empty();
}

const Rectangle& Theme::Style::Overlay::getCursorRegion() const
{
    return _cursor ? _cursor->_region : Rectangle::empty();
}

void Theme::Style::Overlay::setCursorRegion(const Rectangle& region, float tw, float th)
{
    if (_cursor)
    {
        // States that leave out a cursor take the normal overlay's, so moving it here can move it
        // for them too.
        _cursor->setRegion(
            finiteParts("setCursorRegion", "Image", _cursor->_id.c_str(), "region", region, _cursor->_region), tw, th);
    }
}

const Vector4& Theme::Style::Overlay::getCursorColor() const
{
    return _cursor ? _cursor->_color : Vector4::zero();
}

void Theme::Style::Overlay::setCursorColor(const Vector4& color)
{
    if (_cursor)
        _cursor->_color =
            finiteParts("setCursorColor", "Image", _cursor->_id.c_str(), "colour", color, _cursor->_color);
}

const Theme::UVs& Theme::Style::Overlay::getCursorUVs() const
{
    return _cursor ? _cursor->_uvs : UVs::empty();
}

unsigned int Theme::Style::Overlay::getAnimationPropertyComponentCount(int propertyId) const
{
    return propertyId == ANIMATE_OPACITY ? 1u : static_cast<unsigned int>(-1);
}

void Theme::Style::Overlay::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    // For another property id, or a null value, nothing is written and the caller's value keeps
    // its contents.
    if (propertyId == ANIMATE_OPACITY && value)
        value->setFloat(0, _opacity);
}

void Theme::Style::Overlay::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    // The blend starts from the opacity left by the previous call, so repeated calls accumulate:
    // from 1 towards 0 with weight 0.25, the first gives 0.75 and the second 0.5625. A result that
    // is not finite is refused by setOpacity and the old opacity stays.
    if (propertyId == ANIMATE_OPACITY && value)
        setOpacity(Curve::lerp(blendWeight, _opacity, value->getFloat(0)));
}

}
