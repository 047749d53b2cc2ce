// Controls, in this order: description helpers; construction; bounds in pixels or fractions, alignment
// and auto size; visibility, focus, enabled and state, z and focus index; style and look (the style
// copied at the first change, the per-state setters and getters, margin, padding); dirty bits and sizing
// helpers; listeners and input hooks; animation properties; the frame's update, layout and drawing;
// initialising from a description.
#include "ui/Control.h"
#include "animation/AnimationValue.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "math/Curve.h"
#include "math/Truncate.h"
#include "ui/Container.h"
#include "ui/FiniteNumber.h"
#include "ui/Form.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <strings.h>

namespace gameplay
{

namespace
{

using Overlay = Theme::Style::Overlay;

// The constructor registers this script event, initialize hooks a description's "listener"
// function to it and notifyListeners fires it. All three must use the same name, or script
// callbacks are never reached.
const char* const CONTROL_EVENT = "controlEvent";

// The events addListener registers, in the order it registers them.
const Control::Listener::EventType REGISTERED_EVENTS[] = {
    Control::Listener::PRESS, Control::Listener::RELEASE, Control::Listener::CLICK,
    Control::Listener::VALUE_CHANGED, Control::Listener::TEXT_CHANGED};

// The names getAlignment accepts, compared exactly and with case, unlike the state namespaces
// below. An enumerator without a row here can be set from code but not from a description.
const struct
{
    const char* name;
    Control::Alignment value;
} ALIGNMENTS[] = {
    {"ALIGN_LEFT", Control::ALIGN_LEFT},
    {"ALIGN_HCENTER", Control::ALIGN_HCENTER},
    {"ALIGN_RIGHT", Control::ALIGN_RIGHT},
    {"ALIGN_TOP", Control::ALIGN_TOP},
    {"ALIGN_VCENTER", Control::ALIGN_VCENTER},
    {"ALIGN_BOTTOM", Control::ALIGN_BOTTOM},
    {"ALIGN_TOP_LEFT", Control::ALIGN_TOP_LEFT},
    {"ALIGN_VCENTER_LEFT", Control::ALIGN_VCENTER_LEFT},
    {"ALIGN_BOTTOM_LEFT", Control::ALIGN_BOTTOM_LEFT},
    {"ALIGN_TOP_HCENTER", Control::ALIGN_TOP_HCENTER},
    {"ALIGN_VCENTER_HCENTER", Control::ALIGN_VCENTER_HCENTER},
    {"ALIGN_BOTTOM_HCENTER", Control::ALIGN_BOTTOM_HCENTER},
    {"ALIGN_TOP_RIGHT", Control::ALIGN_TOP_RIGHT},
    {"ALIGN_VCENTER_RIGHT", Control::ALIGN_VCENTER_RIGHT},
    {"ALIGN_BOTTOM_RIGHT", Control::ALIGN_BOTTOM_RIGHT},
};

// The state namespaces of a description, matched upper-cased, and the state each sets.
const struct
{
    const char* name;
    Control::State state;
} STATE_NAMESPACES[] = {
    {"STATENORMAL", Control::NORMAL},     {"STATEFOCUS", Control::FOCUS}, {"STATEACTIVE", Control::ACTIVE},
    {"STATEDISABLED", Control::DISABLED}, {"STATEHOVER", Control::HOVER},
};

// What a control without a style reads: the values of a bare overlay.
const Vector4 WHITE = Vector4::one();
// Image and cursor colours fall back to this one, skin and text colours to WHITE. The colour
// getters return references, so both have to be objects that outlive the call, not temporaries.
const Vector4 NO_COLOR = Vector4::zero();

// The overlay slot that shows a state bit; -1 for a value that is no single state.
int overlaySlot(int state)
{
    // A state is a bit of a mask while an overlay slot is an index, so the two cannot be used for
    // each other. A mask of several states matches no case and gives -1, which getOverlay answers
    // with the normal overlay.
    switch (state)
    {
    case Control::NORMAL:
        return Theme::Style::OVERLAY_NORMAL;
    case Control::FOCUS:
        return Theme::Style::OVERLAY_FOCUS;
    case Control::ACTIVE:
        return Theme::Style::OVERLAY_ACTIVE;
    case Control::DISABLED:
        return Theme::Style::OVERLAY_DISABLED;
    case Control::HOVER:
        return Theme::Style::OVERLAY_HOVER;
    default:
        return -1;
    }
}

// A coordinate of a description: a number of pixels, or a number followed by "%", a fraction.
float parseCoordinate(const char* text, bool* percentage)
{
    *percentage = std::strchr(text, '%') != nullptr;
    // strtof stops at the first character it cannot read, so "50%" gives 50 and then 0.5, and text
    // without a number gives 0. It also reads "nan" and "inf"; the setters that receive the value
    // refuse those.
    const float value = std::strtof(text, nullptr);
    return *percentage ? value * 0.01f : value;
}

using CoordinateSetter = std::function<void(float value, bool percentage)>;

// Reads a "position" or "size" pair into the two setters; false when the text holds no comma.
bool readCoordinatePair(const char* text, const CoordinateSetter& first, const CoordinateSetter& second)
{
    const char* comma = text ? std::strchr(text, ',') : nullptr;
    if (!comma)
        return false;
    // The first number is cut out before it is parsed because parseCoordinate looks for "%"
    // anywhere in its text. In "50, 20%" the uncut text would make the 50 a fraction too; cut, the
    // pair is 50 pixels and 0.2.
    const std::string head(text, comma);
    bool percentage = false;
    const float a = parseCoordinate(head.c_str(), &percentage);
    first(a, percentage);
    const float b = parseCoordinate(comma + 1, &percentage);
    second(b, percentage);
    return true;
}

// The rectangle a control without a parent is placed in: the game's viewport from the origin.
Rectangle rootRectangle()
{
    const Game* game = Game::getInstance();
    if (!game)
        return Rectangle();
    const Rectangle& viewport = game->getViewport();
    return Rectangle(0.0f, 0.0f, viewport.width, viewport.height);
}

bool differ(const Rectangle& a, const Rectangle& b)
{
    // Compared exactly, without a tolerance: measuring again from unchanged values gives the same
    // floats, so a control at rest compares equal and place reports no change.
    return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
}

}

// Both dirty bits start set, so the first update takes a skin and the first layout measures. A z
// or focus index of -1 means none was given, which lets addControl choose one, and both axes
// follow the content until a width or height is set.
Control::Control()
    : _boundsBits(0), _dirtyBits(DIRTY_BOUNDS | DIRTY_STATE), _consumeInputEvents(true),
      _alignment(ALIGN_TOP_LEFT), _autoSize(AUTO_SIZE_BOTH), _listeners(nullptr), _style(nullptr), _visible(true),
      _opacity(1.0f), _zIndex(-1), _scrollContactIndex(-1), _focusIndex(-1), _canFocus(false), _state(NORMAL),
      _parent(nullptr), _styleOwned(false), _skin(nullptr), _naturalWidth(0.0f), _naturalHeight(0.0f),
      _contentSized(0), _fractionPending(0)
{
    registerEvent(CONTROL_EVENT, "<Control>[Control::Listener::EventType]");
}

// The form is told first, while the control still has its listeners and style. The style goes
// last, since releasing it may also release the theme it came from.
Control::~Control()
{
    Form::controlDisposed(this);
    delete _listeners;
    releaseStyle();
}

// A missing key arrives here as null and quietly gives the default; only a name that is present
// but unknown is logged.
Control::Alignment Control::getAlignment(const char* alignment)
{
    if (!alignment)
        return ALIGN_TOP_LEFT;
    for (const auto& entry : ALIGNMENTS)
    {
        if (std::strcmp(alignment, entry.name) == 0)
            return entry.value;
    }
    GP_ERROR("Failed to get corresponding control alignment for unsupported value '%s'.", alignment);
    return ALIGN_TOP_LEFT;
}

const char* Control::getId() const
{
    return _id.c_str();
}

void Control::setId(const char* id)
{
    _id = id ? id : "";
}

float Control::getX() const
{
    return _bounds.x;
}

float Control::getY() const
{
    return _bounds.y;
}

float Control::getWidth() const
{
    return _bounds.width;
}

float Control::getHeight() const
{
    return _bounds.height;
}

bool Control::isXPercentage() const
{
    return (_boundsBits & BOUNDS_X_PERCENTAGE_BIT) != 0;
}

bool Control::isYPercentage() const
{
    return (_boundsBits & BOUNDS_Y_PERCENTAGE_BIT) != 0;
}

bool Control::isWidthPercentage() const
{
    return (_boundsBits & BOUNDS_WIDTH_PERCENTAGE_BIT) != 0;
}

bool Control::isHeightPercentage() const
{
    return (_boundsBits & BOUNDS_HEIGHT_PERCENTAGE_BIT) != 0;
}

// _relativeBounds keeps the value as given, pixels or fraction, and _bounds the resulting pixels.
// A width of 0.5 as a fraction stores 0.5 and sets the bit, while _bounds keeps its old pixels
// until the next measure. The early return compares the kind as well, because 1 pixel and 1 as a
// fraction (the whole area) are the same number. A null pixel pointer means the alignment decides
// that coordinate.
void Control::setCoordinate(float* relative, float* pixel, unsigned int bit, float value, bool percentage)
{
    if (*relative == value && ((_boundsBits & bit) != 0) == percentage)
        return;
    *relative = value;
    if (percentage)
    {
        _boundsBits |= bit;
    }
    else
    {
        _boundsBits &= ~bit;
        if (pixel)
            *pixel = value;
    }
    // A fraction, or a pixel value that gives the same rectangle, changes what the parent's size counts.
    setLayoutDirty();
}

// ALIGN_TOP_LEFT is the default and counts as not aligned, so the control's own x and y hold.
// ALIGN_LEFT alone does count across: align then puts x at the left margin, and y stays the
// control's own.
bool Control::alignedAcross() const
{
    return _alignment != ALIGN_TOP_LEFT && (_alignment & (ALIGN_LEFT | ALIGN_HCENTER | ALIGN_RIGHT)) != 0;
}

bool Control::alignedDown() const
{
    return _alignment != ALIGN_TOP_LEFT && (_alignment & (ALIGN_TOP | ALIGN_VCENTER | ALIGN_BOTTOM)) != 0;
}

void Control::setX(float x, bool percentage)
{
    if (refusesNumber("setX", "Control", _id.c_str(), "x", x))
        return;
    setCoordinate(&_relativeBounds.x, alignedAcross() ? nullptr : &_bounds.x, BOUNDS_X_PERCENTAGE_BIT, x, percentage);
}

void Control::setY(float y, bool percentage)
{
    if (refusesNumber("setY", "Control", _id.c_str(), "y", y))
        return;
    setCoordinate(&_relativeBounds.y, alignedDown() ? nullptr : &_bounds.y, BOUNDS_Y_PERCENTAGE_BIT, y, percentage);
}

void Control::setWidth(float width, bool percentage)
{
    if (refusesNumber("setWidth", "Control", _id.c_str(), "width", width))
        return;
    // A width that followed the content follows the value from now on, even the one it had.
    if (_autoSize & AUTO_SIZE_WIDTH)
        setLayoutDirty();
    _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_WIDTH);
    // This returns early when value and kind are the ones already stored, so switching off the
    // auto size has to mark the layout dirty by itself, above.
    setCoordinate(&_relativeBounds.width, &_bounds.width, BOUNDS_WIDTH_PERCENTAGE_BIT, width, percentage);
}

void Control::setHeight(float height, bool percentage)
{
    if (refusesNumber("setHeight", "Control", _id.c_str(), "height", height))
        return;
    if (_autoSize & AUTO_SIZE_HEIGHT)
        setLayoutDirty();
    _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_HEIGHT);
    setCoordinate(&_relativeBounds.height, &_bounds.height, BOUNDS_HEIGHT_PERCENTAGE_BIT, height, percentage);
}

void Control::setPosition(float x, float y)
{
    // Both or neither: the pair turns both coordinates into pixels.
    const bool refusedX = refusesNumber("setPosition", "Control", _id.c_str(), "x", x);
    // The test of y comes first in the condition so that it runs even when x was refused: with two
    // bad numbers both are reported, and neither coordinate changes.
    if (refusesNumber("setPosition", "Control", _id.c_str(), "y", y) || refusedX)
        return;
    // An aligned coordinate keeps the place its alignment gives it: a layout's position for it is kept for when
    // the alignment goes.
    bool changed = false;
    // A coordinate that was a fraction changes even when the number is equal: 1 as a fraction
    // becomes 1 pixel.
    if (x != _relativeBounds.x || isXPercentage())
    {
        _relativeBounds.x = x;
        if (!alignedAcross())
            _bounds.x = x;
        changed = true;
    }
    if (y != _relativeBounds.y || isYPercentage())
    {
        _relativeBounds.y = y;
        if (!alignedDown())
            _bounds.y = y;
        changed = true;
    }
    // Cleared only now, because the two tests above still need to know which coordinates were
    // fractions.
    _boundsBits &= ~(BOUNDS_X_PERCENTAGE_BIT | BOUNDS_Y_PERCENTAGE_BIT);
    // A layout sets every child's place at each run: only a move needs measuring.
    if (changed)
        setDirty(DIRTY_BOUNDS);
}

// Unlike setPosition, each dimension is judged alone: with a width that is not finite the height
// is still set. An accepted dimension also stops following the content.
void Control::setSize(float width, float height)
{
    setWidth(width, false);
    setHeight(height, false);
}

void Control::setBounds(const Rectangle& bounds)
{
    setPosition(bounds.x, bounds.y);
    setSize(bounds.width, bounds.height);
}

const Rectangle& Control::getBounds() const
{
    return _bounds;
}

const Rectangle& Control::getClipBounds() const
{
    return _clipBounds;
}

const Rectangle& Control::getAbsoluteBounds() const
{
    return _absoluteBounds;
}

const Rectangle& Control::getClip() const
{
    return _clip;
}

Control::Alignment Control::getAlignment() const
{
    return _alignment;
}

void Control::setAlignment(Alignment alignment)
{
    if (_alignment == alignment)
        return;
    _alignment = alignment;
    // An aligned control is not counted by a parent sized to its children.
    setLayoutDirty();
}

Control::AutoSize Control::getAutoSize() const
{
    return _autoSize;
}

void Control::setAutoSize(AutoSize mode)
{
    if (_autoSize == mode)
        return;
    // The mode is replaced as a whole, so asking for one axis turns the other off. A size given
    // before stays in _relativeBounds and stands until the content's measure writes another.
    _autoSize = mode;
    setDirty(DIRTY_BOUNDS);
}

bool Control::isVisible() const
{
    return _visible;
}

void Control::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    // The focus this drops is told FOCUS_LOST, whose reaction may remove this control.
    const RefHold hold(this);
    // Set before the form is told, so whatever reacts to the lost focus already finds the control
    // hidden.
    _visible = visible;
    if (!visible)
        Form::controlHiddenOrDisabled(this, _state);
    // A hidden control takes no room in its parent's layout, size or scroll extent.
    setLayoutDirty();
}

bool Control::isVisibleInHierarchy() const
{
    for (const Control* control = this; control; control = control->_parent)
    {
        if (!control->_visible)
            return false;
    }
    return true;
}

bool Control::canFocus() const
{
    return _canFocus;
}

void Control::setCanFocus(bool canFocus)
{
    _canFocus = canFocus;
}

bool Control::hasFocus() const
{
    return Form::getFocusControl() == this;
}

bool Control::isEnabled() const
{
    return _state != DISABLED;
}

bool Control::isEnabledInHierarchy() const
{
    for (const Control* control = this; control; control = control->_parent)
    {
        if (!control->isEnabled())
            return false;
    }
    return true;
}

// Focus wins over hover: a focused control under the pointer reports FOCUS. The stored state stays
// HOVER, so the control goes back to its hover look once the focus leaves.
Control::State Control::getState() const
{
    return _state == HOVER && hasFocus() ? FOCUS : _state;
}

void Control::setConsumeInputEvents(bool consume)
{
    _consumeInputEvents = consume;
}

bool Control::getConsumeInputEvents() const
{
    return _consumeInputEvents;
}

int Control::getZIndex() const
{
    return _zIndex;
}

void Control::setZIndex(int zIndex)
{
    if (_zIndex == zIndex)
        return;
    _zIndex = zIndex;
    // The parent sorts at once, so drawing and hit testing follow the new index without waiting
    // for a layout. Without a parent the index is only stored, for when the control is added.
    if (_parent)
        _parent->sortControlsByZIndex();
}

int Control::getFocusIndex() const
{
    return _focusIndex;
}

void Control::setFocusIndex(int focusIndex)
{
    if (focusIndex > MAX_FOCUS_INDEX)
    {
        GP_WARN("Focus index %d of control '%s' is above the largest, %d; the control takes %d.", focusIndex,
                _id.c_str(), MAX_FOCUS_INDEX, MAX_FOCUS_INDEX);
        focusIndex = MAX_FOCUS_INDEX;
    }
    // The parent keeps the largest focus index of its children between adds, so it needs the
    // former value as well as the new one: lowering the child that held the largest makes the kept
    // number wrong.
    const int before = _focusIndex;
    _focusIndex = focusIndex;
    if (_parent)
        _parent->focusIndexChanged(before, focusIndex);
}

Theme::Style* Control::getStyle() const
{
    return _style;
}

void Control::setStyle(Theme::Style* style)
{
    if (!style)
    {
        GP_ERROR("Attempting to set a null style on control '%s'; it keeps its style.", _id.c_str());
        return;
    }
    if (style == _style)
        return;
    // This also drops the control's own copy, if it had one, and with it each colour, margin or
    // font set on this control before.
    takeStyle(style);
    // The new style's margin is room in the parent's layout.
    setLayoutDirty();
    // What the control took from its old style (skin, images, font) may have gone with it.
    updateState(getState());
}

void Control::takeStyle(Theme::Style* style)
{
    if (style == _style)
        return;
    // The new theme first: releasing the old one may destroy a theme both styles belong to.
    Theme* theme = style ? style->getTheme() : nullptr;
    // With one theme holding both styles and this control its only owner, the count goes from 1 to
    // 2 here and back to 1 in releaseStyle. Released first, it would reach 0 and destroy the style
    // about to be taken.
    if (theme)
        theme->addRef();
    // Another control's own copy lives only as long as that control: take a copy of it, as a first look change would.
    const bool copy = theme && !theme->ownsStyle(style);
    // Copied before releaseStyle runs, while the given style is still sure to be readable.
    Theme::Style* taken = copy ? new Theme::Style(*style) : style;
    releaseStyle();
    _style = taken;
    _styleOwned = copy;
    // The skin came from the old style; the next update takes the new one.
    _skin = nullptr;
    setDirty(DIRTY_STATE);
}

// Gives back what takeStyle took: one reference to the theme, and the style object itself only
// when it is this control's copy. A shared style belongs to its theme.
void Control::releaseStyle()
{
    Theme::Style* style = _style;
    _style = nullptr;
    if (!style)
        return;
    // Read before the delete, since the theme is reached through the style, and released last,
    // since a shared style may go with it.
    Theme* theme = style->getTheme();
    if (_styleOwned)
        delete style;
    _styleOwned = false;
    if (theme)
        theme->release();
}

Theme* Control::getTheme() const
{
    return _style ? _style->getTheme() : nullptr;
}

Container* Control::getParent() const
{
    return _parent;
}

// True when this control lies inside the given one at some depth, so the question is asked of the
// inner control. A control is not its own child, and null gives false.
bool Control::isChild(Control* control) const
{
    if (!control)
        return false;
    for (const Control* parent = _parent; parent; parent = parent->_parent)
    {
        if (parent == control)
            return true;
    }
    return false;
}

Form* Control::getTopLevelForm() const
{
    const Control* top = this;
    while (top->_parent)
        top = top->_parent;
    // isForm belongs to Container, so isContainer has to be true before the cast. A tree whose top
    // is no form, such as one not yet added to a form, gives null.
    if (top->isContainer() && static_cast<const Container*>(top)->isForm())
        return static_cast<Form*>(const_cast<Control*>(top));
    return nullptr;
}

// Look changes must not write into a style shared through the theme, or other controls using it
// would change too. The first change therefore copies it, and later ones find _styleOwned set and
// write into the same copy.
void Control::ensureOwnStyle()
{
    if (_styleOwned || !_style)
        return;
    // No reference is taken here: the one takeStyle took on the theme now stands for the copy, and
    // releaseStyle gives it back once.
    _style = new Theme::Style(*_style);
    _styleOwned = true;
    // The current skin is the shared style's; the next update takes the copy's.
    setDirty(DIRTY_STATE);
}

void Control::changeLook(unsigned char states, const std::function<void(Theme::Style::Overlay*)>& change)
{
    // Has to come before the overlays are collected; pointers gathered earlier would lead into the
    // shared style. A control without a style collects none, so the change does nothing.
    ensureOwnStyle();
    for (Overlay* overlay : collectOverlays(states))
        change(overlay);
}

std::vector<Overlay*> Control::collectOverlays(unsigned char states) const
{
    std::vector<Overlay*> overlays;
    if (!_style)
        return overlays;
    // Slot n answers to mask bit 1 << n, so a state's bit and its overlay's slot have to stay in
    // step. A state for which the style has no overlay is skipped, not created: a hover colour set
    // on a style without a hover overlay goes nowhere.
    for (int slot = Theme::Style::OVERLAY_NORMAL; slot < Theme::Style::OVERLAY_MAX; ++slot)
    {
        if ((states & (1 << slot)) == 0)
            continue;
        if (Overlay* overlay = _style->getOverlay(static_cast<Theme::Style::OverlayType>(slot)))
            overlays.push_back(overlay);
    }
    return overlays;
}

Overlay* Control::getOverlay(State state) const
{
    if (!_style)
        return nullptr;
    Overlay* normal = _style->getOverlay(Theme::Style::OVERLAY_NORMAL);
    const int slot = overlaySlot(state);
    // A mask of several states and NORMAL itself end here. The result is null only when the style
    // has no normal overlay.
    if (slot < 0 || slot == Theme::Style::OVERLAY_NORMAL)
        return normal;
    if (Overlay* own = _style->getOverlay(static_cast<Theme::Style::OverlayType>(slot)))
        return own;
    // A focused control that is pressed or hovered keeps its focus look when the style has none
    // for that state. FOCUS and DISABLED fall straight through to normal.
    if ((state == ACTIVE || state == HOVER) && hasFocus())
    {
        if (Overlay* focus = _style->getOverlay(Theme::Style::OVERLAY_FOCUS))
            return focus;
    }
    return normal;
}

void Control::setOpacity(float opacity, unsigned char states)
{
    if (refusesNumber("setOpacity", "Control", _id.c_str(), "opacity", opacity))
        return;
    // The overlays hold the control's own opacity; update multiplies the parent's into _opacity,
    // which is what drawSkin uses.
    changeLook(states, [&](Overlay* overlay) { overlay->setOpacity(opacity); });
}

template <typename T, typename Get, typename Set>
void Control::changeParts(const char* function, const char* name, const T& given, unsigned char states,
                          const Get& get, const Set& set)
{
    // Checked once; each overlay then keeps its own part where the given one is refused.
    const unsigned int refused = refusedParts(function, "Control", _id.c_str(), name, given);
    // Given a border with a top that is not finite and 4 for the other sides, a normal overlay
    // with top 2 keeps 2 and an active one with top 6 keeps 6, while both take 4 elsewhere. That
    // is why the old value is read from each overlay in turn.
    changeLook(states, [&](Overlay* overlay) { set(overlay, keepParts(given, refused, get(overlay))); });
}

void Control::setBorder(float top, float bottom, float left, float right, unsigned char states)
{
    changeParts(
        "setBorder", "border", Theme::SideRegions(top, bottom, left, right), states,
        [](const Overlay* overlay) { return overlay->getBorder(); },
        [](Overlay* overlay, const Theme::SideRegions& sides) {
            overlay->setBorder(sides.top, sides.bottom, sides.left, sides.right);
        });
    // updateAbsoluteBounds cuts the border from the content area, so the room for the children
    // changes even when the control's outer size does not.
    setDirty(DIRTY_BOUNDS);
}

void Control::setSkinRegion(const Rectangle& region, unsigned char states)
{
    changeParts(
        "setSkinRegion", "skin region", region, states, [](const Overlay* overlay) { return overlay->getSkinRegion(); },
        [this](Overlay* overlay, const Rectangle& kept) { overlay->setSkinRegion(kept, _style->_tw, _style->_th); });
}

void Control::setSkinColor(const Vector4& color, unsigned char states)
{
    changeParts(
        "setSkinColor", "skin colour", color, states, [](const Overlay* overlay) { return overlay->getSkinColor(); },
        [](Overlay* overlay, const Vector4& kept) { overlay->setSkinColor(kept); });
}

void Control::setImageRegion(const char* id, const Rectangle& region, unsigned char states)
{
    changeParts(
        "setImageRegion", "image region", region, states,
        [id](const Overlay* overlay) { return overlay->getImageRegion(id); },
        [this, id](Overlay* overlay, const Rectangle& kept) {
            overlay->setImageRegion(id, kept, _style->_tw, _style->_th);
        });
}

void Control::setImageColor(const char* id, const Vector4& color, unsigned char states)
{
    changeParts(
        "setImageColor", "image colour", color, states,
        [id](const Overlay* overlay) { return overlay->getImageColor(id); },
        [id](Overlay* overlay, const Vector4& kept) { overlay->setImageColor(id, kept); });
}

void Control::setCursorRegion(const Rectangle& region, unsigned char states)
{
    changeParts(
        "setCursorRegion", "cursor region", region, states,
        [](const Overlay* overlay) { return overlay->getCursorRegion(); },
        [this](Overlay* overlay, const Rectangle& kept) { overlay->setCursorRegion(kept, _style->_tw, _style->_th); });
}

void Control::setCursorColor(const Vector4& color, unsigned char states)
{
    changeParts(
        "setCursorColor", "cursor colour", color, states,
        [](const Overlay* overlay) { return overlay->getCursorColor(); },
        [](Overlay* overlay, const Vector4& kept) { overlay->setCursorColor(kept); });
}

void Control::setFont(Font* font, unsigned char states)
{
    changeLook(states, [&](Overlay* overlay) { overlay->setFont(font); });
    // The font the control took from its look may have gone with it: it takes the new one now, before anything
    // measures or draws with it.
    updateState(getState());
    // A control with a fixed size keeps its rectangle whatever the font; only one measured by its
    // content, for itself or for its parent, needs another measure.
    if (measuresContent(AUTO_SIZE_BOTH))
        setDirty(DIRTY_BOUNDS);
}

void Control::setFontSize(unsigned int fontSize, unsigned char states)
{
    changeLook(states, [&](Overlay* overlay) { overlay->setFontSize(fontSize); });
    if (measuresContent(AUTO_SIZE_BOTH))
        setDirty(DIRTY_BOUNDS);
}

void Control::setTextColor(const Vector4& color, unsigned char states)
{
    changeParts(
        "setTextColor", "text colour", color, states, [](const Overlay* overlay) { return overlay->getTextColor(); },
        [](Overlay* overlay, const Vector4& kept) { overlay->setTextColor(kept); });
}

void Control::setTextAlignment(Font::Justify alignment, unsigned char states)
{
    changeLook(states, [&](Overlay* overlay) { overlay->setTextAlignment(alignment); });
}

void Control::setTextRightToLeft(bool rightToLeft, unsigned char states)
{
    changeLook(states, [&](Overlay* overlay) { overlay->setTextRightToLeft(rightToLeft); });
}

// This getter and those below read the overlay that getOverlay picks, so a state without one of
// its own answers with the focus or normal look. The fallback value applies only when no overlay
// is found.
float Control::getOpacity(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getOpacity() : 1.0f;
}

const Theme::SideRegions& Control::getBorder(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getBorder() : Theme::SideRegions::empty();
}

const Rectangle& Control::getSkinRegion(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getSkinRegion() : Rectangle::empty();
}

const Vector4& Control::getSkinColor(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getSkinColor() : WHITE;
}

const Rectangle& Control::getImageRegion(const char* id, State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getImageRegion(id) : Rectangle::empty();
}

const Vector4& Control::getImageColor(const char* id, State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getImageColor(id) : NO_COLOR;
}

const Theme::UVs& Control::getImageUVs(const char* id, State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getImageUVs(id) : Theme::UVs::empty();
}

const Rectangle& Control::getCursorRegion(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getCursorRegion() : Rectangle::empty();
}

const Vector4& Control::getCursorColor(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getCursorColor() : NO_COLOR;
}

const Theme::UVs& Control::getCursorUVs(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getCursorUVs() : Theme::UVs::empty();
}

Font* Control::getFont(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getFont() : nullptr;
}

unsigned int Control::getFontSize(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getFontSize() : 0;
}

const Vector4& Control::getTextColor(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getTextColor() : WHITE;
}

Font::Justify Control::getTextAlignment(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getTextAlignment() : Font::ALIGN_TOP_LEFT;
}

bool Control::getTextRightToLeft(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay && overlay->getTextRightToLeft();
}

void Control::setMargin(float top, float bottom, float left, float right)
{
    const Theme::SideRegions sides =
        finiteParts("setMargin", "Control", _id.c_str(), "margin", Theme::SideRegions(top, bottom, left, right),
                    getMargin());
    // The margin belongs to the style as a whole, not to an overlay, so it holds for every state.
    // It still needs the control's own copy first, or each user of the shared style would move.
    ensureOwnStyle();
    if (_style)
        _style->setMargin(sides.top, sides.bottom, sides.left, sides.right);
    // The margin is room in the parent's layout.
    setLayoutDirty();
}

void Control::setPadding(float top, float bottom, float left, float right)
{
    const Theme::SideRegions sides =
        finiteParts("setPadding", "Control", _id.c_str(), "padding", Theme::SideRegions(top, bottom, left, right),
                    getPadding());
    ensureOwnStyle();
    if (_style)
        _style->setPadding(sides.top, sides.bottom, sides.left, sides.right);
    // Padding only moves the control's own content area. If that changes the control's size, place
    // reports it and the parent learns of it through the layout pass, so the parent is not marked
    // here.
    setDirty(DIRTY_BOUNDS);
}

const Theme::SideRegions& Control::getMargin() const
{
    return _style ? _style->getMargin() : Theme::SideRegions::empty();
}

const Theme::SideRegions& Control::getPadding() const
{
    return _style ? _style->getPadding() : Theme::SideRegions::empty();
}

Theme::Skin* Control::getSkin(State state) const
{
    const Overlay* overlay = getOverlay(state);
    return overlay ? overlay->getSkin() : nullptr;
}

Theme::ThemeImage* Control::getImage(const char* id, State state) const
{
    const Overlay* overlay = getOverlay(state);
    if (!overlay)
        return nullptr;
    const Theme::ImageList* list = overlay->getImageList();
    Theme::ThemeImage* image = list && id ? list->getImage(id) : nullptr;
    // An unknown id, a null id and a missing list all give the theme's empty image, so null means
    // only that there is no overlay. The style is present here, because the overlay came from it.
    return image ? image : _style->getTheme()->getEmptyImage();
}

void Control::setDirty(int bits)
{
    _dirtyBits |= bits;
}

// Marks this control and one level above it, no further. When the parent's own rectangles change
// as a result, updateLayout returns true to the next level, which measures again if it follows its
// children.
void Control::setLayoutDirty()
{
    setDirty(DIRTY_BOUNDS);
    if (_parent)
        _parent->setDirty(DIRTY_BOUNDS);
}

bool Control::wheelScrollsAncestor() const
{
    // The walk starts at the parent, so a container asking this leaves its own scrolling out.
    for (const Container* ancestor = _parent; ancestor; ancestor = ancestor->_parent)
    {
        if (ancestor->wheelScrolls())
            return true;
    }
    return false;
}

// Writes a size found by measuring. Unlike setWidth it leaves the auto size on and marks nothing
// dirty, so a measure can call it without asking for another pass.
void Control::setWidthInternal(float width)
{
    // A fraction stays a fraction, for when the size stops following the content; writing the pixels into it
    // would make the next measure take them as a fraction of the parent.
    if (!isWidthPercentage())
        _relativeBounds.width = width;
    _bounds.width = width;
    // Tells takeFraction that the content did give a size, which a content-following fraction then
    // keeps.
    _contentSized |= AUTO_SIZE_WIDTH;
}

void Control::setHeightInternal(float height)
{
    if (!isHeightPercentage())
        _relativeBounds.height = height;
    _bounds.height = height;
    _contentSized |= AUTO_SIZE_HEIGHT;
}

// Tells whether the content's size matters on at least one of the given axes. Setters whose change
// can alter the content's size ask this before they mark the bounds dirty.
bool Control::measuresContent(AutoSize axes) const
{
    if (_autoSize & axes)
        return true;
    // A parent whose size follows its children counts what a child's content asks for where the child is a
    // fraction of it.
    const int followed = _parent ? (_parent->_sizedByChildren & axes) : 0;
    // A child half as wide as a parent that is sized to its children is such a case: the parent
    // cannot know its width until the child says what its content needs.
    return ((followed & AUTO_SIZE_WIDTH) && isWidthPercentage()) ||
           ((followed & AUTO_SIZE_HEIGHT) && isHeightPercentage());
}

void Control::takeFraction(AutoSize axis)
{
    if (!(_fractionPending & axis))
        return;
    // Cleared at once, so a second call after the same measure does nothing; otherwise it would
    // record the finished fraction as the natural size.
    _fractionPending &= ~axis;
    const bool across = axis == AUTO_SIZE_WIDTH;
    float& size = across ? _bounds.width : _bounds.height;
    (across ? _naturalWidth : _naturalHeight) = size;
    // A size given in fractions and following the content follows the content, when there is any.
    if ((_autoSize & axis) && (_contentSized & axis))
        return;
    // A parent sized to the children it stacks keeps each at the size the stack counted for it, so those after
    // it stay inside.
    if (_parent && (_parent->_stacksToContent & axis))
        return;
    // The parent's content area is current here because a control is placed before its children.
    // The margins are taken off it before the fraction applies, and the result never goes below 0.
    const Rectangle reference = _parent ? _parent->_contentBounds : rootRectangle();
    size = std::max(0.0f, across ? _relativeBounds.width * fractionArea(true, reference.width)
                                 : _relativeBounds.height * fractionArea(false, reference.height));
}

bool Control::keepsMargins(bool across) const
{
    if (across ? alignedAcross() : alignedDown())
        return true;
    // A layout other than the absolute one places its children with their margins. Under the
    // absolute layout an unaligned control stands at its own x and y, and its margins take no
    // room.
    return _parent && _parent->_layout && _parent->_layout->getType() != Layout::LAYOUT_ABSOLUTE;
}

// The area a fraction is taken of. With 200 pixels and margins of 10 on both sides, a fraction of
// 1 gives 180, which fills the area exactly once the margins are added, and 0.5 gives 90. Margins
// larger than the area leave 0.
float Control::fractionArea(bool across, float area) const
{
    const Theme::SideRegions& margin = getMargin();
    if (keepsMargins(across))
        area -= across ? margin.left + margin.right : margin.top + margin.bottom;
    return std::max(0.0f, area);
}

float Control::offeredWidth() const
{
    // May be infinite, and is tested before the arithmetic below, because infinity times 0 (a
    // width of 0, or an x of 1, as fractions) is not a number and would spread into the measure.
    const float room = _parent ? _parent->_room : rootRectangle().width;
    // No limit (a parent that scrolls across) stays none, whatever the place.
    if (std::isinf(room))
        return room;
    // Where the parent's layout or the alignment places the control, its margins are room it keeps.
    if (isWidthPercentage())
        return _relativeBounds.width * fractionArea(true, room);
    if (keepsMargins(true))
        return fractionArea(true, room);
    // What is left to the right of the control's place: with a room of 300, x at 0.25 leaves 225,
    // and in the line after, x at 40 pixels leaves 260. A negative pixel x does not widen the
    // room.
    if (isXPercentage())
        return room * (1.0f - _relativeBounds.x);
    return room - std::max(0.0f, _relativeBounds.x);
}

// Files the listener once for each event whose flag is set; bits that match no registered event
// are ignored. Duplicates are not checked: a listener added twice stands in the list twice, and
// one removeListener takes out both.
void Control::addListener(Listener* listener, int eventFlags)
{
    for (Listener::EventType type : REGISTERED_EVENTS)
    {
        if (eventFlags & type)
            addListenerForEvent(listener, type);
    }
}

void Control::addListenerForEvent(Listener* listener, Listener::EventType eventType)
{
    // The registry is made with the first listener and deleted with the last, so a control nobody
    // listens to carries only a null pointer.
    if (!_listeners)
        _listeners = new std::map<Listener::EventType, std::vector<ListenerEntry<Listener*>>>();
    (*_listeners)[eventType].emplace_back(listener);
}

void Control::removeListener(Listener* listener)
{
    if (!listener || !_listeners)
        return;
    for (auto entry = _listeners->begin(); entry != _listeners->end();)
    {
        std::vector<ListenerEntry<Listener*>>& list = entry->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [listener](const ListenerEntry<Listener*>& each) { return each.value == listener; }),
                   list.end());
        // A list left empty goes with its map entry, and erase returns the next one, since the
        // erased iterator can no longer be advanced. This is what lets the test for an empty map
        // below find the registry unused.
        entry = list.empty() ? _listeners->erase(entry) : std::next(entry);
    }
    if (_listeners->empty())
    {
        delete _listeners;
        _listeners = nullptr;
    }
}

// Runs the control's own hook first, then the listeners, then the script callbacks, so a subclass
// has updated itself before others hear of the event.
void Control::notifyListeners(Listener::EventType evt)
{
    // A listener may drop the last outside reference to this control; this one keeps it alive
    // until the script event has been fired.
    addRef();
    controlEvent(evt);

    // Listeners may add or remove listeners, or empty the registry, while they are called: a removed one is
    // not called any more, and one added hears the next event.
    walkListeners(
        [this, evt]() -> std::vector<ListenerEntry<Listener*>>* {
            // The registry may be gone by now, deleted by removeListener with its last entry; null
            // tells the walk there is nothing to call.
            if (!_listeners)
                return nullptr;
            const auto entry = _listeners->find(evt);
            return entry == _listeners->end() ? nullptr : &entry->second;
        },
        [this, evt](const ListenerEntry<Listener*>& entry) {
            entry.value->controlEvent(this, evt);
            return true;
        });

    invokeScriptEvent<void>(CONTROL_EVENT, this, static_cast<int>(evt));
    // Has to stay the last statement: it may destroy the control, so no member may be touched
    // after it.
    release();
}

void Control::controlEvent(Listener::EventType)
{
}

// This and the three hooks below answer false and do nothing; a control that reacts to a kind of
// input overrides the matching one.
bool Control::touchEvent(Touch::TouchEvent, int, int, unsigned int)
{
    return false;
}

bool Control::keyEvent(Keyboard::KeyEvent, int)
{
    return false;
}

bool Control::mouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}

bool Control::gamepadEvent(Gamepad::GamepadEvent, Gamepad*, unsigned int)
{
    return false;
}

void Control::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // As in setVisible: a FOCUS_LOST reaction may remove this control, and sees it disabled already.
    const RefHold hold(this);
    // Kept because the next line overwrites it: the form needs the state the control was in, for
    // example ACTIVE while pressed. setVisible can pass _state itself, since hiding leaves it
    // alone.
    const State former = _state;
    // Enabling goes to NORMAL, not back to the state from before; focus and hover are not
    // remembered.
    _state = enabled ? NORMAL : DISABLED;
    setDirty(DIRTY_STATE);
    if (!enabled)
        Form::controlHiddenOrDisabled(this, former);
}

bool Control::setFocus()
{
    // False also when the control already has the focus: the result says whether this call moved
    // it. Container's override differs and gives true when the focus lies inside.
    if (hasFocus() || !Form::takesFocus(this))
        return false;
    Form::setFocusControl(this);
    return true;
}

bool Control::isContainer() const
{
    return false;
}

const char* Control::getType() const
{
    return "control";
}

unsigned int Control::getAnimationPropertyComponentCount(int propertyId) const
{
    switch (propertyId)
    {
    case ANIMATE_POSITION:
    case ANIMATE_SIZE:
        return 2;
    case ANIMATE_POSITION_X:
    case ANIMATE_POSITION_Y:
    case ANIMATE_SIZE_WIDTH:
    case ANIMATE_SIZE_HEIGHT:
    case ANIMATE_OPACITY:
        return 1;
    default:
        // The largest unsigned value marks a property this class does not know. Container answers
        // for its scroll-bar opacity in its own override.
        return static_cast<unsigned int>(-1);
    }
}

// Positions and sizes are read as the pixels of the last measure, also where the control was given
// fractions. An unknown property leaves the value untouched.
void Control::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    switch (propertyId)
    {
    case ANIMATE_POSITION:
        value->setFloat(0, _bounds.x);
        value->setFloat(1, _bounds.y);
        break;
    case ANIMATE_POSITION_X:
        value->setFloat(0, _bounds.x);
        break;
    case ANIMATE_POSITION_Y:
        value->setFloat(0, _bounds.y);
        break;
    case ANIMATE_SIZE:
        value->setFloat(0, _bounds.width);
        value->setFloat(1, _bounds.height);
        break;
    case ANIMATE_SIZE_WIDTH:
        value->setFloat(0, _bounds.width);
        break;
    case ANIMATE_SIZE_HEIGHT:
        value->setFloat(0, _bounds.height);
        break;
    case ANIMATE_OPACITY:
        value->setFloat(0, _opacity);
        break;
    default:
        break;
    }
}

void Control::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    // Weight 1 gives the animation's value alone and weight 0 the present one; from 10 towards 30
    // at weight 0.25 the result is 15.
    auto blend = [value, blendWeight](unsigned int component, float from) {
        return Curve::lerp(blendWeight, from, value->getFloat(component));
    };
    switch (propertyId)
    {
    case ANIMATE_POSITION:
        setX(blend(0, _bounds.x), isXPercentage());
        setY(blend(1, _bounds.y), isYPercentage());
        break;
    case ANIMATE_POSITION_X:
        setX(blend(0, _bounds.x), isXPercentage());
        break;
    case ANIMATE_POSITION_Y:
        setY(blend(0, _bounds.y), isYPercentage());
        break;
    case ANIMATE_SIZE:
        // setWidth and setHeight end the auto size of their axis, so a control whose size is
        // animated does not follow its content afterwards.
        setWidth(blend(0, _bounds.width), isWidthPercentage());
        setHeight(blend(1, _bounds.height), isHeightPercentage());
        break;
    case ANIMATE_SIZE_WIDTH:
        setWidth(blend(0, _bounds.width), isWidthPercentage());
        break;
    case ANIMATE_SIZE_HEIGHT:
        setHeight(blend(0, _bounds.height), isHeightPercentage());
        break;
    case ANIMATE_OPACITY:
        setOpacity(blend(0, _opacity), STATE_ALL);
        break;
    default:
        break;
    }
}

void Control::update(float)
{
    const State state = getState();
    if (_dirtyBits & DIRTY_STATE)
        updateState(state);
    // Computed anew from the look each frame rather than multiplied into the old value, which
    // would fade further every time. A container updates itself before its children, so the
    // parent's product is ready: 0.5 inside 0.5 gives 0.25.
    _opacity = getOpacity(state);
    if (_parent)
        _opacity *= _parent->_opacity;
}

void Control::updateState(State state)
{
    _dirtyBits &= ~DIRTY_STATE;
    _skin = getSkin(state);
}

// Returns whether rectangles changed here or further down. The parent's layoutChildren collects
// these answers, and that is how a change deep in the tree reaches each ancestor in the same pass.
bool Control::updateLayout(const Vector2& offset)
{
    const State state = getState();
    if (_dirtyBits & DIRTY_STATE)
        updateState(state);
    // Remembered before place clears the bit, because the decision to place a second time below
    // still needs it.
    const bool boundsDirty = (_dirtyBits & DIRTY_BOUNDS) != 0;
    // A control is placed before its children, so each level of nesting reaches the next in the same pass.
    const bool changed = boundsDirty && place(offset);
    if (!isContainer())
        return changed;
    Container* container = static_cast<Container*>(this);
    // Asked even when this control is clean, since a child may be dirty on its own. When nothing
    // moved inside, the first placing stands.
    if (!container->layoutChildren())
        return changed;
    // The children moved or changed size: a size, a layout or a scroll extent that follows them is measured
    // again now, so the parent, whose children come back before it finishes, sees it this pass. The children
    // the layout moves are placed in the next pass.
    if (boundsDirty || container->followsChildren())
        place(offset);
    return true;
}

bool Control::place(const Vector2& offset)
{
    // Cleared before the work, so a mark set while measuring stays for the next pass instead of
    // being wiped at the end.
    _dirtyBits &= ~DIRTY_BOUNDS;
    // The old rectangles are copied before the steps below overwrite them; the comparisons at the
    // end decide whether the children and the parent have work to do.
    const Rectangle bounds = _bounds;
    const Rectangle absoluteBounds = _absoluteBounds;
    const Rectangle absoluteClipBounds = _absoluteClipBounds;
    const Rectangle contentBounds = _contentBounds;
    const Rectangle clip = _clip;
    const float naturalWidth = _naturalWidth;
    const float naturalHeight = _naturalHeight;
    // The four steps build on each other: measure may be a subclass's and writes what the content
    // asks for, takeFraction turns that into the final size, align needs the final size, and the
    // absolute rectangles need the final place.
    measure();
    takeFraction(AUTO_SIZE_WIDTH);
    takeFraction(AUTO_SIZE_HEIGHT);
    // After the measure: the size the control's content gave it decides where the alignment puts it.
    align();
    updateAbsoluteBounds(offset);
    // A parent that measured while a setter's pixels stood in the bounds counted those: it measures again when
    // the control's own measure puts others there, even where they come to the rectangles it had, and when the
    // size it counts for a fraction changed.
    const bool measuredOther =
        differ(bounds, _bounds) || naturalWidth != _naturalWidth || naturalHeight != _naturalHeight;
    if (!differ(absoluteBounds, _absoluteBounds) && !differ(absoluteClipBounds, _absoluteClipBounds) &&
        !differ(contentBounds, _contentBounds) && !differ(clip, _clip))
        return measuredOther;
    // Each child that moves with it marks its own children in turn.
    if (isContainer())
        static_cast<Container*>(this)->setChildrenDirty(DIRTY_BOUNDS, false);
    return true;
}

void Control::measure()
{
    const Rectangle root = rootRectangle();
    const Rectangle& reference = _parent ? _parent->_contentBounds : root;

    // Each measure starts over from the values as given, so the last pass's pixels, alignment or
    // content size cannot pile up. An x of 0.25 in a content area 400 wide becomes 100 each time,
    // and follows when the parent grows.
    _bounds = _relativeBounds;
    _contentSized = 0;
    _fractionPending = 0;
    if (isXPercentage())
        _bounds.x *= reference.width;
    if (isYPercentage())
        _bounds.y *= reference.height;
    // A fraction whose content is measured starts from no size: what the content asks for comes first, then the
    // fraction (takeFraction). A fraction of a content area smaller than nothing is nothing.
    if (isWidthPercentage())
    {
        const bool content = measuresContent(AUTO_SIZE_WIDTH);
        _bounds.width = content ? 0.0f : std::max(0.0f, _bounds.width * fractionArea(true, reference.width));
        if (content)
            _fractionPending |= AUTO_SIZE_WIDTH;
    }
    if (isHeightPercentage())
    {
        const bool content = measuresContent(AUTO_SIZE_HEIGHT);
        _bounds.height = content ? 0.0f : std::max(0.0f, _bounds.height * fractionArea(false, reference.height));
        if (content)
            _fractionPending |= AUTO_SIZE_HEIGHT;
    }
}

void Control::align()
{
    if (_alignment == ALIGN_TOP_LEFT)
        return;

    // The parent's content area: inside its normal border and its padding, less a scrolling parent's band
    // beside its content for each bar it shows. A state that draws a thicker border moves nothing.
    const Theme::SideRegions& margin = getMargin();
    const Rectangle area = _parent ? _parent->_contentBounds : rootRectangle();
    const float width = area.width;
    const float height = area.height;

    // In an area 100 high, a control 20 high with a bottom margin of 5 goes to y 75. Centring
    // leaves the margins out: the same control goes to y 40. An alignment that names no vertical
    // side leaves y as measured.
    if (_alignment & ALIGN_BOTTOM)
        _bounds.y = height - _bounds.height - margin.bottom;
    else if (_alignment & ALIGN_VCENTER)
        _bounds.y = height * 0.5f - _bounds.height * 0.5f;
    else if (_alignment & ALIGN_TOP)
        _bounds.y = margin.top;

    if (_alignment & ALIGN_RIGHT)
        _bounds.x = width - _bounds.width - margin.right;
    else if (_alignment & ALIGN_HCENTER)
        _bounds.x = width * 0.5f - _bounds.width * 0.5f;
    else if (_alignment & ALIGN_LEFT)
        _bounds.x = margin.left;

    // Scrolling reaches from the content's start on: on an axis its parent scrolls, a control larger than the
    // view starts there, so that scrolling brings all of it into view.
    const int scroll = _parent ? _parent->_scroll : Container::SCROLL_NONE;
    // A control 160 wide centred in a view of 100 would start at -30, and scrolling could never
    // reach those 30 pixels, as the offset does not go above 0. It starts at 0 instead.
    if ((scroll & Container::SCROLL_HORIZONTAL) && alignedAcross())
        _bounds.x = std::max(0.0f, _bounds.x);
    if ((scroll & Container::SCROLL_VERTICAL) && alignedDown())
        _bounds.y = std::max(0.0f, _bounds.y);
}

void Control::updateAbsoluteBounds(const Vector2& offset)
{
    const Rectangle root = rootRectangle();
    const Rectangle& content = _parent ? _parent->_contentBounds : root;
    const Rectangle& parentClip = _parent ? _parent->_clip : root;

    // _bounds is relative to the parent's content area, and offset is the parent's scroll
    // position. With the content at 10, an offset of -30 and an x of 50, the control stands at 30
    // on screen.
    _absoluteBounds.set(content.x + offset.x + _bounds.x, content.y + offset.y + _bounds.y, _bounds.width,
                        _bounds.height);
    Rectangle::intersect(_absoluteBounds, parentClip, &_absoluteClipBounds);
    // The visible part again, measured from the control's own corner. A control at -20, 100 wide,
    // in a clip starting at 0 and wide enough, gives x 20 and width 80.
    _clipBounds.set(std::max(0.0f, _absoluteClipBounds.x - _absoluteBounds.x),
                    std::max(0.0f, _absoluteClipBounds.y - _absoluteBounds.y), _absoluteClipBounds.width,
                    _absoluteClipBounds.height);

    // The normal border whatever the state, so content does not move when a state draws a thicker one.
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    // Can come out smaller than nothing when borders and padding exceed the control's size;
    // measure and fractionArea therefore hold fractions of it at 0 or more.
    _contentBounds.set(_absoluteBounds.x + border.left + padding.left, _absoluteBounds.y + border.top + padding.top,
                       _absoluteBounds.width - border.left - border.right - padding.left - padding.right,
                       _absoluteBounds.height - border.top - border.bottom - padding.top - padding.bottom);
    // Cut by the parent's clip and not only by this control, so the clip narrows with each level
    // of nesting and a child cannot draw outside a distant ancestor.
    Rectangle::intersect(_contentBounds, parentClip, &_clip);
}

unsigned int Control::draw(Form* form, const Rectangle& clip)
{
    if (!_visible)
        return 0;
    return drawSkin(form, clip) + drawImages(form, clip) + drawText(form, clip);
}

unsigned int Control::drawSkin(Form* form, const Rectangle& clip)
{
    // Written as "not greater than 0" so that a size that is not a number is turned away along
    // with 0 and negative ones.
    if (!form || !_skin || !_style || !(_absoluteBounds.width > 0.0f) || !(_absoluteBounds.height > 0.0f))
        return 0;
    SpriteBatch* batch = _style->getTheme()->getSpriteBatch();
    if (!batch)
        return 0;
    startBatch(form, batch);

    // The border of the current state, so a thicker one shows while pressed or focused; the
    // content area keeps to the normal border and does not shift with it.
    const Theme::SideRegions& border = getBorder(getState());
    const float t = border.top;
    const float b = border.bottom;
    const float l = border.left;
    const float r = border.right;
    Vector4 color = _skin->getColor();
    // Applied to a copy of the skin's colour. Writing it back would fade the look further with
    // each frame, and would change it for other controls sharing the skin.
    color.w *= _opacity;
    const float x = _absoluteBounds.x;
    const float y = _absoluteBounds.y;
    const float w = _absoluteBounds.width;
    const float h = _absoluteBounds.height;

    unsigned int count = 0;
    auto part = [&](bool drawn, Theme::Skin::Area area, float px, float py, float pw, float ph) {
        if (!drawn)
            return;
        const Theme::UVs& uvs = _skin->getUVs(area);
        batch->draw(px, py, pw, ph, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, clip);
        ++count;
    };
    // Without a border the skin is one stretched sprite. With one it is up to nine: corners keep
    // their size, edges stretch along one axis and the centre along both. At width 100 with left
    // and right 10, the middle column starts at x + 10 and is 80 wide. A side of 0 drops its edge
    // and both its corners.
    if (t == 0.0f && b == 0.0f && l == 0.0f && r == 0.0f)
    {
        part(true, Theme::Skin::CENTER, x, y, w, h);
    }
    else
    {
        part(l != 0.0f && t != 0.0f, Theme::Skin::TOP_LEFT, x, y, l, t);
        part(t != 0.0f, Theme::Skin::TOP, x + l, y, w - l - r, t);
        part(r != 0.0f && t != 0.0f, Theme::Skin::TOP_RIGHT, x + w - r, y, r, t);
        part(l != 0.0f, Theme::Skin::LEFT, x, y + t, l, h - t - b);
        part(true, Theme::Skin::CENTER, x + l, y + t, w - l - r, h - t - b);
        part(r != 0.0f, Theme::Skin::RIGHT, x + w - r, y + t, r, h - t - b);
        part(b != 0.0f && l != 0.0f, Theme::Skin::BOTTOM_LEFT, x, y + h - b, l, b);
        part(b != 0.0f, Theme::Skin::BOTTOM, x + l, y + h - b, w - l - r, b);
        part(b != 0.0f && r != 0.0f, Theme::Skin::BOTTOM_RIGHT, x + w - r, y + h - b, r, b);
    }

    // Pairs with startBatch above; no return may come between the two.
    finishBatch(form, batch);
    return count;
}

unsigned int Control::drawImages(Form*, const Rectangle&)
{
    return 0;
}

unsigned int Control::drawText(Form*, const Rectangle&)
{
    return 0;
}

int Control::toCoordinate(float value)
{
    // The limit, 536870912, is a quarter of what a 32-bit int reaches, so two coordinates within
    // it can be added or subtracted without overflowing.
    return truncateWithin(value, 1 << 29);
}

void Control::startBatch(Form* form, SpriteBatch* batch)
{
    form->startBatch(batch);
}

void Control::finishBatch(Form* form, SpriteBatch* batch)
{
    form->finishBatch(batch);
}

void Control::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Theme::Style* chosen = style;
    if (properties)
    {
        // With a description, the style is looked up by its "style" key, or by the type name when
        // the key is absent, in the theme of the given style. Without a given style the control
        // keeps the one it has. A name not found gives an empty style, so the control has a style
        // object to change either way.
        const char* name = properties->getString("style", typeName);
        chosen = style ? style->getTheme()->getStyle(name) : _style;
        if (!chosen)
            chosen = style ? style->getTheme()->getEmptyStyle() : Theme::getDefault()->getEmptyStyle();
    }
    else if (!chosen)
    {
        Theme* theme = Theme::getDefault();
        // Without a description a given style is used as it stands; only when there is none does
        // the type name pick one from the default theme.
        chosen = theme->getStyle(typeName);
        if (!chosen)
            chosen = theme->getEmptyStyle();
    }
    takeStyle(chosen);

    if (!properties)
        return;

    if (properties->getId() && properties->getId()[0])
        setId(properties->getId());
    // Unlike the id, a missing key does reset this: null gives ALIGN_TOP_LEFT.
    setAlignment(getAlignment(properties->getString("alignment")));
    _consumeInputEvents = properties->getBool("consumeInputEvents", true);
    // Written to the field directly, not through setVisible, so reading a description drops no
    // focus and calls no reaction.
    _visible = properties->getBool("visible", true);
    _zIndex = properties->exists("zIndex") ? properties->getInt("zIndex") : -1;
    // Only when the key is present, so a control type that takes focus by default keeps that.
    if (properties->exists("canFocus"))
        _canFocus = properties->getBool("canFocus");
    // Goes through the setter for its upper limit; -1 leaves the choice to addControl.
    setFocusIndex(properties->exists("focusIndex") ? properties->getInt("focusIndex") : -1);

    const CoordinateSetter setXFrom = [this](float value, bool percentage) { setX(value, percentage); };
    const CoordinateSetter setYFrom = [this](float value, bool percentage) { setY(value, percentage); };
    const CoordinateSetter setWidthFrom = [this](float value, bool percentage) { setWidth(value, percentage); };
    const CoordinateSetter setHeightFrom = [this](float value, bool percentage) { setHeight(value, percentage); };
    auto readSingle = [properties](const char* key, const CoordinateSetter& set) {
        if (const char* text = properties->getString(key))
        {
            bool percentage = false;
            const float value = parseCoordinate(text, &percentage);
            set(value, percentage);
        }
    };
    // A pair wins over the single keys, which are read only when the pair is missing or has no
    // comma. "size = 200" alone therefore sets nothing, and width and height are looked at
    // instead.
    if (!readCoordinatePair(properties->getString("position"), setXFrom, setYFrom))
    {
        readSingle("x", setXFrom);
        readSingle("y", setYFrom);
    }
    if (!readCoordinatePair(properties->getString("size"), setWidthFrom, setHeightFrom))
    {
        readSingle("width", setWidthFrom);
        readSingle("height", setHeightFrom);
    }

    // "autoWidth" makes the control as wide as its parent's content area, a fraction of 1, and no
    // longer follows the content. It is read after the size, so it replaces a width given there.
    if (properties->getBool("autoWidth"))
    {
        _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_WIDTH);
        if (!isWidthPercentage() || _relativeBounds.width != 1.0f)
        {
            _relativeBounds.width = 1.0f;
            _boundsBits |= BOUNDS_WIDTH_PERCENTAGE_BIT;
        }
        setDirty(DIRTY_BOUNDS);
    }
    if (properties->getBool("autoHeight"))
    {
        _autoSize = static_cast<AutoSize>(_autoSize & ~AUTO_SIZE_HEIGHT);
        if (!isHeightPercentage() || _relativeBounds.height != 1.0f)
        {
            _relativeBounds.height = 1.0f;
            _boundsBits |= BOUNDS_HEIGHT_PERCENTAGE_BIT;
        }
        setDirty(DIRTY_BOUNDS);
    }
    // Read after the sizes because setting a width or height turns that axis off; this can turn it
    // on again. It replaces both axes: AUTO_SIZE_WIDTH alone stops the height from following the
    // content.
    if (const char* mode = properties->getString("autoSize"))
    {
        // Any other name, AUTO_SIZE_NONE included, keeps the mode.
        if (strcasecmp(mode, "AUTO_SIZE_WIDTH") == 0)
            setAutoSize(AUTO_SIZE_WIDTH);
        else if (strcasecmp(mode, "AUTO_SIZE_HEIGHT") == 0)
            setAutoSize(AUTO_SIZE_HEIGHT);
        else if (strcasecmp(mode, "AUTO_SIZE_BOTH") == 0)
            setAutoSize(AUTO_SIZE_BOTH);
    }

    if (properties->exists("enabled"))
        setEnabled(properties->getBool("enabled"));
    if (const char* function = properties->getString("listener"))
        addScriptCallback(CONTROL_EVENT, function);

    // The description's own keys go to all states first, so the state namespaces read below can
    // override them for a single state. The other order would wipe out what a state had set.
    initializeStyleProperties(properties, STATE_ALL);

    // The namespaces are read through a cursor kept in the properties; an earlier reader may have
    // left it at the end, and the loop would then find nothing.
    properties->rewind();
    while (Properties* space = properties->getNextNamespace())
    {
        std::string name = space->getNamespace();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        bool isState = false;
        for (const auto& entry : STATE_NAMESPACES)
        {
            if (name == entry.name)
            {
                initializeStyleProperties(space, static_cast<unsigned char>(entry.state));
                isState = true;
                break;
            }
        }
        // A namespace that is neither a state nor a margin or padding is passed over without a
        // message, since it may belong to a subclass: a container finds its layout and children
        // among them.
        if (isState)
            continue;
        if (name == "MARGIN" || name == "PADDING")
        {
            const float top = space->getFloat("top");
            const float bottom = space->getFloat("bottom");
            const float left = space->getFloat("left");
            const float right = space->getFloat("right");
            if (name == "MARGIN")
                setMargin(top, bottom, left, right);
            else
                setPadding(top, bottom, left, right);
        }
    }
}

void Control::initializeStyleProperties(Properties* properties, unsigned char states)
{
    if (!_style)
        return;
    // Left null for the sprites the description does not name, so that each test below changes
    // only what was asked for and the style's own sprites stay.
    Theme::ImageList* imageList = nullptr;
    Theme::ThemeImage* cursor = nullptr;
    Theme::Skin* skin = nullptr;
    _style->getTheme()->lookUpSprites(properties, &imageList, &cursor, &skin);
    if (imageList)
        changeLook(states, [imageList](Overlay* overlay) { overlay->setImageList(imageList); });
    if (cursor)
        changeLook(states, [cursor](Overlay* overlay) { overlay->setCursor(cursor); });
    if (skin)
        changeLook(states, [skin](Overlay* overlay) { overlay->setSkin(skin); });
    // The cursor does not change the content's size.
    if ((imageList || skin) && measuresContent(AUTO_SIZE_BOTH))
        setDirty(DIRTY_BOUNDS);

    if (const char* name = properties->getString("font"))
    {
        std::string path;
        // A path that resolves is preferred; otherwise the text of the key is tried as it stands.
        Font* font = Font::create(properties->getPath("font", &path) ? path.c_str() : name);
        setFont(font, states);
        // Font::create gives one reference to this function, which is given back here once the
        // look has been handed the font.
        if (font)
            font->release();
    }
    // Starts from the normal state's size, whatever states are being set, and is applied only when
    // readFontSize reports that the description gave one.
    unsigned int fontSize = getFontSize(NORMAL);
    if (Overlay::readFontSize(properties, &fontSize))
        setFontSize(fontSize, states);
    if (properties->exists("textColor"))
    {
        Vector4 color;
        properties->getColor("textColor", &color);
        setTextColor(color, states);
    }
    if (properties->exists("textAlignment"))
        setTextAlignment(Font::getJustify(properties->getString("textAlignment")), states);
    if (properties->exists("rightToLeft"))
        setTextRightToLeft(properties->getBool("rightToLeft"), states);
    if (properties->exists("opacity"))
        setOpacity(properties->getFloat("opacity"), states);
}

}
