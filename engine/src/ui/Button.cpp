// Buttons: a label that takes the focus, maps to a gamepad button and may show an image before its text.
#include "ui/Button.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "ui/ThemeImage.h"

#include <algorithm>

namespace gameplay
{

namespace
{

// Between the image and the text.
constexpr float IMAGE_GAP = 5.0f;

}

Button::Button() : _mapping(Gamepad::BUTTON_A)
{
    _canFocus = true;
}

Button::~Button()
{
}

Button* Button::create(const char* id, Theme::Style* style)
{
    return initializeNew(new Button(), "Button", id, style, nullptr);
}

Button* Button::create(Theme::Style* style, Properties* properties)
{
    return initializeNew(new Button(), "Button", nullptr, style, properties);
}

Gamepad::ButtonMapping Button::getMapping() const
{
    return _mapping;
}

void Button::setMapping(Gamepad::ButtonMapping mapping)
{
    _mapping = mapping;
}

const char* Button::getType() const
{
    return "button";
}

void Button::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Label::initialize(typeName, style, properties);
    if (properties && properties->exists("mapping"))
        _mapping = Gamepad::getButtonMappingFromString(properties->getString("mapping"));
}

void Button::measureWithImage(const char* imageId)
{
    Label::measure();
    const Rectangle& image = getImageRegion(imageId, NORMAL);
    if (measuresContent(AUTO_SIZE_HEIGHT))
    {
        const Theme::SideRegions& border = getBorder(NORMAL);
        const Theme::SideRegions& padding = getPadding();
        setHeightInternal(std::max(_bounds.height,
                                   image.height + border.top + border.bottom + padding.top + padding.bottom));
    }
    // Without a font the label left the width as it was, image room included: adding it again
    // would widen the control at every measure.
    if (measuresContent(AUTO_SIZE_WIDTH) && _font)
        setWidthInternal(_bounds.height + IMAGE_GAP + _bounds.width);
}

void Button::placeTextAfterImage()
{
    _textBounds.x += _bounds.height + IMAGE_GAP;
}

unsigned int Button::drawLeftImage(Form* form, Theme::ThemeImage* image)
{
    if (!image || !form || !_style)
        return 0;
    SpriteBatch* batch = _style->getTheme()->getSpriteBatch();
    if (!batch)
        return 0;
    const Theme::UVs& uvs = image->getUVs();
    Vector4 color = image->getColor();
    color.w *= _opacity;
    const float side = _contentBounds.height;
    startBatch(form, batch);
    batch->draw(_contentBounds.x, _contentBounds.y, side, side, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, _clip);
    finishBatch(form, batch);
    return 1;
}

}
