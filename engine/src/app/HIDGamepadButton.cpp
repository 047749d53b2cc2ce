// One button of a HID game pad, with the trigger element that says how far it is pressed.
#include "app/HIDGamepadButton.h"

namespace gameplay
{

HIDGamepadButton::HIDGamepadButton(const platform::HidElement& element) : _element(element)
{
}

void HIDGamepadButton::setTriggerElement(const platform::HidElement* element)
{
    _triggerElement.reset(element ? new platform::HidElement(*element) : nullptr);
}

std::uint32_t HIDGamepadButton::triggerCookie() const
{
    return _triggerElement ? _triggerElement->cookie : 0;
}

float HIDGamepadButton::calibratedStateValue() const
{
    return static_cast<float>(_stateValue) / 255.0f;
}

}
