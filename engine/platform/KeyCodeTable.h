#ifndef GAMEPLAY_PLATFORM_KEYCODETABLE_H_
#define GAMEPLAY_PLATFORM_KEYCODETABLE_H_

#include <cstdint>

namespace gameplay
{
namespace platform
{

/**
 * Maps USB HID keyboard usages (the scancodes SDL reports) to the positional
 * key codes of an Apple ANSI keyboard, so key translation sees the same codes
 * on every system.
 */
class KeyCodeTable
{
public:
    /** Returns Event::KEY_CODE_UNKNOWN for a scancode without an Apple key. */
    static std::uint16_t fromScancode(int scancode);

private:
    KeyCodeTable() = delete;
};

}
}

#endif
