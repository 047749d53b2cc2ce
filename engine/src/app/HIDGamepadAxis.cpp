// One axis of a HID game pad, or its hat switch, and its value scaled to -1 .. 1.
#include "app/HIDGamepadAxis.h"

namespace gameplay
{

HIDGamepadAxis::HIDGamepadAxis(const platform::HidElement& element) : _element(element)
{
}

bool HIDGamepadAxis::isHatSwitch() const
{
    return _element.usage == platform::HidUsage::HAT_SWITCH;
}

float HIDGamepadAxis::calibratedValue() const
{
    // In 64 bits: the differences of 32-bit values may not fit in 32.
    const std::int64_t range = static_cast<std::int64_t>(_element.logicalMaximum) - _element.logicalMinimum;
    if (range == 0)
        return 0.0f;
    const std::int64_t offset = _value - _element.logicalMinimum;
    return static_cast<float>(offset) * 2.0f / static_cast<float>(range) - 1.0f;
}

}
