// The known game pad models by USB ids: their sticks' dead zone and button layout.
#include "app/HIDGamepadModel.h"

#include "input/Gamepad.h"

namespace gameplay
{

namespace
{

// Matches a pad's USB ids to a dead zone and a table that turns device button indices into the
// engine's buttons. Position is meaning in these tables: entry 4 here is BUTTON_UP, and the -1
// entries hold the place of buttons without a mapping, so none can be dropped or moved. The result
// of a lookup points at a table instead of copying it, which works because the tables last as long
// as the process.
const int PS3_LAYOUT[] = {
    Gamepad::BUTTON_MENU1, Gamepad::BUTTON_L3,    Gamepad::BUTTON_R3,   Gamepad::BUTTON_MENU2, Gamepad::BUTTON_UP,
    Gamepad::BUTTON_RIGHT, Gamepad::BUTTON_DOWN,  Gamepad::BUTTON_LEFT, -1,                    -1,
    Gamepad::BUTTON_L1,    Gamepad::BUTTON_R1,    Gamepad::BUTTON_Y,    Gamepad::BUTTON_B,     Gamepad::BUTTON_A,
    Gamepad::BUTTON_X,     Gamepad::BUTTON_MENU3,
};

const int XBOX_360_LAYOUT[] = {
    -1,
    -1,
    -1,
    -1,
    -1,
    Gamepad::BUTTON_UP,
    Gamepad::BUTTON_DOWN,
    Gamepad::BUTTON_LEFT,
    Gamepad::BUTTON_RIGHT,
    Gamepad::BUTTON_MENU2,
    Gamepad::BUTTON_MENU1,
    Gamepad::BUTTON_L3,
    Gamepad::BUTTON_R3,
    Gamepad::BUTTON_L1,
    Gamepad::BUTTON_R1,
    Gamepad::BUTTON_MENU3,
    Gamepad::BUTTON_A,
    Gamepad::BUTTON_B,
    Gamepad::BUTTON_X,
    Gamepad::BUTTON_Y,
};

const int STEELSERIES_LAYOUT[] = {
    Gamepad::BUTTON_A,  Gamepad::BUTTON_B, -1, Gamepad::BUTTON_X, Gamepad::BUTTON_Y,     -1,
    Gamepad::BUTTON_L1, Gamepad::BUTTON_R1, -1, -1,               -1,                    Gamepad::BUTTON_MENU2,
    Gamepad::BUTTON_MENU1,
};

const int VENDOR_25B6_LAYOUT[] = {
    Gamepad::BUTTON_B,     Gamepad::BUTTON_X,     Gamepad::BUTTON_Y,     Gamepad::BUTTON_A,
    Gamepad::BUTTON_L1,    Gamepad::BUTTON_R1,    Gamepad::BUTTON_MENU1, Gamepad::BUTTON_MENU2,
    Gamepad::BUTTON_RIGHT, Gamepad::BUTTON_LEFT,  Gamepad::BUTTON_DOWN,  Gamepad::BUTTON_UP,
};

// N is deduced from the array, so layoutSize follows the table when entries are added:
// XBOX_360_LAYOUT gives 20.
template <std::size_t N>
HIDGamepadModel model(float deadZone, const int (&layout)[N])
{
    HIDGamepadModel result;
    result.deadZone = deadZone;
    result.layout = layout;
    result.layoutSize = N;
    return result;
}

}

HIDGamepadModel HIDGamepadModel::find(std::int32_t vendorId, std::int32_t productId, std::int32_t versionNumber)
{
    if (vendorId == 0x054C && productId == 0x0268)
        return model(0.07f, PS3_LAYOUT);
    if (vendorId == 0x045E && productId == 0x028E)
        return model(0.2f, XBOX_360_LAYOUT);
    if (vendorId == 0x1038 && productId == 0x1412)
        return model(0.005f, STEELSERIES_LAYOUT);
    // The version must be at least 0x0100 and have a low byte of 2 or more, as the mask ignores
    // bit 0: 0x0102 matches, while 0x0101 and 0x0200 fall through to the default model.
    if (vendorId == 0x25B6 && productId == 0x0001 && versionNumber >= 256 && (versionNumber & 0xFE) != 0)
        return model(0.0f, VENDOR_25B6_LAYOUT);
    // Other SteelSeries pads and models: no dead zone, buttons by their index.
    return HIDGamepadModel();
}

}
