// Labels: one text in the state's font, size, colour and alignment, measured at the normal size.
#include "ui/Label.h"
#include "core/Logger.h"
#include "core/Properties.h"

#include <cmath>

namespace gameplay
{

// Shows one text, laid out over the content bounds and drawn through its font's own batch. The
// drawing inputs are gathered ahead of time: updateState takes the font, update the colour and
// updateAbsoluteBounds the text area. drawText hands the text and area to drawString, which adds
// the font, colour and clip. Measuring uses the NORMAL state while drawing uses the current one,
// so a change of state does not resize the label.
Label::Label() : _font(nullptr)
{
}

Label::~Label()
{
}

Label* Label::create(const char* id, Theme::Style* style)
{
    return initializeNew(new Label(), "Label", id, style, nullptr);
}

Label* Label::create(Theme::Style* style, Properties* properties)
{
    return initializeNew(new Label(), "Label", nullptr, style, properties);
}

void Label::setText(const char* text)
{
    if (!text)
        text = "";
    // Null has been replaced by now, as a std::string must not be compared with a null pointer. An
    // equal text returns early and causes no new layout.
    if (_text == text)
        return;
    _text = text;
    // A label of fixed size needs nothing more, because drawText reads _text at each draw.
    if (measuresContent(AUTO_SIZE_BOTH))
        setDirty(DIRTY_BOUNDS);
}

const char* Label::getText()
{
    return _text.c_str();
}

const char* Label::getType() const
{
    return "label";
}

void Label::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
    {
        GP_ERROR("TEXT_CHANGED event is not applicable to this control.");
        return;
    }
    if (eventFlags & Listener::VALUE_CHANGED)
    {
        GP_ERROR("VALUE_CHANGED event is not applicable to this control.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

void Label::update(float elapsedTime)
{
    Control::update(elapsedTime);
    _textColor = getTextColor(getState());
    // The colour is fetched anew just above, so the opacity does not build up from one update to
    // the next: an alpha of 0.8 at opacity 0.5 gives 0.4 each time.
    _textColor.w *= _opacity;
}

void Label::updateState(State state)
{
    Control::updateState(state);
    _font = getFont(state);
}

void Label::measure()
{
    Control::measure();
    if (!measuresContent(AUTO_SIZE_BOTH) || !_font)
        return;

    unsigned int width = 0;
    unsigned int height = 0;
    _font->measureText(_text.c_str(), getFontSize(NORMAL), &width, &height);
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    // A text 80 wide with borders of 2 and paddings of 5 on both sides gives 80 + 4 + 10 = 94.
    if (measuresContent(AUTO_SIZE_WIDTH))
        setWidthInternal(static_cast<float>(width) + border.left + border.right + padding.left + padding.right);
    if (measuresContent(AUTO_SIZE_HEIGHT))
        setHeightInternal(static_cast<float>(height) + border.top + border.bottom + padding.top + padding.bottom);
}

void Label::updateAbsoluteBounds(const Vector2& offset)
{
    Control::updateAbsoluteBounds(offset);
    // Truncation drops the fraction of the position, so 10.7 becomes 10; the width and height keep
    // theirs.
    _textBounds.set(std::trunc(_contentBounds.x), std::trunc(_contentBounds.y), _contentBounds.width,
                    _contentBounds.height);
}

unsigned int Label::drawText(Form* form, const Rectangle&)
{
    return drawString(form, _text.c_str(), _textBounds, getTextAlignment(getState()), true);
}

unsigned int Label::drawString(Form* form, const char* text, const Rectangle& area, Font::Justify justify, bool wrap)
{
    // The text must not be null, since its first character is read to detect an empty one.
    if (!form || !text[0] || !_font)
        return 0;
    const State state = getState();
    const unsigned int size = getFontSize(state);
    // The batch is chosen by the same size that drawText receives below, so that the glyphs go
    // into the batch started here.
    SpriteBatch* batch = _font->getSpriteBatch(size);
    if (!batch)
        return 0;
    startBatch(form, batch);
    _font->drawText(text, area, _textColor, size, justify, wrap, getTextRightToLeft(state), &_clip);
    finishBatch(form, batch);
    return 1;
}

void Label::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    const char* text = properties ? properties->getString("text") : nullptr;
    if (text)
        _text = text;
}

}
