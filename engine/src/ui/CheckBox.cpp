// Check boxes: toggled by click or Return, drawn with their checked or unchecked image.
#include "ui/CheckBox.h"
#include "core/Logger.h"
#include "core/Properties.h"

namespace gameplay
{

CheckBox::CheckBox() : _checked(false), _image(nullptr)
{
}

CheckBox::~CheckBox()
{
}

CheckBox* CheckBox::create(const char* id, Theme::Style* style)
{
    return initializeNew(new CheckBox(), "CheckBox", id, style, nullptr);
}

CheckBox* CheckBox::create(Theme::Style* style, Properties* properties)
{
    return initializeNew(new CheckBox(), "CheckBox", nullptr, style, properties);
}

bool CheckBox::isChecked()
{
    return _checked;
}

void CheckBox::setChecked(bool checked)
{
    // Setting the value it already has raises no event, so a listener that sets the same value
    // again does not start a loop.
    if (_checked == checked)
        return;
    // Stored before the listeners are told, so one that asks isChecked() gets the new value.
    _checked = checked;
    setDirty(DIRTY_STATE);
    notifyListeners(Listener::VALUE_CHANGED);
}

const char* CheckBox::getType() const
{
    return "checkBox";
}

void CheckBox::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
    {
        GP_ERROR("TEXT_CHANGED event is not applicable to CheckBox.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

bool CheckBox::keyEvent(Keyboard::KeyEvent evt, int key)
{
    if (getState() == ACTIVE && evt == Keyboard::KEY_RELEASE && key == Keyboard::KEY_RETURN)
        setChecked(!_checked);
    return Control::keyEvent(evt, key);
}

void CheckBox::updateState(State state)
{
    Button::updateState(state);
    // Chosen by value as well as state. Until this first runs _image is null, and drawLeftImage
    // then draws nothing and returns 0.
    _image = getImage(imageId(), state);
}

void CheckBox::measure()
{
    measureWithImage(imageId());
}

void CheckBox::updateAbsoluteBounds(const Vector2& offset)
{
    Button::updateAbsoluteBounds(offset);
    // Must follow the base call, which lays out the text, because the shift is added to the text's
    // position: a box 20 high moves it by 20 + 5 = 25 pixels.
    placeTextAfterImage();
}

unsigned int CheckBox::drawImages(Form* form, const Rectangle&)
{
    return drawLeftImage(form, _image);
}

void CheckBox::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Button::initialize(typeName, style, properties);
    // Without properties the constructor's false stays.
    if (properties)
        _checked = properties->getBool("checked", false);
}

void CheckBox::controlEvent(Listener::EventType evt)
{
    // The base handles the click while the old value still stands; VALUE_CHANGED comes from
    // setChecked afterwards.
    Button::controlEvent(evt);
    if (evt == Listener::CLICK)
        setChecked(!_checked);
}

const char* CheckBox::imageId() const
{
    return _checked ? "checked" : "unchecked";
}

}
