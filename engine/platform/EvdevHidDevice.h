#ifndef GAMEPLAY_PLATFORM_EVDEVHIDDEVICE_H_
#define GAMEPLAY_PLATFORM_EVDEVHIDDEVICE_H_

#include "HidDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct input_event;

namespace gameplay
{
namespace platform
{

/** What a Linux event device says about itself. */
struct EvdevCapabilities
{
    struct Axis
    {
        std::uint16_t code = 0;
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
    };

    std::string name;
    std::string uniq;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    /** Key and button codes, ascending. */
    std::vector<std::uint16_t> keys;
    /** Absolute axes, ascending by code. */
    std::vector<Axis> axes;

    /** Asks the device behind fd; false when fd is not an event device. */
    static bool probe(int fd, EvdevCapabilities* capabilities);
};

/**
 * A Linux event device seen as a HID game pad: its buttons are button
 * elements in code order, its sticks the generic-desktop X, Y, Rx and Ry
 * axes with the device's own ranges, its analog triggers simulation-page
 * elements scaled to 0..255, and its first hat one hat-switch element
 * (0 up, clockwise to 7 up-left; 8 centred). It brings a gamepad layout
 * naming its buttons by their event codes; when it has none of the named
 * codes, the layout names no buttons and the device's model decides.
 *
 * Input is read without waiting by readEvents(); a report becomes values
 * when its SYN_REPORT arrives. After the kernel drops events, and when the
 * device is opened, the device's whole state is read again and reported.
 */
class EvdevHidDevice : public HidDevice
{
public:
    /** Takes over fd, which must not block on reads; path names the device in messages. */
    EvdevHidDevice(int fd, const EvdevCapabilities& capabilities, std::uint32_t locationId, const std::string& path);
    ~EvdevHidDevice() override;

    HidProperty getProperty(const std::string& key) const override;
    std::vector<HidUsagePair> getDeviceUsagePairs() const override;
    std::vector<HidElement> copyMatchingElements() const override;
    const HidGamepadLayout* getGamepadLayout() const override;
    bool open() override;

    const std::string& path() const { return _path; }

    /** Reads and reports what has arrived, without waiting. False once the device is gone (its file is closed then). */
    bool readEvents();

private:
    // What an event code stands for.
    struct Control
    {
        enum Kind
        {
            BUTTON,
            STICK,
            TRIGGER,
            HAT_X,
            HAT_Y
        };
        std::uint16_t type;
        std::uint16_t code;
        Kind kind;
        std::uint32_t cookie;
        std::int32_t minimum;
        std::int32_t maximum;
    };

    void buildElements();
    void decode(const input_event& event);
    void decodeValue(const Control& control, std::int32_t value);
    void resync();
    void flush();
    const Control* findControl(std::uint16_t type, std::uint16_t code) const;
    void closeFile();

    int _fd;
    EvdevCapabilities _capabilities;
    std::uint32_t _locationId;
    std::string _path;
    std::vector<HidElement> _elements;
    std::vector<Control> _controls;
    HidGamepadLayout _layout;
    std::uint32_t _hatCookie = 0;
    int _hatX = 0;
    int _hatY = 0;
    std::vector<HidValue> _pending;
    std::vector<unsigned char> _partial;
    bool _dropping = false;
    bool _needsResync = false;
};

}
}

#endif
