#ifndef GAMEPLAY_GAMEPADDEVICES_H_
#define GAMEPLAY_GAMEPADDEVICES_H_

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace gameplay
{

namespace platform
{
class Application;
class HidDevice;
class HidManager;
}

class Gamepad;
class HIDGamepad;

/**
 * The platform's physical game pads: a HID manager looking for joysticks and
 * game pads, the devices it found (in the order they came), and the location
 * ids already announced to the engine.
 *
 * Devices come and go on the main thread, under the game lock. Once per
 * frame, inside the lock, detectGamepads() announces the changes to the
 * gamepad registry, and each physical pad's update converts its device's
 * state with pollGamepadState().
 */
class GamepadDevices
{
public:
    /**
     * Looks for devices through a HID manager of application's, on its run
     * loop. When the manager cannot be opened, detection is unavailable (the
     * manager says so) and no pad is ever announced.
     */
    explicit GamepadDevices(platform::Application& application);
    ~GamepadDevices();

    /** Adds a device with a location id to the list; others never reach the engine. */
    void deviceMatched(const std::shared_ptr<platform::HidDevice>& device);

    /** Takes the first device with the removed device's location id off the list. */
    void deviceRemoved(const std::shared_ptr<platform::HidDevice>& device);

    /** Announces devices new to the list, then the removal of those no longer in it; each once. */
    void detectGamepads();

    /**
     * Hands the state of gamepad's device to it: buttons, hat, sticks
     * outside the model's dead zone and triggers. Nothing when the device is
     * gone.
     */
    void pollGamepadState(Gamepad* gamepad);

private:
    GamepadDevices(const GamepadDevices&) = delete;
    GamepadDevices& operator=(const GamepadDevices&) = delete;

    std::shared_ptr<HIDGamepad> findDevice(std::uint32_t locationId) const;

    platform::Application& _application;
    std::unique_ptr<platform::HidManager> _manager;
    std::vector<std::shared_ptr<HIDGamepad>> _devices;
    std::set<std::uint32_t> _locations;
};

}

#endif
