// The table from USB HID keyboard usages to Apple ANSI key codes.
#include "KeyCodeTable.h"

#include "Event.h"

#include <array>

namespace gameplay
{
namespace platform
{

namespace
{

constexpr std::uint16_t NO_KEY = Event::KEY_CODE_UNKNOWN;

// Indexed by HID usage; the modifier usages (224 to 231) come after the gap.
constexpr std::array<std::uint16_t, 104> MAIN_KEYS = {
    NO_KEY, NO_KEY, NO_KEY, NO_KEY,
    // A to Z
    0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6,
    // 1 to 9, 0
    18, 19, 20, 21, 23, 22, 26, 28, 25, 29,
    // return, escape, backspace, tab, space
    36, 53, 51, 48, 49,
    // - = [ ] \ non-US # ; ' ` , . /
    27, 24, 33, 30, 42, 42, 41, 39, 50, 43, 47, 44,
    // caps lock
    57,
    // F1 to F12
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111,
    // print screen, scroll lock, pause, insert, home, page up, delete, end, page down
    105, 107, 113, 114, 115, 116, 117, 119, 121,
    // right, left, down, up
    124, 123, 125, 126,
    // num lock, keypad / * - + enter
    71, 75, 67, 78, 69, 76,
    // keypad 1 to 9, 0, .
    83, 84, 85, 86, 87, 88, 89, 91, 92, 82, 65,
    // non-US backslash, application, power, keypad =
    10, NO_KEY, NO_KEY, 81,
};

constexpr int FIRST_MODIFIER = 224;
// left control, shift, alt, GUI; right control, shift, alt, GUI
constexpr std::array<std::uint16_t, 8> MODIFIER_KEYS = {59, 56, 58, 55, 62, 60, 61, 54};

}

std::uint16_t KeyCodeTable::fromScancode(int scancode)
{
    if (scancode >= 0 && scancode < static_cast<int>(MAIN_KEYS.size()))
        return MAIN_KEYS[scancode];
    if (scancode >= FIRST_MODIFIER && scancode < FIRST_MODIFIER + static_cast<int>(MODIFIER_KEYS.size()))
        return MODIFIER_KEYS[scancode - FIRST_MODIFIER];
    return NO_KEY;
}

}
}
