#ifndef GAMEPLAY_HIDGAMEPAD_H_
#define GAMEPLAY_HIDGAMEPAD_H_

#include "HidDevice.h"
#include "HidElement.h"
#include "app/HIDGamepadAxis.h"
#include "app/HIDGamepadButton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gameplay
{

/**
 * A HID joystick or game pad: its buttons, axes, analog triggers and hat
 * switch, found among the device's elements, and their latest values, which
 * arrive through the device's value queue on the main thread.
 *
 * The Xbox 360 controller's Z and Rz axes are its triggers; the PlayStation 3
 * controller's elements 39 and 40 carry the analog values of its buttons 9
 * and 10. A device that brings its own gamepad layout names its triggers
 * itself and gets neither rule.
 *
 * Values change under the platform's game lock, which the frame thread holds
 * while it reads them.
 */
class HIDGamepad
{
public:
    /** Finds the device's elements, then starts listening to them (which may fail: the pad then never changes). */
    explicit HIDGamepad(std::shared_ptr<platform::HidDevice> device);

    /** Stops listening. */
    ~HIDGamepad();

    platform::HidDevice& rawDevice() const { return *_device; }
    const std::shared_ptr<platform::HidDevice>& device() const { return _device; }

    /** The device's "LocationID"; false when it has none. */
    bool locationID(std::uint32_t* locationId) const;

    /** The first button whose element has cookie; null when none has. */
    HIDGamepadButton* buttonWithCookie(std::uint32_t cookie) const;

    /** Opens the device and routes the watched elements' values here; false when the device cannot be opened. */
    bool startListening();
    void stopListening();

    /** The product name, else the manufacturer name, else the serial number, else "vendor-product" in decimal. */
    std::string identifierName() const;

    // String properties: nothing when missing or not a string.
    std::optional<std::string> productName() const;
    std::optional<std::string> manufacturerName() const;
    std::optional<std::string> serialNumber() const;

    // Number properties as signed 32-bit values: 0 when missing or not a number.
    std::int32_t versionNumber() const;
    std::int32_t vendorID() const;
    std::int32_t productID() const;

    std::size_t numberOfAxes() const { return _axes.size(); }
    /** Axes pair up into sticks; an odd one out is no stick. */
    std::size_t numberOfSticks() const { return _axes.size() / 2; }
    std::size_t numberOfButtons() const { return _buttons.size(); }
    std::size_t numberOfTriggerButtons() const { return _triggerButtons.size(); }

    // Null when index is not below the count.
    HIDGamepadAxis* axisAtIndex(std::size_t index) const;
    HIDGamepadButton* buttonAtIndex(std::size_t index) const;
    HIDGamepadButton* triggerButtonAtIndex(std::size_t index) const;

    /** Null when the device has none. Its value is -1 until the device reports one. */
    HIDGamepadAxis* getHatSwitch() const { return _hatSwitch.get(); }

    /** Each button's element, each axis's, each trigger button's trigger element, then the hat switch's. */
    std::vector<platform::HidElement> watchedElements() const;

    /** Takes a new value of one element; values longer than 4 bytes are ignored. */
    void hidValueAvailable(const platform::HidValue& value);

private:
    HIDGamepad(const HIDGamepad&) = delete;
    HIDGamepad& operator=(const HIDGamepad&) = delete;

    void initializeGamepadElements();
    void addTriggerButton(const platform::HidElement& element);
    std::optional<std::string> stringProperty(const char* key) const;
    std::int32_t numberProperty(const char* key) const;
    void drainQueue();

    std::shared_ptr<platform::HidDevice> _device;
    std::unique_ptr<platform::HidQueue> _queue;
    // A PlayStation 3 trigger button is in both lists.
    std::vector<std::shared_ptr<HIDGamepadButton>> _buttons;
    std::vector<std::shared_ptr<HIDGamepadButton>> _triggerButtons;
    std::vector<std::unique_ptr<HIDGamepadAxis>> _axes;
    std::unique_ptr<HIDGamepadAxis> _hatSwitch;
    bool _listening = false;
};

}

#endif
