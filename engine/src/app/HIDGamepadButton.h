#ifndef GAMEPLAY_HIDGAMEPADBUTTON_H_
#define GAMEPLAY_HIDGAMEPADBUTTON_H_

#include "HidElement.h"

#include <cstdint>
#include <memory>

namespace gameplay
{

/**
 * One button of a HID game pad: its element and whether it is down. A
 * trigger button also has a trigger element whose value (0 .. 255) says how
 * far it is pressed; on some pads that is the button's own element.
 */
class HIDGamepadButton
{
public:
    /** Up, with value 0 and no trigger element. */
    explicit HIDGamepadButton(const platform::HidElement& element);

    /** Null removes the trigger element. */
    void setTriggerElement(const platform::HidElement* element);

    const platform::HidElement& element() const { return _element; }
    std::uint32_t cookie() const { return _element.cookie; }
    /** Null unless this is a trigger button. */
    const platform::HidElement* triggerElement() const { return _triggerElement.get(); }
    /** 0 unless this is a trigger button. */
    std::uint32_t triggerCookie() const;
    bool isTriggerButton() const { return _triggerElement != nullptr; }
    std::uint32_t usage() const { return _element.usage; }
    std::uint32_t usagePage() const { return _element.usagePage; }

    bool state() const { return _state; }
    void setState(bool state) { _state = state; }
    std::int64_t stateValue() const { return _stateValue; }
    void setStateValue(std::int64_t value) { _stateValue = value; }

    /** The trigger's value over 255. */
    float calibratedStateValue() const;

private:
    platform::HidElement _element;
    std::unique_ptr<platform::HidElement> _triggerElement;
    bool _state = false;
    std::int64_t _stateValue = 0;
};

}

#endif
