// The table that makes controls by type name, standard and registered.
#include "ui/ControlFactory.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Container.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <cctype>

namespace gameplay
{

// Looks up creator functions in a map by name and calls the one found. Registering, removing and
// creating all pass the name through upperCase first, so they agree on the key. The constructor
// fills the map through the same call the game uses, which makes the standard types ordinary
// entries. This pointer holds the one instance from the first getInstance until finalize.
static ControlFactory* _controlFactory = nullptr;

// The creator of a standard type: its create from a style and a description.
template <class T>
Control* createStandard(Theme::Style* style, Properties* properties)
{
    return T::create(style, properties);
}

ControlFactory::ControlFactory()
{
    registerCustomControl("LABEL", &createStandard<Label>);
    registerCustomControl("BUTTON", &createStandard<Button>);
    registerCustomControl("CHECKBOX", &createStandard<CheckBox>);
    registerCustomControl("RADIOBUTTON", &createStandard<RadioButton>);
    // Passed without createStandard, so this create must itself match ControlActivator, Control*
    // return type included.
    registerCustomControl("CONTAINER", &Container::create);
    registerCustomControl("SLIDER", &createStandard<Slider>);
    registerCustomControl("TEXTBOX", &createStandard<TextBox>);
    registerCustomControl("JOYSTICK", &createStandard<JoystickControl>);
    registerCustomControl("IMAGE", &createStandard<ImageControl>);
}

ControlFactory* ControlFactory::getInstance()
{
    if (!_controlFactory)
        _controlFactory = new ControlFactory();
    return _controlFactory;
}

void ControlFactory::finalize()
{
    delete _controlFactory;
    // Without this, the next getInstance would return the deleted factory instead of making one.
    _controlFactory = nullptr;
}

std::string ControlFactory::upperCase(const char* name)
{
    // A null name becomes the empty key.
    std::string upper = name ? name : "";
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool ControlFactory::registerCustomControl(const char* typeName, ControlActivator activator)
{
    // emplace keeps an existing entry, so replacing a type means unregistering it first.
    return _registeredControls.emplace(upperCase(typeName), activator).second;
}

void ControlFactory::unregisterCustomControl(const char* typeName)
{
    _registeredControls.erase(upperCase(typeName));
}

Control* ControlFactory::createControl(const char* typeName, Theme::Style* style, Properties* properties)
{
    const auto found = _registeredControls.find(upperCase(typeName));
    // A null activator can be registered and holds its name, but makes nothing.
    if (found == _registeredControls.end() || !found->second)
        return nullptr;
    return found->second(style, properties);
}

}
