// Theme styles: margin, padding and one overlay per state, read from a style namespace.
#include "ui/ThemeStyle.h"
#include "core/Properties.h"
#include "ui/FiniteNumber.h"
#include "ui/ThemeStyleOverlay.h"
#include "script/ScriptLifeline.h"

#include <cstring>

namespace gameplay
{

namespace
{

// The names of the state namespaces in the order of the overlay slots.
const char* const STATE_NAMES[Theme::Style::OVERLAY_MAX] = {"stateNormal", "stateFocus", "stateActive",
                                                            "stateDisabled", "stateHover"};

// The slot a state namespace fills; -1 for any other name.
int stateSlot(const char* name)
{
    for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
    {
        if (std::strcmp(name, STATE_NAMES[slot]) == 0)
            return slot;
    }
    return -1;
}

}

Theme::Style::Style(Theme* theme, const char* id, float tw, float th, const SideRegions& margin,
                    const SideRegions& padding, Overlay* normal, Overlay* focus, Overlay* active, Overlay* disabled,
                    Overlay* hover)
    : _theme(theme), _id(id ? id : ""), _tw(tw), _th(th), _margin(margin), _padding(padding),
      _overlays{normal, focus, active, disabled, hover}
{
}

Theme::Style::Style(const Style& copy)
    : _theme(copy._theme), _id(copy._id), _tw(copy._tw), _th(copy._th), _margin(copy._margin),
      _padding(copy._padding)
{
    for (int slot = 0; slot < OVERLAY_MAX; ++slot)
        _overlays[slot] = copy._overlays[slot] ? new Overlay(*copy._overlays[slot]) : nullptr;
}

Theme::Style::~Style()
{
    // A control frees its own copy when it takes another style, a theme its styles when it goes.
    const ScriptLifeline::Dying dying(this);
    for (Overlay*& overlay : _overlays)
    {
        if (overlay)
            overlay->release();
        overlay = nullptr;
    }
}

Theme* Theme::Style::getTheme() const
{
    return _theme;
}

const char* Theme::Style::getId() const
{
    return _id.c_str();
}

Theme::Style::Overlay* Theme::Style::getOverlay(OverlayType overlayType) const
{
    if (overlayType < OVERLAY_NORMAL || overlayType >= OVERLAY_MAX)
        return nullptr;
    return _overlays[overlayType];
}

const Theme::SideRegions& Theme::Style::getMargin() const
{
    return _margin;
}

void Theme::Style::setMargin(float top, float bottom, float left, float right)
{
    _margin = finiteParts("setMargin", "Style", _id.c_str(), "margin", SideRegions(top, bottom, left, right), _margin);
}

const Theme::SideRegions& Theme::Style::getPadding() const
{
    return _padding;
}

void Theme::Style::setPadding(float top, float bottom, float left, float right)
{
    _padding =
        finiteParts("setPadding", "Style", _id.c_str(), "padding", SideRegions(top, bottom, left, right), _padding);
}

namespace
{

// Fills made with what a state namespace gives, and for each key it leaves
// out (or a font that does not load, or a colour that does not parse) with
// the value of base. base may be made itself.
Theme::Style::Overlay* readOverlay(const Theme* theme, const char* styleId, const Properties* state,
                                   const Theme::Style::Overlay& base, Theme::Style::Overlay* made)
{
    Theme::ImageList* imageList = base.getImageList();
    Theme::ThemeImage* cursor = base.getCursor();
    Theme::Skin* skin = base.getSkin();
    theme->lookUpSprites(state, &imageList, &cursor, &skin);

    Vector4 textColor = base.getTextColor();
    if (const char* text = state->getString("textColor"))
    {
        Vector4 parsed;
        if (Properties::parseColor(text, &parsed))
            textColor = parsed;
    }

    Font* font = nullptr;
    if (const char* name = state->getString("font"))
    {
        std::string path;
        font = Font::create(state->getPath("font", &path) ? path.c_str() : name);
    }

    made->setSkin(skin);
    made->setCursor(cursor);
    made->setImageList(imageList);
    made->setTextColor(textColor);
    made->setFont(font ? font : base.getFont());
    // The overlay holds the font now.
    if (font)
        font->release();
    unsigned int fontSize = base.getFontSize();
    Theme::Style::Overlay::readFontSize(state, &fontSize);
    made->setFontSize(fontSize);
    made->setTextAlignment(state->exists("textAlignment") ? Font::getJustify(state->getString("textAlignment"))
                                                          : base.getTextAlignment());
    made->setTextRightToLeft(state->exists("rightToLeft") ? state->getBool("rightToLeft")
                                                          : base.getTextRightToLeft());
    made->setOpacity(readFiniteNumber(state, "opacity", "create", "Style", styleId, base.getOpacity()));
    return made;
}

}

Theme::Style* Theme::Style::create(Theme* theme, Properties* properties)
{
    Overlay* overlays[OVERLAY_MAX] = {};

    // The normal overlay first: the other states take what they leave out from it.
    properties->rewind();
    const Properties* normalState = nullptr;
    while (const Properties* child = properties->getNextNamespace())
    {
        if (!normalState && std::strcmp(child->getNamespace(), STATE_NAMES[OVERLAY_NORMAL]) == 0)
            normalState = child;
    }
    overlays[OVERLAY_NORMAL] = new Overlay();
    if (normalState)
    {
        // Read over its own defaults, with black text where a bare overlay has white.
        Overlay* normal = overlays[OVERLAY_NORMAL];
        normal->setTextColor(Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        readOverlay(theme, properties->getId(), normalState, *normal, normal);
    }

    SideRegions margin;
    SideRegions padding;
    while (const Properties* child = properties->getNextNamespace())
    {
        const char* name = child->getNamespace();
        if (std::strcmp(name, "margin") == 0)
        {
            margin = readFiniteSides(child, "create", "Style", properties->getId(), "margin", margin);
            continue;
        }
        if (std::strcmp(name, "padding") == 0)
        {
            padding = readFiniteSides(child, "create", "Style", properties->getId(), "padding", padding);
            continue;
        }
        const int slot = stateSlot(name);
        if (slot <= OVERLAY_NORMAL)
            continue;
        // A later namespace of the same state replaces the earlier one.
        if (overlays[slot])
            overlays[slot]->release();
        overlays[slot] = readOverlay(theme, properties->getId(), child, *overlays[OVERLAY_NORMAL], new Overlay());
    }

    for (int slot : {OVERLAY_FOCUS, OVERLAY_DISABLED})
    {
        if (!overlays[slot])
        {
            overlays[slot] = overlays[OVERLAY_NORMAL];
            overlays[slot]->addRef();
        }
    }
    return new Style(theme, properties->getId(), theme->_tw, theme->_th, margin, padding, overlays[OVERLAY_NORMAL],
                     overlays[OVERLAY_FOCUS], overlays[OVERLAY_ACTIVE], overlays[OVERLAY_DISABLED],
                     overlays[OVERLAY_HOVER]);
}

}
