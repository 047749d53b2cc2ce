// The physical game pads: the HID manager's matching devices, announced to the gamepad registry
// once a frame, and each pad's buttons, sticks and triggers read from its device.
#include "app/GamepadDevices.h"

#include "Application.h"
#include "HidManager.h"
#include "app/HIDGamepad.h"
#include "app/HIDGamepadModel.h"
#include "app/Platform.h"
#include "app/View.h"
#include "input/Gamepad.h"

#include <cmath>
#include <mutex>

namespace gameplay
{

namespace
{

const unsigned int UP = 1u << Gamepad::BUTTON_UP;
const unsigned int DOWN = 1u << Gamepad::BUTTON_DOWN;
const unsigned int LEFT = 1u << Gamepad::BUTTON_LEFT;
const unsigned int RIGHT = 1u << Gamepad::BUTTON_RIGHT;

// Hat switch value -> directions, clockwise from up.
const unsigned int HAT_DIRECTIONS[] = {UP, UP | RIGHT, RIGHT, RIGHT | DOWN, DOWN, DOWN | LEFT, LEFT, LEFT | UP};

// The mask has 32 bits; shifting by more is undefined.
unsigned int buttonBit(long long bit)
{
    return bit >= 0 && bit < 32 ? 1u << bit : 0u;
}

// Names go to the engine as ASCII; other characters become '?'.
std::string toAscii(const std::string& text)
{
    std::string ascii;
    for (unsigned char c : text)
    {
        if (c < 0x80)
            ascii += static_cast<char>(c);
        else if (c >= 0xC0)
            ascii += '?';
        // Continuation bytes belong to the character already replaced.
    }
    return ascii;
}

}

GamepadDevices::GamepadDevices(platform::Application& application) : _application(application)
{
    _manager = application.createHidManager();
    if (!_manager)
        return;
    _manager->registerDeviceMatchingCallback(
        [this](const std::shared_ptr<platform::HidDevice>& device) { deviceMatched(device); });
    _manager->registerDeviceRemovalCallback(
        [this](const std::shared_ptr<platform::HidDevice>& device) { deviceRemoved(device); });
    _manager->setDeviceMatchingMultiple({{platform::HidUsage::PAGE_GENERIC_DESKTOP, platform::HidUsage::JOYSTICK},
                                         {platform::HidUsage::PAGE_GENERIC_DESKTOP, platform::HidUsage::GAME_PAD}});
    _manager->scheduleWithRunLoop(application);
    _manager->open();
}

GamepadDevices::~GamepadDevices()
{
    if (_manager)
    {
        _manager->unscheduleFromRunLoop(_application);
        _manager->close();
        _manager.reset();
    }
    std::lock_guard<std::recursive_mutex> lock(View::gameLock());
    _devices.clear();
    _locations.clear();
}

void GamepadDevices::deviceMatched(const std::shared_ptr<platform::HidDevice>& device)
{
    const platform::HidProperty location = device->getProperty(platform::HidDevice::LOCATION_ID_KEY);
    if (location.kind != platform::HidProperty::NUMBER)
        return;
    // The frame thread reads the list: change it under the game lock, as every other input does.
    std::lock_guard<std::recursive_mutex> lock(View::gameLock());
    _devices.push_back(std::make_shared<HIDGamepad>(device));
}

void GamepadDevices::deviceRemoved(const std::shared_ptr<platform::HidDevice>& device)
{
    const platform::HidProperty location = device->getProperty(platform::HidDevice::LOCATION_ID_KEY);
    if (location.kind != platform::HidProperty::NUMBER)
        return;
    const std::uint32_t locationId = static_cast<std::uint32_t>(location.number);
    std::lock_guard<std::recursive_mutex> lock(View::gameLock());
    for (auto it = _devices.begin(); it != _devices.end(); ++it)
    {
        std::uint32_t id = 0;
        if ((*it)->locationID(&id) && id == locationId)
        {
            _devices.erase(it);
            return;
        }
    }
}

void GamepadDevices::detectGamepads()
{
    // Announcing may run game code that changes the list; walk a copy.
    const std::vector<std::shared_ptr<HIDGamepad>> devices = _devices;
    for (const std::shared_ptr<HIDGamepad>& gamepad : devices)
    {
        std::uint32_t locationId = 0;
        if (!gamepad->locationID(&locationId) || _locations.count(locationId))
            continue;
        const std::optional<std::string> manufacturer = gamepad->manufacturerName();
        const std::optional<std::string> product = gamepad->productName();
        const std::string vendorString = manufacturer ? toAscii(*manufacturer) : std::string();
        const std::string productString = product ? toAscii(*product) : std::string();
        _locations.insert(locationId);
        Platform::gamepadEventConnectedInternal(
            locationId, static_cast<unsigned int>(gamepad->numberOfButtons()),
            static_cast<unsigned int>(gamepad->numberOfSticks()),
            static_cast<unsigned int>(gamepad->numberOfTriggerButtons()),
            static_cast<unsigned int>(gamepad->vendorID()), static_cast<unsigned int>(gamepad->productID()),
            manufacturer ? vendorString.c_str() : nullptr, product ? productString.c_str() : nullptr);
    }

    std::vector<std::uint32_t> gone;
    for (std::uint32_t locationId : _locations)
    {
        if (!findDevice(locationId))
            gone.push_back(locationId);
    }
    for (std::uint32_t locationId : gone)
    {
        _locations.erase(locationId);
        Platform::gamepadEventDisconnectedInternal(locationId);
    }
}

std::shared_ptr<HIDGamepad> GamepadDevices::findDevice(std::uint32_t locationId) const
{
    for (const std::shared_ptr<HIDGamepad>& gamepad : _devices)
    {
        std::uint32_t id = 0;
        if (gamepad->locationID(&id) && id == locationId)
            return gamepad;
    }
    return nullptr;
}

void GamepadDevices::pollGamepadState(Gamepad* gamepad)
{
    if (!gamepad || !_locations.count(gamepad->getHandle()))
        return;
    // Held for the whole conversion: a handler of the events it sends may remove the device.
    const std::shared_ptr<HIDGamepad> device = findDevice(gamepad->getHandle());
    if (!device)
        return;

    const HIDGamepadModel model = HIDGamepadModel::find(device->vendorID(), device->productID(), device->versionNumber());
    const int* layout = model.layout;
    std::size_t layoutSize = model.layoutSize;
    bool hasLayout = layout != nullptr;
    const platform::HidGamepadLayout* own = device->rawDevice().getGamepadLayout();
    if (own && !own->buttons.empty())
    {
        layout = own->buttons.data();
        layoutSize = own->buttons.size();
        hasLayout = true;
    }

    unsigned int buttons = 0;
    for (std::size_t i = 0; i < device->numberOfButtons(); ++i)
    {
        if (!device->buttonAtIndex(i)->state())
            continue;
        if (!hasLayout)
            buttons |= buttonBit(static_cast<long long>(i));
        else if (i < layoutSize)
            buttons |= buttonBit(layout[i]);
        // Buttons past the end of a layout report nothing.
    }
    if (const HIDGamepadAxis* hat = device->getHatSwitch())
    {
        const std::int64_t value = hat->value();
        if (value >= 0 && value < 8)
            buttons |= HAT_DIRECTIONS[value];
    }
    // Each change is an event whose handlers may remove the pad (detecting pads again after its device
    // went): the conversion stops with it.
    gamepad->setButtons(buttons);

    for (std::size_t i = 0; i < device->numberOfSticks() && Gamepad::isRegistered(gamepad); ++i)
    {
        float x = device->axisAtIndex(2 * i)->calibratedValue();
        float y = device->axisAtIndex(2 * i + 1)->calibratedValue();
        x = std::fabs(x) > model.deadZone ? x : 0.0f;
        // Devices report y growing downwards; the engine's sticks point up.
        y = std::fabs(y) > model.deadZone ? -y : 0.0f;
        gamepad->setJoystickValue(static_cast<unsigned int>(i), x, y);
    }
    for (std::size_t i = 0; i < device->numberOfTriggerButtons() && Gamepad::isRegistered(gamepad); ++i)
        gamepad->setTriggerValue(static_cast<unsigned int>(i), device->triggerButtonAtIndex(i)->calibratedStateValue());
}

}
