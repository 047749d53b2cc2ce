// Sliders: a value between min and max set by pointer, wheel, arrows and stick, drawn as a track and marker.
#include "ui/Slider.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "ui/Container.h"
#include "ui/FiniteNumber.h"
#include "ui/ThemeImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace gameplay
{

namespace
{

// The share of the range one arrow press moves without a step, and one stick frame at full deflection.
constexpr float FINE_STEP = 0.005f;
// The share of the range one wheel notch moves, when that is at least a step.
constexpr double WHEEL_SHARE = 0.1;

float regionHeight(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().height : 0.0f;
}

float regionWidth(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().width : 0.0f;
}

// The width of [min, max] in double: two floats far apart are further apart than any float.
double span(float min, float max)
{
    return static_cast<double>(max) - static_cast<double>(min);
}

// A value worked out in double, back in the float range (beyond it a float conversion is undefined).
float toFloat(double value)
{
    const double limit = std::numeric_limits<float>::max();
    return std::isnan(value) ? std::numeric_limits<float>::quiet_NaN()
                             : static_cast<float>(std::max(-limit, std::min(limit, value)));
}

}

Slider::Slider()
    : _min(0.0f), _max(0.0f), _step(0.0f), _value(0.0f), _gamepadDelta(0.0f), _minImage(nullptr),
      _maxImage(nullptr), _trackImage(nullptr), _markerImage(nullptr), _valueTextVisible(false),
      _valueTextAlignment(Font::ALIGN_BOTTOM_HCENTER), _valueTextPrecision(0), _trackHeight(0.0f),
      _gamepadValue(0.0f), _wheelValue(0.0f)
{
    _canFocus = true;
}

Slider::~Slider()
{
}

Slider* Slider::create(const char* id, Theme::Style* style)
{
    return initializeNew(new Slider(), "Slider", id, style, nullptr);
}

Slider* Slider::create(Theme::Style* style, Properties* properties)
{
    return initializeNew(new Slider(), "Slider", nullptr, style, properties);
}

void Slider::setMin(float min)
{
    if (refusesNumber("setMin", "Slider", _id.c_str(), "min", min))
        return;
    _min = min;
    restartWheelSum();
}

float Slider::getMin() const
{
    return _min;
}

void Slider::setMax(float max)
{
    if (refusesNumber("setMax", "Slider", _id.c_str(), "max", max))
        return;
    _max = max;
    restartWheelSum();
}

float Slider::getMax() const
{
    return _max;
}

void Slider::setStep(float step)
{
    if (refusesNumber("setStep", "Slider", _id.c_str(), "step", step))
        return;
    _step = step;
    restartWheelSum();
}

void Slider::restartWheelSum()
{
    _wheelValue = _value;
}

float Slider::getStep() const
{
    return _step;
}

float Slider::clamp(float value) const
{
    return value < _min ? _min : std::min(_max, value);
}

void Slider::setValue(float value)
{
    // The move's listeners may let this slider go.
    const RefHold held(this);
    moveValue(value);
    // Moved by the caller, the pointer, the arrows or the stick: the wheel's sum starts again from the value,
    // whatever reactions to the move did.
    restartWheelSum();
}

void Slider::moveValue(float value)
{
    // The range and the value are finite, so every path that moves the value (pointer, wheel, arrows, stick) keeps
    // it finite as long as it hands over a finite value.
    if (refusesNumber("setValue", "Slider", _id.c_str(), "value", value))
        return;
    const float clamped = clamp(value);
    const bool changed = clamped != _value;
    _value = clamped;
    // The text is the value's before anyone is told: a listener may read it, or let this slider go.
    if (_valueTextVisible)
    {
        const int precision = static_cast<int>(_valueTextPrecision);
        const int length = std::snprintf(nullptr, 0, "%.*f", precision, _value);
        if (length >= 0)
        {
            _valueText.assign(static_cast<size_t>(length) + 1, '\0');
            std::snprintf(&_valueText[0], _valueText.size(), "%.*f", precision, _value);
            _valueText.resize(static_cast<size_t>(length));
        }
    }
    if (changed)
        notifyListeners(Listener::VALUE_CHANGED);
}

float Slider::getValue() const
{
    return _value;
}

void Slider::setValueTextVisible(bool visible)
{
    if (visible == _valueTextVisible)
        return;
    _valueTextVisible = visible;
    if (measuresContent(AUTO_SIZE_HEIGHT))
        setDirty(DIRTY_BOUNDS);
}

bool Slider::isValueTextVisible() const
{
    return _valueTextVisible;
}

void Slider::setValueTextAlignment(Font::Justify alignment)
{
    _valueTextAlignment = alignment;
}

Font::Justify Slider::getValueTextAlignment() const
{
    return _valueTextAlignment;
}

void Slider::setValueTextPrecision(unsigned int precision)
{
    _valueTextPrecision = std::min(precision, MAX_VALUE_TEXT_PRECISION);
}

unsigned int Slider::getValueTextPrecision() const
{
    return _valueTextPrecision;
}

const char* Slider::getType() const
{
    return "slider";
}

void Slider::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
    {
        GP_ERROR("TEXT_CHANGED event is not applicable to Slider.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

float Slider::snap(float v) const
{
    if (!(_step > 0.0f))
        return v;
    // The quotient can be far beyond an int (a tiny step), and the multiple beyond the float range (a huge step);
    // such a value stays as it is.
    const double quotient = std::round(static_cast<double>(v) / static_cast<double>(_step));
    if (!std::isfinite(quotient) || quotient < static_cast<double>(INT_MIN) || quotient > static_cast<double>(INT_MAX))
        return v;
    const double multiple = quotient * static_cast<double>(_step);
    if (!(std::fabs(multiple) <= static_cast<double>(std::numeric_limits<float>::max())))
        return v;
    return static_cast<float>(multiple);
}

float Slider::pointerRatio(int x) const
{
    const float marker = regionWidth(_markerImage);
    const float usable = _contentBounds.width - marker;
    if (!(usable > 0.0f))
        return 0.0f;
    // The marker is drawn from the content's left edge, and held by its centre.
    const float start = _contentBounds.x - _absoluteBounds.x + marker * 0.5f;
    return std::max(0.0f, std::min(1.0f, (static_cast<float>(x) - start) / usable));
}

bool Slider::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    if (evt == Touch::TOUCH_PRESS || (evt == Touch::TOUCH_MOVE && _state == ACTIVE))
    {
        setValue(snap(toFloat(_min + pointerRatio(x) * span(_min, _max))));
        return true;
    }
    return Control::touchEvent(evt, x, y, contactIndex);
}

bool Slider::mouseEvent(Mouse::MouseEvent evt, int, int, int wheelDelta)
{
    if (evt != Mouse::MOUSE_WHEEL || !hasFocus())
        return false;
    // A container around it that the wheel would scroll takes the wheel instead; one whose content fits its
    // view, or that scrolls only the other way, leaves it to the slider.
    if (wheelScrollsAncestor())
        return false;
    // A notch moves a tenth of the range, or one step when that is more: a tenth of the range that is less than
    // half a step would snap back where it started.
    const double step = _step > 0.0f ? static_cast<double>(_step) : 0.0;
    const double notch = std::max(std::fabs(span(_min, _max)) * WHEEL_SHARE, step);
    const double notches = static_cast<double>(wheelDelta) / Mouse::WHEEL_DELTA_PER_NOTCH;
    // Parts of a notch (a trackpad's) add up in the unsnapped position until they reach a step; a value set
    // another way, or a changed range or step, has started the sum again from the value.
    _wheelValue = clamp(toFloat(_wheelValue + notches * notch));
    moveValue(snap(_wheelValue));
    return true;
}

bool Slider::keyEvent(Keyboard::KeyEvent evt, int key)
{
    if (evt == Keyboard::KEY_PRESS && (key == Keyboard::KEY_RIGHT_ARROW || key == Keyboard::KEY_LEFT_ARROW))
    {
        const double delta = _step > 0.0f ? _step : span(_min, _max) * FINE_STEP;
        if (key == Keyboard::KEY_RIGHT_ARROW)
            setValue(toFloat(std::min<double>(_max, _value + delta)));
        else
            setValue(toFloat(std::max<double>(_min, _value - delta)));
        return true;
    }
    return Control::keyEvent(evt, key);
}

bool Slider::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex)
{
    if (evt == Gamepad::JOYSTICK_EVENT && analogIndex == 1 && gamepad)
    {
        Vector2 stick;
        gamepad->getJoystickValues(1, &stick);
        // A stick that is not finite would move the value by NaN or by the whole range at every frame.
        if (!refusesNumber("gamepadEvent", "Slider", _id.c_str(), "stick x", stick.x))
        {
            _gamepadValue = _value;
            _gamepadDelta = stick.x;
        }
        return true;
    }
    return Control::gamepadEvent(evt, gamepad, analogIndex);
}

void Slider::update(float elapsedTime)
{
    Label::update(elapsedTime);
    if (_gamepadDelta == 0.0f)
        return;
    // In double and back in the float range: a sum beyond the floats would be infinite.
    const double delta = _gamepadDelta * span(_min, _max) * FINE_STEP;
    if (_step > 0.0f)
    {
        // The unsnapped sum keeps growing, so a slow stick still reaches the next step.
        _gamepadValue = toFloat(_gamepadValue + delta);
        setValue(snap(_gamepadValue));
    }
    else
    {
        setValue(toFloat(_value + delta));
    }
}

void Slider::updateState(State state)
{
    Label::updateState(state);
    _minImage = getImage("minCap", state);
    _maxImage = getImage("maxCap", state);
    _markerImage = getImage("marker", state);
    _trackImage = getImage("track", state);
}

void Slider::measure()
{
    Label::measure();
    _trackHeight = std::max({regionHeight(_minImage), regionHeight(_maxImage), regionHeight(_markerImage),
                             regionHeight(_trackImage)});
    if (!measuresContent(AUTO_SIZE_HEIGHT))
        return;
    float height = _bounds.height;
    if (!_font)
    {
        // Without a font the label leaves the height as it was, which already holds the track: start again from
        // the frame around the content.
        const Theme::SideRegions& border = getBorder(NORMAL);
        const Theme::SideRegions& padding = getPadding();
        height = border.top + border.bottom + padding.top + padding.bottom;
    }
    height += _trackHeight;
    if (_valueTextVisible)
        height += static_cast<float>(getFontSize(NORMAL));
    setHeightInternal(height);
}

unsigned int Slider::drawImages(Form* form, const Rectangle&)
{
    if (!_minImage || !_maxImage || !_trackImage || !_markerImage || !form || !_style)
        return 0;
    SpriteBatch* batch = _style->getTheme()->getSpriteBatch();
    if (!batch)
        return 0;

    const State state = getState();
    const float f = static_cast<float>(getFontSize(state));
    const float h = _contentBounds.height;
    float top = 0.0f;
    float bottom = h;
    const bool hasText = !_text.empty();
    if (hasText || _valueTextVisible)
    {
        const int alignment = hasText && !_valueTextVisible ? getTextAlignment(state) : _valueTextAlignment;
        if (hasText && _valueTextVisible)
        {
            top = f;
            bottom = h - f;
        }
        else if (alignment & Font::ALIGN_BOTTOM)
        {
            bottom = h - f;
        }
        else
        {
            top = f;
        }
    }
    const float midY = _contentBounds.y + top + (bottom - top) * 0.5f;

    const Rectangle& minRegion = _minImage->getRegion();
    const Rectangle& maxRegion = _maxImage->getRegion();
    const Rectangle& trackRegion = _trackImage->getRegion();
    const Rectangle& markerRegion = _markerImage->getRegion();
    const float x0 = _contentBounds.x;
    const float w = _contentBounds.width;
    // With an empty range the marker stays at the start of the track.
    const double range = span(_min, _max);
    const float ratio = range > 0.0 ? static_cast<float>((_value - static_cast<double>(_min)) / range) : 0.0f;

    auto drawPiece = [&](const Theme::ThemeImage* image, float x, float y, float width, float height) {
        const Theme::UVs& uvs = image->getUVs();
        Vector4 color = image->getColor();
        color.w *= _opacity;
        batch->draw(x, y, width, height, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, _clip);
    };

    startBatch(form, batch);
    drawPiece(_trackImage, x0 + minRegion.width, midY - trackRegion.height * 0.5f,
              w - minRegion.width - maxRegion.width, trackRegion.height);
    const float capY = midY - minRegion.height * 0.5f;
    drawPiece(_minImage, x0, capY, minRegion.width, minRegion.height);
    drawPiece(_maxImage, _contentBounds.right() - maxRegion.width, capY, maxRegion.width, maxRegion.height);
    drawPiece(_markerImage, x0 + ratio * (w - markerRegion.width), midY - markerRegion.height * 0.5f,
              markerRegion.width, markerRegion.height);
    finishBatch(form, batch);
    return 4;
}

unsigned int Slider::drawText(Form* form, const Rectangle& clip)
{
    const unsigned int count = Label::drawText(form, clip);
    if (!_valueTextVisible || !_font || !form)
        return count;
    const State state = getState();
    const unsigned int size = getFontSize(state);
    SpriteBatch* batch = _font->getSpriteBatch(size);
    if (!batch)
        return count;
    startBatch(form, batch);
    _font->drawText(_valueText.c_str(), _textBounds, _textColor, size, _valueTextAlignment, true,
                    getTextRightToLeft(state), &_clip);
    finishBatch(form, batch);
    return count + 1;
}

void Slider::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Label::initialize(typeName, style, properties);
    float value = _value;
    if (properties)
    {
        setMin(properties->getFloat("min"));
        setMax(properties->getFloat("max"));
        value = readFiniteNumber(properties, "value", "initialize", "Slider", _id.c_str(), value);
        setStep(properties->getFloat("step"));
        _valueTextVisible = properties->getBool("valueTextVisible", false);
        // A count from the file: a negative one shows no digits, a huge one the most the text allows.
        const int precision = properties->getInt("valueTextPrecision");
        setValueTextPrecision(precision > 0 ? static_cast<unsigned int>(precision) : 0u);
        if (properties->exists("valueTextAlignment"))
            _valueTextAlignment = Font::getJustify(properties->getString("valueTextAlignment"));
    }
    setValue(value);
}

}
