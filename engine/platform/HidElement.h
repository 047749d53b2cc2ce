#ifndef GAMEPLAY_PLATFORM_HIDELEMENT_H_
#define GAMEPLAY_PLATFORM_HIDELEMENT_H_

#include <cstddef>
#include <cstdint>

namespace gameplay
{
namespace platform
{

/** HID usage pages and usages the engine looks for (from the USB HID usage tables). */
namespace HidUsage
{
constexpr std::uint32_t PAGE_GENERIC_DESKTOP = 0x01;
constexpr std::uint32_t PAGE_SIMULATION = 0x02;
constexpr std::uint32_t PAGE_BUTTON = 0x09;

constexpr std::uint32_t JOYSTICK = 0x04;
constexpr std::uint32_t GAME_PAD = 0x05;
constexpr std::uint32_t X = 0x30;
constexpr std::uint32_t Y = 0x31;
constexpr std::uint32_t Z = 0x32;
constexpr std::uint32_t RX = 0x33;
constexpr std::uint32_t RY = 0x34;
constexpr std::uint32_t RZ = 0x35;
constexpr std::uint32_t HAT_SWITCH = 0x39;

constexpr std::uint32_t ACCELERATOR = 0xC4;
constexpr std::uint32_t BRAKE = 0xC5;
}

/** One control of a HID device as its descriptor gives it; the cookie names it within its device. */
struct HidElement
{
    enum Type
    {
        INPUT_MISC = 1,
        INPUT_BUTTON = 2,
        INPUT_AXIS = 3,
        INPUT_SCANCODES = 4,
        OUTPUT = 129,
        FEATURE = 257,
        COLLECTION = 513
    };

    std::uint32_t cookie = 0;
    Type type = INPUT_MISC;
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
    std::int32_t logicalMinimum = 0;
    std::int32_t logicalMaximum = 0;
};

/** A new value of one element; length is the size of the value in the device's report, in bytes. */
struct HidValue
{
    std::uint32_t cookie = 0;
    std::int64_t integerValue = 0;
    std::size_t length = 4;
};

/** A device usage to match: usage 0 matches any usage of the page. */
struct HidUsagePair
{
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
};

}
}

#endif
