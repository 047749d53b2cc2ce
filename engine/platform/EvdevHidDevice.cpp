// A Linux event device as a HID device: its capabilities probed with ioctl, its buttons, sticks,
// triggers and hats as elements, and its events decoded into element values without waiting.
#include "EvdevHidDevice.h"

#include "input/Gamepad.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <sys/ioctl.h>

namespace gameplay
{
namespace platform
{

namespace
{

// Declared as the logical maximum of each trigger element and used as the scaling target in
// decodeValue, so the two must stay the same number.
constexpr std::int32_t TRIGGER_MAXIMUM = 255;
// Lies outside the 0 to 7 range the hat element declares, so a centred hat can't be mistaken for a
// direction.
constexpr std::int64_t HAT_CENTRED = 8;

// Pairs an event code with an engine button; buildElements searches the table by code, so the
// order of its rows does not matter.
struct ButtonName
{
    std::uint16_t code;
    Gamepad::ButtonMapping mapping;
};

// The engine button each event code stands for. On a device with any of them, other codes report
// nothing; a device with none (a flight stick, a pad with numbered buttons only) names no buttons.
const ButtonName BUTTON_NAMES[] = {
    {BTN_SOUTH, Gamepad::BUTTON_A},        {BTN_EAST, Gamepad::BUTTON_B},
    {BTN_C, Gamepad::BUTTON_C},            {BTN_Z, Gamepad::BUTTON_Z},
    {BTN_WEST, Gamepad::BUTTON_X},         {BTN_NORTH, Gamepad::BUTTON_Y},
    {BTN_TL, Gamepad::BUTTON_L1},          {BTN_TR, Gamepad::BUTTON_R1},
    {BTN_TL2, Gamepad::BUTTON_L2},         {BTN_TR2, Gamepad::BUTTON_R2},
    {BTN_THUMBL, Gamepad::BUTTON_L3},      {BTN_THUMBR, Gamepad::BUTTON_R3},
    {BTN_START, Gamepad::BUTTON_MENU1},    {BTN_SELECT, Gamepad::BUTTON_MENU2},
    {BTN_MODE, Gamepad::BUTTON_MENU3},     {BTN_DPAD_UP, Gamepad::BUTTON_UP},
    {BTN_DPAD_DOWN, Gamepad::BUTTON_DOWN}, {BTN_DPAD_LEFT, Gamepad::BUTTON_LEFT},
    {BTN_DPAD_RIGHT, Gamepad::BUTTON_RIGHT},
};

struct StickAxis
{
    std::uint16_t code;
    std::uint32_t usage;
};

// Left stick, then right stick: the engine pairs the axes in this order.
const StickAxis STICK_AXES[] = {
    {ABS_X, HidUsage::X}, {ABS_Y, HidUsage::Y}, {ABS_RX, HidUsage::RX}, {ABS_RY, HidUsage::RY}};

// The fallback code is looked up only when the device lacks the first one, so a trigger never gets
// two controls.
struct TriggerAxis
{
    std::uint16_t code;
    std::uint16_t fallback;
    std::uint32_t usage;
};

// Drivers report analog triggers on Z and Rz; the kernel's gamepad layout names the second hat too.
const TriggerAxis TRIGGER_AXES[] = {
    {ABS_Z, ABS_HAT2Y, HidUsage::BRAKE},
    {ABS_RZ, ABS_HAT2X, HidUsage::ACCELERATOR},
};

// Hat direction by the signs of y (rows: up, level, down) and x (columns: left, centre, right).
const std::int64_t HAT_DIRECTIONS[3][3] = {{7, 0, 1}, {6, HAT_CENTRED, 2}, {5, 4, 3}};

// Reduces a hat axis to -1, 0 or 1, whatever its range; decodeValue adds 1 to get an index into
// HAT_DIRECTIONS.
int sign(std::int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Bit n sits in byte n / 8 at position n % 8: BTN_SOUTH, 304, is bit 0 of byte 38. A bit past the
// end of the array reads as clear.
bool testBit(const std::vector<unsigned char>& bits, unsigned int bit)
{
    return bit / 8 < bits.size() && (bits[bit / 8] & (1u << (bit % 8))) != 0;
}

// A failed request gives an empty string, which getProperty then treats as a property the device
// does not have. The requests passed in must not ask for more than the 256 bytes held here.
std::string readString(int fd, unsigned long request)
{
    char text[256] = {};
    if (ioctl(fd, request, text) < 0)
        return std::string();
    // A name that fills the whole buffer may arrive without its terminator.
    text[sizeof(text) - 1] = '\0';
    return text;
}

// Both ends of the range count as inside it.
bool hasKeyIn(const std::vector<std::uint16_t>& keys, unsigned int first, unsigned int last)
{
    return std::any_of(keys.begin(), keys.end(), [&](std::uint16_t key) { return key >= first && key <= last; });
}

}

// Only a failed identity query makes this fail, and *capabilities is then left untouched. A failed
// key or axis query just leaves that list empty.
bool EvdevCapabilities::probe(int fd, EvdevCapabilities* capabilities)
{
    input_id id;
    if (!capabilities || ioctl(fd, EVIOCGID, &id) < 0)
        return false;
    EvdevCapabilities result;
    result.vendor = id.vendor;
    result.product = id.product;
    result.version = id.version;
    result.name = readString(fd, EVIOCGNAME(256));
    result.uniq = readString(fd, EVIOCGUNIQ(256));

    // One bit per code from 0 to KEY_MAX inclusive, hence the extra byte: 767 / 8 + 1 is 96 bytes,
    // or 768 bits.
    std::vector<unsigned char> keyBits(KEY_MAX / 8 + 1);
    if (ioctl(fd, EVIOCGBIT(EV_KEY, static_cast<unsigned int>(keyBits.size())), keyBits.data()) >= 0)
    {
        // Walking the codes upwards gives the ascending order that buildElements relies on for its
        // button numbers.
        for (unsigned int code = 0; code <= KEY_MAX; ++code)
        {
            if (testBit(keyBits, code))
                result.keys.push_back(static_cast<std::uint16_t>(code));
        }
    }
    std::vector<unsigned char> absBits(ABS_MAX / 8 + 1);
    if (ioctl(fd, EVIOCGBIT(EV_ABS, static_cast<unsigned int>(absBits.size())), absBits.data()) >= 0)
    {
        for (unsigned int code = 0; code <= ABS_MAX; ++code)
        {
            input_absinfo info;
            // An axis whose range can't be read is left out, since its values could not be
            // described or scaled.
            if (testBit(absBits, code) && ioctl(fd, EVIOCGABS(code), &info) >= 0)
                result.axes.push_back({static_cast<std::uint16_t>(code), info.minimum, info.maximum});
        }
    }
    *capabilities = result;
    return true;
}

// The device owns fd from here on and closes it in closeFile. The elements are built at once, from
// the stored copy of the capabilities, so they can be queried before open().
EvdevHidDevice::EvdevHidDevice(int fd, const EvdevCapabilities& capabilities, std::uint32_t locationId,
                               const std::string& path)
    : _fd(fd), _capabilities(capabilities), _locationId(locationId), _path(path)
{
    buildElements();
}

EvdevHidDevice::~EvdevHidDevice()
{
    closeFile();
}

// Fills _elements, _controls and the layout together; the cookie ties a control to its element. It
// appends without clearing, so it must run just once per device.
void EvdevHidDevice::buildElements()
{
    // Cookies start at 1, which leaves the initial 0 of _hatCookie to mean that there is no hat.
    std::uint32_t nextCookie = 1;
    auto addElement = [&](std::uint32_t usagePage, std::uint32_t usage, HidElement::Type type, std::int32_t minimum,
                          std::int32_t maximum) {
        HidElement element;
        element.cookie = nextCookie++;
        element.type = type;
        element.usagePage = usagePage;
        element.usage = usage;
        element.logicalMinimum = minimum;
        element.logicalMaximum = maximum;
        _elements.push_back(element);
        return element.cookie;
    };

    // Buttons of every kind a controller has; key codes below them belong to keyboards.
    std::uint32_t buttonNumber = 0;
    for (std::uint16_t code : _capabilities.keys)
    {
        // Skipped codes use up no button number, so keys 30, 304 and 305 give buttons 1 and 2, for
        // codes 304 and 305.
        if (code < BTN_MISC)
            continue;
        const std::uint32_t cookie =
            addElement(HidUsage::PAGE_BUTTON, ++buttonNumber, HidElement::INPUT_BUTTON, 0, 1);
        _controls.push_back({EV_KEY, code, Control::BUTTON, cookie, 0, 1});
        // A button without a name still gets its entry, as -1, so that entry i of the layout stays
        // matched to button number i + 1.
        int mapping = -1;
        for (const ButtonName& name : BUTTON_NAMES)
        {
            if (name.code == code)
                mapping = name.mapping;
        }
        _layout.buttons.push_back(mapping);
    }
    // An empty list tells the layout's reader that no names exist, which a list of -1 entries
    // would not.
    if (std::all_of(_layout.buttons.begin(), _layout.buttons.end(), [](int mapping) { return mapping < 0; }))
        _layout.buttons.clear();

    // The result points into _capabilities.axes, which must not change while it is in use; null
    // means the device lacks the axis.
    auto findAxis = [&](std::uint16_t code) -> const EvdevCapabilities::Axis* {
        for (const EvdevCapabilities::Axis& axis : _capabilities.axes)
        {
            if (axis.code == code)
                return &axis;
        }
        return nullptr;
    };
    for (const StickAxis& stick : STICK_AXES)
    {
        if (const EvdevCapabilities::Axis* axis = findAxis(stick.code))
        {
            const std::uint32_t cookie = addElement(HidUsage::PAGE_GENERIC_DESKTOP, stick.usage, HidElement::INPUT_MISC,
                                                    axis->minimum, axis->maximum);
            _controls.push_back({EV_ABS, stick.code, Control::STICK, cookie, axis->minimum, axis->maximum});
        }
    }
    for (const TriggerAxis& trigger : TRIGGER_AXES)
    {
        const EvdevCapabilities::Axis* axis = findAxis(trigger.code);
        if (!axis)
            axis = findAxis(trigger.fallback);
        if (!axis)
            continue;
        const std::uint32_t cookie =
            addElement(HidUsage::PAGE_SIMULATION, trigger.usage, HidElement::INPUT_MISC, 0, TRIGGER_MAXIMUM);
        // Takes the code of the axis actually found, which may be the fallback, so that
        // findControl matches its events. The control keeps the device's own range for scaling,
        // while the element declares the scaled one.
        _controls.push_back({EV_ABS, axis->code, Control::TRIGGER, cookie, axis->minimum, axis->maximum});
        _layout.triggers.push_back(cookie);
    }
    const EvdevCapabilities::Axis* hatX = findAxis(ABS_HAT0X);
    const EvdevCapabilities::Axis* hatY = findAxis(ABS_HAT0Y);
    if (hatX || hatY)
    {
        // Both hat axes share one element and cookie, because a direction needs both. With only
        // one axis present, the other stays at 0, level or centred.
        _hatCookie = addElement(HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::HAT_SWITCH, HidElement::INPUT_MISC, 0, 7);
        if (hatX)
            _controls.push_back({EV_ABS, ABS_HAT0X, Control::HAT_X, _hatCookie, hatX->minimum, hatX->maximum});
        if (hatY)
            _controls.push_back({EV_ABS, ABS_HAT0Y, Control::HAT_Y, _hatCookie, hatY->minimum, hatY->maximum});
    }
}

// A default HidProperty answers unknown keys as well as a name or serial number the device left
// empty.
HidProperty EvdevHidDevice::getProperty(const std::string& key) const
{
    if (key == LOCATION_ID_KEY)
        return HidProperty::ofNumber(_locationId);
    if (key == VENDOR_ID_KEY)
        return HidProperty::ofNumber(_capabilities.vendor);
    if (key == PRODUCT_ID_KEY)
        return HidProperty::ofNumber(_capabilities.product);
    if (key == VERSION_NUMBER_KEY)
        return HidProperty::ofNumber(_capabilities.version);
    if (key == PRODUCT_KEY && !_capabilities.name.empty())
        return HidProperty::ofString(_capabilities.name);
    if (key == SERIAL_NUMBER_KEY && !_capabilities.uniq.empty())
        return HidProperty::ofString(_capabilities.uniq);
    return HidProperty();
}

// A device with both kinds of buttons gets both pairs, game pad first; one with neither gets an
// empty list.
std::vector<HidUsagePair> EvdevHidDevice::getDeviceUsagePairs() const
{
    // As the kernel's own classification: face buttons make a game pad, trigger buttons a joystick.
    std::vector<HidUsagePair> pairs;
    const std::vector<std::uint16_t>& keys = _capabilities.keys;
    // Each of these button blocks spans 16 codes, so adding 0xF reaches its last one.
    if (hasKeyIn(keys, BTN_GAMEPAD, BTN_GAMEPAD + 0xF))
        pairs.push_back({HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::GAME_PAD});
    if (hasKeyIn(keys, BTN_JOYSTICK, BTN_JOYSTICK + 0xF) || hasKeyIn(keys, BTN_TRIGGER_HAPPY, BTN_TRIGGER_HAPPY40))
        pairs.push_back({HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::JOYSTICK});
    return pairs;
}

std::vector<HidElement> EvdevHidDevice::copyMatchingElements() const
{
    return _elements;
}

// The layout is a member, so the pointer is good only while the device lives.
const HidGamepadLayout* EvdevHidDevice::getGamepadLayout() const
{
    return &_layout;
}

// Fails once the file has been closed; a device that has gone can't be opened again through this
// object.
bool EvdevHidDevice::open()
{
    if (_fd < 0)
        return false;
    // Whatever is held down or deflected now is reported once the client listens.
    _needsResync = true;
    return HidDevice::open();
}

bool EvdevHidDevice::readEvents()
{
    if (_fd < 0)
        return false;
    // The resync waits until the device is both open and scheduled, as its values would reach no
    // listener before. The flag is cleared first, so an open() made during the resync can set it
    // again.
    if (_needsResync && isOpen() && isScheduled())
    {
        _needsResync = false;
        resync();
    }
    const size_t recordSize = sizeof(input_event);
    unsigned char buffer[64 * sizeof(input_event)];
    // Keeps reading until the queue is empty, because one buffer holds at most 64 records.
    for (;;)
    {
        const ssize_t count = read(_fd, buffer, sizeof(buffer));
        // A signal interrupted the read before any data came; this says nothing about the device.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (count <= 0)
        {
            // Unplugged (ENODEV), or the end of a stream.
            closeFile();
            return false;
        }
        // A read may end in the middle of a record, so bytes are gathered in _partial first. With
        // 24-byte records, 60 bytes give two events and leave 12 bytes for the next read to
        // complete.
        _partial.insert(_partial.end(), buffer, buffer + count);
        size_t offset = 0;
        for (; offset + recordSize <= _partial.size(); offset += recordSize)
        {
            input_event event;
            // Copied out because a position in the byte vector need not be aligned for an
            // input_event.
            std::memcpy(&event, _partial.data() + offset, recordSize);
            decode(event);
        }
        _partial.erase(_partial.begin(), _partial.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

// Values only gather in _pending here; the report's end passes them on together, so listeners
// don't see half a report.
void EvdevHidDevice::decode(const input_event& event)
{
    if (event.type == EV_SYN)
    {
        if (event.code == SYN_DROPPED)
        {
            // The kernel lost events: this report is incomplete, and so is the next until its end.
            _pending.clear();
            _dropping = true;
        }
        else if (event.code == SYN_REPORT)
        {
            // This report ends the stretch with lost events. Its own values can't be relied on, so
            // the state is asked for afresh instead of flushed.
            if (_dropping)
            {
                _dropping = false;
                resync();
            }
            else
            {
                flush();
            }
        }
        return;
    }
    if (_dropping)
        return;
    // Codes without a control, such as keyboard keys or unused axes, are ignored.
    if (const Control* control = findControl(event.type, event.code))
        decodeValue(*control, event.value);
}

// Appends one value to _pending and delivers nothing; decode and resync decide when to flush.
void EvdevHidDevice::decodeValue(const Control& control, std::int32_t value)
{
    HidValue hidValue;
    hidValue.cookie = control.cookie;
    switch (control.kind)
    {
    case Control::BUTTON:
        // 2 is a key repeat: still down.
        hidValue.integerValue = value != 0 ? 1 : 0;
        break;
    case Control::STICK:
        hidValue.integerValue = value;
        break;
    case Control::TRIGGER:
    {
        // Computed in 64 bits, since the span between two 32-bit limits can overflow 32 bits.
        const std::int64_t range = static_cast<std::int64_t>(control.maximum) - control.minimum;
        // On an axis of 0 to 1023, a value of 512 becomes 512 * 255 / 1023 = 127, rounded down. An
        // empty or reversed range gives 0 rather than a division by zero.
        const std::int64_t scaled =
            range > 0 ? (static_cast<std::int64_t>(value) - control.minimum) * TRIGGER_MAXIMUM / range : 0;
        // Devices can report beyond their stated range: 1100 on that axis scales to 274 and is
        // held at 255.
        hidValue.integerValue = std::min<std::int64_t>(std::max<std::int64_t>(scaled, 0), TRIGGER_MAXIMUM);
        break;
    }
    case Control::HAT_X:
    case Control::HAT_Y:
        (control.kind == Control::HAT_X ? _hatX : _hatY) = sign(value);
        // Each axis arrives in its own event, so the other one's last sign is remembered. Up sets
        // y to -1 and gives 0; right then sets x to 1 and gives 1, up-right. One report can thus
        // carry two hat values, the later one being complete.
        hidValue.integerValue = HAT_DIRECTIONS[_hatY + 1][_hatX + 1];
        break;
    }
    _pending.push_back(hidValue);
}

// Queues the current value of every control that can be read, changed or not, and delivers them as
// one report. Anything still pending is dropped first, as the fresh state replaces it.
void EvdevHidDevice::resync()
{
    _pending.clear();
    std::vector<unsigned char> keyBits(KEY_MAX / 8 + 1);
    const bool haveKeys = ioctl(_fd, EVIOCGKEY(static_cast<unsigned int>(keyBits.size())), keyBits.data()) >= 0;
    for (const Control& control : _controls)
    {
        if (control.type == EV_KEY)
        {
            // When the key query failed, buttons are left out rather than reported as released.
            if (haveKeys)
                decodeValue(control, testBit(keyBits, control.code) ? 1 : 0);
            continue;
        }
        input_absinfo info;
        if (ioctl(_fd, EVIOCGABS(control.code), &info) >= 0)
            decodeValue(control, info.value);
    }
    flush();
}

// Delivers values in the order they were decoded, then signals once for the whole report, even
// when it held no known control.
void EvdevHidDevice::flush()
{
    for (const HidValue& value : _pending)
        deliverValue(value);
    _pending.clear();
    signalValues();
}

// The type must match too, because keys and axes number their codes separately: key code 1 would
// otherwise be taken for ABS_Y. Returns null for an unknown code.
const EvdevHidDevice::Control* EvdevHidDevice::findControl(std::uint16_t type, std::uint16_t code) const
{
    for (const Control& control : _controls)
    {
        if (control.type == type && control.code == code)
            return &control;
    }
    return nullptr;
}

// May be called repeatedly: the -1 keeps the destructor from closing a descriptor that readEvents
// already closed, and makes later reads and opens fail.
void EvdevHidDevice::closeFile()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

}
}
