#ifndef GAMEPLAY_HIDGAMEPADMODEL_H_
#define GAMEPLAY_HIDGAMEPADMODEL_H_

#include <cstddef>
#include <cstdint>

namespace gameplay
{

/**
 * What is known of a HID game pad model, by its USB ids: the dead zone of its
 * sticks and the layout of its buttons (device button index -> the engine's
 * Gamepad::ButtonMapping, -1 for none). Unknown models have neither.
 */
struct HIDGamepadModel
{
    float deadZone = 0.0f;
    const int* layout = nullptr;
    std::size_t layoutSize = 0;

    static HIDGamepadModel find(std::int32_t vendorId, std::int32_t productId, std::int32_t versionNumber);
};

}

#endif
