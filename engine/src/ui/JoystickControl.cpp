// On-screen sticks: one touch tracked into a value within a radius, the base and knob drawn.
#include "ui/JoystickControl.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "ui/FiniteNumber.h"
#include "ui/ThemeImage.h"

#include <algorithm>
#include <cmath>

namespace gameplay
{

// Turns one touch into a stick value and draws the base and knob that show it. touchEvent claims a
// contact in _scrollContactIndex, places the base in _screenRegion and measures _displacement from
// its centre; updateValue then limits that displacement, derives _value and tells the listeners.
// drawImages reads the same region and displacement, so the picture follows the last touch
// handled. The two piece sizes are allocated in initialize from the theme's images, and drawing
// needs both of them.
JoystickControl::JoystickControl()
    : _radius(1.0f), _relative(true), _innerSize(nullptr), _outerSize(nullptr), _index(0)
{
}

JoystickControl::~JoystickControl()
{
    delete _innerSize;
    delete _outerSize;
}

JoystickControl* JoystickControl::create(const char* id, Theme::Style* style)
{
    JoystickControl* control = new JoystickControl();
    // With no description, initialize returns before it allocates the sizes, so both region
    // setters do nothing on this joystick and drawImages returns 0.
    control->initialize("Joystick", style, nullptr);
    control->setId(id);
    return control;
}

JoystickControl* JoystickControl::create(Theme::Style* style, Properties* properties)
{
    JoystickControl* control = new JoystickControl();
    control->initialize("Joystick", style, properties);
    return control;
}

const Vector2& JoystickControl::getValue() const
{
    return _value;
}

int JoystickControl::getIndex() const
{
    return _index;
}

void JoystickControl::setRelative(bool relative)
{
    _relative = relative;
}

bool JoystickControl::isRelative() const
{
    return _relative;
}

void JoystickControl::setInnerRegionSize(const Vector2& size)
{
    if (_innerSize)
        *_innerSize = finiteParts("setInnerRegionSize", "JoystickControl", _id.c_str(), "inner region size", size,
                                  *_innerSize);
}

const Vector2& JoystickControl::getInnerRegionSize() const
{
    return _innerSize ? *_innerSize : Vector2::zero();
}

void JoystickControl::setOuterRegionSize(const Vector2& size)
{
    if (_outerSize)
        *_outerSize = finiteParts("setOuterRegionSize", "JoystickControl", _id.c_str(), "outer region size", size,
                                  *_outerSize);
}

const Vector2& JoystickControl::getOuterRegionSize() const
{
    return _outerSize ? *_outerSize : Vector2::zero();
}

const char* JoystickControl::getType() const
{
    return "joystick";
}

void JoystickControl::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
    {
        GP_ERROR("TEXT_CHANGED event is not applicable to this control.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

// The radius is at least 1, so the divisions are defined. With a radius of 48, (24, 12) gives the
// value (0.5, 0.25) and leaves the displacement alone. (60, 80) is over the limit and gives (0.6,
// 0.8), with the displacement pulled back to (28.8, 38.4).
void JoystickControl::updateValue()
{
    Vector2 value;
    // Each axis is limited by itself: a diagonal within the radius on both axes stays as it is.
    if (std::fabs(_displacement.x) > _radius || std::fabs(_displacement.y) > _radius)
    {
        // The value is copied between the two steps, while the displacement has unit length;
        // scaling first would put pixels into the value.
        _displacement.normalize();
        value = _displacement;
        _displacement.scale(_radius);
    }
    else
    {
        value.set(_displacement.x / _radius, _displacement.y / _radius);
    }
    // A NaN compares unequal, so it counts as a change.
    if (value.x != _value.x || value.y != _value.y)
    {
        // Stored before the listeners run, so one that calls getValue gets the new value.
        _value = value;
        notifyListeners(Listener::VALUE_CHANGED);
    }
}

// For example, a clip 200 wide starting at x = 10 and a base 128 wide put the left edge at 10 + 36
// = 46.
void JoystickControl::placeAbsoluteBase()
{
    _screenRegion.x = _clip.x + (_clip.width - _screenRegion.width) * 0.5f;
    _screenRegion.y = _clip.y + (_clip.height - _screenRegion.height) * 0.5f;
}

// The touch is moved into screen coordinates first, since the base is kept there. With the control
// at (20, 20) and the base centred on (100, 100), a touch at (110, 50) lies at (130, 70) on screen
// and gives (30, 30): right and up.
Vector2 JoystickControl::displacementOf(float x, float y) const
{
    return Vector2(x + _absoluteBounds.x - (_screenRegion.x + _screenRegion.width * 0.5f),
                   _screenRegion.y + _screenRegion.height * 0.5f - (y + _absoluteBounds.y));
}

bool JoystickControl::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // The sign is tested before the cast because -1, meaning no contact, would otherwise become
    // the largest unsigned number.
    const bool tracked = _scrollContactIndex >= 0 && static_cast<unsigned int>(_scrollContactIndex) == contactIndex;
    switch (evt)
    {
    case Touch::TOUCH_PRESS:
        // While one contact is held, a press by another leaves the stick alone and goes on to
        // Control::touchEvent below.
        if (_scrollContactIndex >= 0)
            break;
        _scrollContactIndex = static_cast<int>(contactIndex);
        if (_relative)
        {
            // The base goes under the touch, in screen coordinates, wherever the control sits.
            _screenRegion.x = fx + _absoluteBounds.x - _screenRegion.width * 0.5f;
            _screenRegion.y = fy + _absoluteBounds.y - _screenRegion.height * 0.5f;
            _displacement.set(0.0f, 0.0f);
        }
        else
        {
            // From the base where it is drawn, which a control larger than the base centres.
            placeAbsoluteBase();
            _displacement = displacementOf(fx, fy);
        }
        updateValue();
        return true;
    case Touch::TOUCH_MOVE:
        if (!tracked)
            break;
        // The base is centred again on each move because the clip may have changed since the
        // press. A relative base stays where the press put it.
        if (!_relative)
            placeAbsoluteBase();
        _displacement = displacementOf(fx, fy);
        updateValue();
        return true;
    case Touch::TOUCH_RELEASE:
        if (!tracked)
            break;
        // Freeing the contact lets the next press take the stick; the zero displacement brings the
        // value and the knob back to rest.
        _scrollContactIndex = -1;
        _displacement.set(0.0f, 0.0f);
        updateValue();
        return true;
    default:
        break;
    }
    return Control::touchEvent(evt, x, y, contactIndex);
}

unsigned int JoystickControl::drawImages(Form* form, const Rectangle&)
{
    const State state = getState();
    if (_relative && state != ACTIVE)
        return 0;
    // Made without a description: there is nothing to draw at.
    if (!_innerSize || !_outerSize || !form || !_style)
        return 0;
    SpriteBatch* batch = _style->getTheme()->getSpriteBatch();
    if (!batch)
        return 0;
    if (!_relative)
        placeAbsoluteBase();

    // A relative base is centred on the touch and can reach past the control's edges, so it is
    // drawn without the clip that bounds an absolute one.
    auto drawPiece = [&](const Theme::ThemeImage* image, float x, float y, const Vector2& size) {
        const Theme::UVs& uvs = image->getUVs();
        // The images keep their own colours: the control's opacity does not reach them.
        if (_relative)
            batch->draw(x, y, size.x, size.y, uvs.u1, uvs.v1, uvs.u2, uvs.v2, image->getColor());
        else
            batch->draw(x, y, size.x, size.y, uvs.u1, uvs.v1, uvs.u2, uvs.v2, image->getColor(), _clip);
    };

    unsigned int count = 0;
    startBatch(form, batch);
    // The base goes into the batch before the knob, so that the knob lies over it.
    if (const Theme::ThemeImage* outer = getImage("outer", state))
    {
        drawPiece(outer, _screenRegion.x, _screenRegion.y, *_outerSize);
        ++count;
    }
    if (const Theme::ThemeImage* inner = getImage("inner", state))
    {
        const Rectangle knob = knobRegion();
        drawPiece(inner, knob.x, knob.y, *_innerSize);
        ++count;
    }
    finishBatch(form, batch);
    return count;
}

// With the base centred on (100, 100), a displacement of (30, 30) puts the centre of a 64 by 64
// knob at (130, 70) and its corner at (98, 38).
Rectangle JoystickControl::knobRegion() const
{
    if (!_innerSize)
        return Rectangle();
    // The displacement is measured from the base's centre, y upwards: the knob is centred under the touch.
    const float centreX = _screenRegion.x + _screenRegion.width * 0.5f + _displacement.x;
    const float centreY = _screenRegion.y + _screenRegion.height * 0.5f - _displacement.y;
    return Rectangle(centreX - _innerSize->x * 0.5f, centreY - _innerSize->y * 0.5f, _innerSize->x, _innerSize->y);
}

void JoystickControl::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (!properties)
    {
        GP_WARN("JoystickControl creation without properties object is unsupported.");
        return;
    }
    const State state = getState();
    // A smaller radius is raised to 1, so 0.25 becomes 1; updateValue divides by it.
    if (properties->exists("radius"))
        _radius = std::max(1.0f, readFiniteNumber(properties, "radius", "initialize", "JoystickControl", _id.c_str(),
                                                  _radius));
    else
        GP_WARN("JoystickControl: required attribute 'radius' is missing.");
    // A description without this key gives an absolute stick, although the constructor starts with
    // a relative one.
    _relative = properties->exists("relative") ? properties->getBool("relative", false) : false;

    // A size given replaces the image's, but for a part that is not finite.
    Vector2 given;
    const Theme::ThemeImage* inner = getImage("inner", state);
    if (inner)
    {
        // Allocated before innerRegion is read, because setInnerRegionSize ignores a joystick
        // without a size. The size comes from the image of the state at creation and is used for
        // the other states too.
        _innerSize = new Vector2(inner->getRegion().width, inner->getRegion().height);
        if (properties->getVector2("innerRegion", &given))
            setInnerRegionSize(given);
    }
    if (const Theme::ThemeImage* outer = getImage("outer", state))
    {
        _outerSize = new Vector2(outer->getRegion().width, outer->getRegion().height);
        if (properties->getVector2("outerRegion", &given))
            setOuterRegionSize(given);
        // Taken after outerRegion has been applied, so the base is placed by the size it is drawn
        // at.
        _screenRegion.width = _outerSize->x;
        _screenRegion.height = _outerSize->y;
    }
    else if (inner)
    {
        _screenRegion.width = inner->getRegion().width;
        _screenRegion.height = inner->getRegion().height;
    }
    else
    {
        // With neither image, the base is a square as wide as the stick's full travel: a radius of
        // 48 gives 96 by 96.
        _screenRegion.width = _radius * 2.0f;
        _screenRegion.height = _radius * 2.0f;
    }
    _index = properties->getInt("index");
}

}
