// The gamepad registry (virtual pads from forms first, then physical ones) and each pad's buttons,
// sticks and triggers, fed by the platform or by its form's controls.
#include "input/Gamepad.h"
#include "ui/Button.h"
#include "ui/Container.h"
#include "ui/Form.h"
#include "app/Game.h"
#include "ui/JoystickControl.h"
#include "core/Logger.h"
#include "app/Platform.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gameplay
{

// Virtual pads are added during start-up, before any device is announced,
// so they come first.
static std::vector<Gamepad*> __gamepads;

// Connections and disconnections reach the game only: forms and scripts do
// not hear of them.
static void notifyGame(Gamepad::GamepadEvent evt, Gamepad* gamepad)
{
    if (Game* game = Game::getInstance())
        game->gamepadEvent(evt, gamepad);
}

Gamepad::Gamepad(unsigned int handle, unsigned int buttonCount, unsigned int joystickCount,
                 unsigned int triggerCount, unsigned int vendorId, unsigned int productId,
                 const char* vendorString, const char* productString)
    : _handle(handle), _buttonCount(buttonCount), _joystickCount(joystickCount), _triggerCount(triggerCount),
      _vendorId(vendorId), _productId(productId), _vendorString(vendorString ? vendorString : ""),
      _productString(productString ? productString : ""), _form(nullptr), _uiJoysticks(), _uiButtons(),
      _buttons(0), _triggers()
{
}

Gamepad::Gamepad(Form* form)
    : _handle(VIRTUAL_HANDLE), _buttonCount(0), _joystickCount(0), _triggerCount(0), _vendorId(0), _productId(0),
      _vendorString("None"), _productString("Virtual"), _form(form), _uiJoysticks(), _uiButtons(), _buttons(0),
      _triggers()
{
    // The pad reads the controls itself; the form must not swallow input meant for them.
    _form->setConsumeInputEvents(false);
    bindControls(_form);
}

Gamepad::~Gamepad()
{
    // A script may keep the pad (in a global, from a "gamepadEvent" function): it is empty from now on.
    const ScriptLifeline::Dying dying(this);
    for (JoystickControl*& joystick : _uiJoysticks)
        drop(joystick);
    for (Button*& button : _uiButtons)
        drop(button);
    drop(_form);
}

// A bound control stays alive with the pad, but once it has left the pad's form it stands for nothing.
template <class T>
static T* stillBound(T* control, const Form* form)
{
    return control && control->getTopLevelForm() == form ? control : nullptr;
}

void Gamepad::bindControls(Container* container)
{
    // A copy: binding must not depend on the container's vector staying put.
    const std::vector<Control*> controls = container->getControls();
    for (Control* control : controls)
    {
        if (control->isContainer())
        {
            bindControls(static_cast<Container*>(control));
        }
        else if (std::strcmp(control->getType(), "joystick") == 0)
        {
            control->setConsumeInputEvents(true);
            JoystickControl* joystick = static_cast<JoystickControl*>(control);
            const int index = joystick->getIndex();
            if (index >= 0 && static_cast<unsigned int>(index) < MAX_STICKS)
            {
                hold(_uiJoysticks[index], joystick);
                ++_joystickCount;
            }
        }
        else if (std::strcmp(control->getType(), "button") == 0)
        {
            control->setConsumeInputEvents(true);
            control->setCanFocus(false);
            Button* button = static_cast<Button*>(control);
            const unsigned int mapping = button->getMapping();
            if (mapping < BUTTON_SLOTS)
            {
                hold(_uiButtons[mapping], button);
                ++_buttonCount;
            }
        }
    }
}

Gamepad* Gamepad::add(unsigned int handle, unsigned int buttonCount, unsigned int joystickCount,
                      unsigned int triggerCount, unsigned int vendorId, unsigned int productId,
                      const char* vendorString, const char* productString)
{
    Gamepad* gamepad = new Gamepad(handle, buttonCount, joystickCount, triggerCount, vendorId, productId,
                                   vendorString, productString);
    __gamepads.push_back(gamepad);
    notifyGame(CONNECTED_EVENT, gamepad);
    return gamepad;
}

Gamepad* Gamepad::add(const char* formPath)
{
    Form* form = Form::create(formPath);
    if (!form)
    {
        // Without a form the pad would pass for a physical one.
        GP_ERROR("Failed to load the form '%s' of a virtual gamepad.", formPath ? formPath : "");
        return nullptr;
    }
    Gamepad* gamepad = new Gamepad(form);
    __gamepads.push_back(gamepad);
    notifyGame(CONNECTED_EVENT, gamepad);
    return gamepad;
}

void Gamepad::remove(unsigned int handle)
{
    std::vector<Gamepad*> matches;
    for (Gamepad* gamepad : __gamepads)
    {
        if (gamepad->_handle == handle)
            matches.push_back(gamepad);
    }
    for (Gamepad* gamepad : matches)
        remove(gamepad);
}

void Gamepad::remove(Gamepad* gamepad)
{
    std::vector<Gamepad*>::iterator it = std::find(__gamepads.begin(), __gamepads.end(), gamepad);
    if (it == __gamepads.end())
        return;
    __gamepads.erase(it);
    // A press it began ends now: its release will never come.
    Form::gamepadRemoved(gamepad);
    notifyGame(DISCONNECTED_EVENT, gamepad);
    delete gamepad;
}

void Gamepad::clear()
{
    std::vector<Gamepad*> gamepads;
    gamepads.swap(__gamepads);
    for (Gamepad* gamepad : gamepads)
    {
        Form::gamepadRemoved(gamepad);
        delete gamepad;
    }
}

unsigned int Gamepad::getGamepadCount()
{
    return static_cast<unsigned int>(__gamepads.size());
}

bool Gamepad::isRegistered(const Gamepad* gamepad)
{
    return std::find(__gamepads.begin(), __gamepads.end(), gamepad) != __gamepads.end();
}

Gamepad* Gamepad::getGamepad(unsigned int index, bool preferPhysical)
{
    const size_t count = __gamepads.size();
    if (index >= count)
        return nullptr;
    if (!preferPhysical)
        return __gamepads[index];

    size_t firstPhysical = 0;
    while (firstPhysical < count && __gamepads[firstPhysical]->isVirtual())
        ++firstPhysical;
    if (firstPhysical < count && index + firstPhysical < count)
        return __gamepads[index + firstPhysical];

    Gamepad* gamepad = __gamepads[index];
    return gamepad->isVirtual() ? gamepad : nullptr;
}

void Gamepad::updateInternal(float elapsedTime)
{
    // A pad's event handlers may add or remove pads; update only those that
    // were there at the start and are still there.
    const std::vector<Gamepad*> gamepads = __gamepads;
    for (Gamepad* gamepad : gamepads)
    {
        if (isRegistered(gamepad))
            gamepad->update(elapsedTime);
    }
}

Gamepad::ButtonMapping Gamepad::getButtonMappingFromString(const char* string)
{
    static const struct
    {
        const char* name;
        ButtonMapping mapping;
    } names[] = {
        {"A", BUTTON_A},         {"B", BUTTON_B},         {"C", BUTTON_C},         {"X", BUTTON_X},
        {"Y", BUTTON_Y},         {"Z", BUTTON_Z},         {"MENU1", BUTTON_MENU1}, {"MENU2", BUTTON_MENU2},
        {"MENU3", BUTTON_MENU3}, {"MENU4", BUTTON_MENU4}, {"L1", BUTTON_L1},       {"L2", BUTTON_L2},
        {"L3", BUTTON_L3},       {"R1", BUTTON_R1},       {"R2", BUTTON_R2},       {"R3", BUTTON_R3},
        {"UP", BUTTON_UP},       {"DOWN", BUTTON_DOWN},   {"LEFT", BUTTON_LEFT},   {"RIGHT", BUTTON_RIGHT},
    };
    static const char prefix[] = "BUTTON_";
    static const size_t prefixLength = sizeof(prefix) - 1;

    if (string)
    {
        // The full enumerator name is the short name behind "BUTTON_".
        const char* shortName = std::strncmp(string, prefix, prefixLength) == 0 ? string + prefixLength : string;
        for (const auto& entry : names)
        {
            if (std::strcmp(shortName, entry.name) == 0)
                return entry.mapping;
        }
    }
    GP_WARN("Unknown GamepadButton string.");
    return BUTTON_A;
}

unsigned int Gamepad::getHandle() const
{
    return _handle;
}

unsigned int Gamepad::getButtonCount() const
{
    return _buttonCount;
}

unsigned int Gamepad::getJoystickCount() const
{
    return _joystickCount;
}

unsigned int Gamepad::getTriggerCount() const
{
    return _triggerCount;
}

unsigned int Gamepad::getVendorId() const
{
    return _vendorId;
}

unsigned int Gamepad::getProductId() const
{
    return _productId;
}

const char* Gamepad::getVendorString() const
{
    return _vendorString.c_str();
}

const char* Gamepad::getProductString() const
{
    return _productString.c_str();
}

Form* Gamepad::getForm() const
{
    return _form;
}

bool Gamepad::isVirtual() const
{
    return _form != nullptr;
}

void Gamepad::update(float)
{
    // A virtual pad's form is updated with the other forms.
    if (!_form)
        Platform::pollGamepadState(this);
}

void Gamepad::draw()
{
    if (_form && _form->isEnabled())
        _form->draw();
}

bool Gamepad::isButtonDown(ButtonMapping mapping) const
{
    const unsigned int bit = static_cast<unsigned int>(mapping);
    if (_form)
    {
        const Button* button = bit < BUTTON_SLOTS ? stillBound(_uiButtons[bit], _form) : nullptr;
        return button && button->getState() == Control::ACTIVE;
    }
    return bit < 32 && (_buttons & (1u << bit)) != 0;
}

void Gamepad::getJoystickValues(unsigned int index, Vector2* outValues) const
{
    if (!outValues || index >= _joystickCount || index >= MAX_STICKS)
        return;
    if (_form)
    {
        const JoystickControl* joystick = stillBound(_uiJoysticks[index], _form);
        outValues->set(joystick ? joystick->getValue() : Vector2::zero());
    }
    else
    {
        outValues->set(_joysticks[index]);
    }
}

float Gamepad::getTriggerValue(unsigned int index) const
{
    if (_form || index >= _triggerCount || index >= MAX_TRIGGERS)
        return 0.0f;
    return _triggers[index];
}

void Gamepad::setButtons(unsigned int buttons)
{
    if (buttons == _buttons)
        return;
    _buttons = buttons;
    Platform::gamepadEventInternal(BUTTON_EVENT, this, 0);
}

void Gamepad::setJoystickValue(unsigned int index, float x, float y)
{
    if (index >= MAX_STICKS)
        return;
    // != so that a NaN counts as a change.
    Vector2& stored = _joysticks[index];
    if (!(x != stored.x || y != stored.y))
        return;
    stored.set(x, y);
    Platform::gamepadEventInternal(JOYSTICK_EVENT, this, index);
}

void Gamepad::setTriggerValue(unsigned int index, float value)
{
    if (index >= MAX_TRIGGERS)
        return;
    if (!(value != _triggers[index]))
        return;
    _triggers[index] = value;
    Platform::gamepadEventInternal(TRIGGER_EVENT, this, index);
}

}
