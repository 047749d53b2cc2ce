#ifndef GAMEPLAY_HIDGAMEPADAXIS_H_
#define GAMEPLAY_HIDGAMEPADAXIS_H_

#include "HidElement.h"

#include <cstdint>

namespace gameplay
{

/** One axis of a HID game pad, or its hat switch: the element and its last value. */
class HIDGamepadAxis
{
public:
    /** Value 0 until the device reports one. */
    explicit HIDGamepadAxis(const platform::HidElement& element);

    const platform::HidElement& element() const { return _element; }
    std::uint32_t cookie() const { return _element.cookie; }
    bool isHatSwitch() const;
    std::uint32_t usage() const { return _element.usage; }
    std::uint32_t usagePage() const { return _element.usagePage; }
    std::int32_t logicalMinimum() const { return _element.logicalMinimum; }
    std::int32_t logicalMaximum() const { return _element.logicalMaximum; }

    /** The value with the element's logical range mapped onto -1 .. 1; 0 when the range is empty. */
    float calibratedValue() const;

    std::int64_t value() const { return _value; }
    void setValue(std::int64_t value) { _value = value; }

private:
    platform::HidElement _element;
    std::int64_t _value = 0;
};

}

#endif
