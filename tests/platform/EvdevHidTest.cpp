/*
 * Checks the road from Linux input events to the engine's gamepad in three stages. First an
 * EvdevHidDevice reads input_event records from a pipe, and a Listener collects the cookie and
 * value pairs it reports. Then the same pipe devices are connected to the fixture's manager, and
 * the engine's Gamepad is examined after a tick. Last, EvdevHidManager itself watches real
 * folders, and a uinput device where the machine allows one. Throughout the pipe tests, records
 * are written first, then taken in with readEvents, and only then compared.
 */
#include "EvdevHidDevice.h"
#include "EvdevHidManager.h"

#include "app/Platform.h"
#include "input/Gamepad.h"

#include "FakeApplication.h"
#include "FakeHidManager.h"
#include "GamepadFixture.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <linux/input.h>
#include <linux/uinput.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using gameplay::Gamepad;
using gameplay::Platform;
using gameplay::Vector2;
using gameplay::platform::EvdevCapabilities;
using gameplay::platform::EvdevHidDevice;
using gameplay::platform::EvdevHidManager;
using gameplay::platform::FakeApplication;
using gameplay::platform::HidDevice;
using gameplay::platform::HidElement;
using gameplay::platform::HidProperty;
using gameplay::platform::HidQueue;
using gameplay::platform::HidUsagePair;
using gameplay::platform::HidValue;
using gameplay::test::LogCapture;
namespace HidUsage = gameplay::platform::HidUsage;
using Strings = std::vector<std::string>;

namespace
{

EvdevCapabilities::Axis absAxis(std::uint16_t code, std::int32_t minimum, std::int32_t maximum)
{
    EvdevCapabilities::Axis axis;
    axis.code = code;
    axis.minimum = minimum;
    axis.maximum = maximum;
    return axis;
}

// A pad as the kernel's gamepad drivers describe one.
EvdevCapabilities gamepadCapabilities()
{
    // The 21 keys give 20 buttons, because KEY_A lies below BTN_MISC, and the eight axes give
    // seven elements, because the two hat axes become one hat switch. The tests below count on
    // these numbers and on the order of the codes, so a change here has to be carried into them.
    EvdevCapabilities capabilities;
    capabilities.name = "Test Pad";
    capabilities.uniq = "00:11";
    capabilities.vendor = 0x045E;
    capabilities.product = 0x028E;
    capabilities.version = 0x0114;
    capabilities.keys = {KEY_A,     BTN_SOUTH,  BTN_EAST,   BTN_C,       BTN_NORTH,     BTN_WEST,     BTN_Z,
                         BTN_TL,    BTN_TR,     BTN_TL2,    BTN_TR2,     BTN_SELECT,    BTN_START,    BTN_MODE,
                         BTN_THUMBL, BTN_THUMBR, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT,
                         BTN_TRIGGER_HAPPY1};
    // The ranges differ on purpose of the checks: ABS_Z ends at 1023 and must be scaled to 255,
    // ABS_RZ already ends there, and the two sticks keep unlike ranges of their own.
    capabilities.axes = {absAxis(ABS_X, -32768, 32767), absAxis(ABS_Y, -32768, 32767), absAxis(ABS_Z, 0, 1023),
                         absAxis(ABS_RX, -100, 100),     absAxis(ABS_RY, -100, 100),     absAxis(ABS_RZ, 0, 255),
                         absAxis(ABS_HAT0X, -1, 1),      absAxis(ABS_HAT0Y, -1, 1)};
    return capabilities;
}

// The cookie of the element with the usage.
std::uint32_t cookieOf(const HidDevice& device, std::uint32_t page, std::uint32_t usage)
{
    for (const HidElement& element : device.copyMatchingElements())
    {
        if (element.usagePage == page && element.usage == usage)
            return element.cookie;
    }
    // Button cookies start at 1 in these tests, so 0 stands for an element that was not found.
    return 0;
}

input_event record(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event event;
    // Clears the time stamp as well, which the tests leave at zero.
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

input_event report()
{
    // The kernel ends each batch of events with this record, and the device holds values back
    // until it arrives.
    return record(EV_SYN, SYN_REPORT, 0);
}

// An event device read from a pipe the test writes input_event records into.
class PipeDevice
{
public:
    explicit PipeDevice(const EvdevCapabilities& capabilities, std::uint32_t location = 7)
    {
        // The device gets the read end and this class keeps the write end. O_NONBLOCK matters:
        // readEvents is called on a pipe that is empty or has been drained, where a blocking read
        // would hang the test. The check is an EXPECT because a fatal assertion returns from its
        // function, which a constructor does not allow.
        int fds[2] = {-1, -1};
        EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        _writer = fds[1];
        device = std::make_shared<EvdevHidDevice>(fds[0], capabilities, location, "pipe");
    }

    ~PipeDevice()
    {
        closeWriter();
    }

    void write(const std::vector<input_event>& events)
    {
        writeBytes(events.data(), events.size() * sizeof(input_event));
    }

    void writeBytes(const void* bytes, size_t size)
    {
        // A fatal failure here leaves only this function; the test that called it goes on.
        ASSERT_EQ(::write(_writer, bytes, size), static_cast<ssize_t>(size));
    }

    void closeWriter()
    {
        // May be called twice, by a test that unplugs the device and again by the destructor; the
        // -1 keeps the second call from closing a descriptor number that may since belong to
        // something else.
        if (_writer >= 0)
            ::close(_writer);
        _writer = -1;
    }

    std::shared_ptr<EvdevHidDevice> device;

private:
    int _writer = -1;
};

// Everything the device reports, as (cookie, value) pairs.
class Listener
{
public:
    // The callback captures this, so a listener has to stay where it was constructed for as long
    // as its queue can call back.
    explicit Listener(HidDevice& device) : _queue(device.createQueue(10))
    {
        for (const HidElement& element : device.copyMatchingElements())
            _queue->addElement(element);
        // Drains the queue on each call, since one notification can stand for several values.
        _queue->registerValueAvailableCallback([this]() {
            HidValue value;
            while (_queue->copyNextValue(&value))
                values.emplace_back(value.cookie, value.integerValue);
        });
        // The elements and the callback are in place before the queue starts, and the queue runs
        // before the device is opened and scheduled, so nothing the device reports from then on is
        // missed.
        _queue->start();
        _queue->scheduleWithRunLoop();
        device.open();
        device.scheduleWithRunLoop();
    }

    std::vector<std::pair<std::uint32_t, std::int64_t>> take()
    {
        // Swapping leaves values empty, so each call gives just what came since the last one.
        std::vector<std::pair<std::uint32_t, std::int64_t>> taken;
        taken.swap(values);
        return taken;
    }

    // Declared before the queue and so destroyed after it: a callback during the queue's
    // destruction would still find a live vector.
    std::vector<std::pair<std::uint32_t, std::int64_t>> values;

private:
    std::unique_ptr<HidQueue> _queue;
};

// Works from the capabilities alone; no event is read. The order of the elements is part of what
// is checked: buttons first, then sticks, triggers and the hat.
TEST(EvdevHidDeviceTest, EventCodesBecomeHidElementsAndAButtonLayout)
{
    PipeDevice pipe(gamepadCapabilities());
    const EvdevHidDevice& device = *pipe.device;

    const std::vector<HidElement> elements = device.copyMatchingElements();
    std::vector<std::uint32_t> buttonUsages;
    for (const HidElement& element : elements)
    {
        if (element.type == HidElement::INPUT_BUTTON)
            buttonUsages.push_back(element.usage);
    }
    // Every button from BTN_MISC up, in code order; keyboard keys are left out.
    EXPECT_EQ(buttonUsages.size(), 20u);
    ASSERT_NE(device.getGamepadLayout(), nullptr);
    // One entry for each button element, in the same order. BTN_SELECT is MENU2 and BTN_START is
    // MENU1, and the -1 belongs to BTN_TRIGGER_HAPPY1, which has no engine button.
    const std::vector<int> expected = {
        Gamepad::BUTTON_A,     Gamepad::BUTTON_B,     Gamepad::BUTTON_C,    Gamepad::BUTTON_Y,
        Gamepad::BUTTON_X,     Gamepad::BUTTON_Z,     Gamepad::BUTTON_L1,   Gamepad::BUTTON_R1,
        Gamepad::BUTTON_L2,    Gamepad::BUTTON_R2,    Gamepad::BUTTON_MENU2, Gamepad::BUTTON_MENU1,
        Gamepad::BUTTON_MENU3, Gamepad::BUTTON_L3,    Gamepad::BUTTON_R3,   Gamepad::BUTTON_UP,
        Gamepad::BUTTON_DOWN,  Gamepad::BUTTON_LEFT,  Gamepad::BUTTON_RIGHT, -1};
    EXPECT_EQ(device.getGamepadLayout()->buttons, expected);

    // Sticks in pairing order with the device's ranges; triggers scaled to 0..255; one hat.
    struct Expected
    {
        std::uint32_t page;
        std::uint32_t usage;
        std::int32_t minimum;
        std::int32_t maximum;
    };
    // ABS_Z is reported as the brake and ABS_RZ as the accelerator. The hat's range is 0 to 7, one
    // step for each direction; its centred value, 8, lies outside that range.
    const Expected rest[] = {
        {HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::X, -32768, 32767},
        {HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::Y, -32768, 32767},
        {HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::RX, -100, 100},
        {HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::RY, -100, 100},
        {HidUsage::PAGE_SIMULATION, HidUsage::BRAKE, 0, 255},
        {HidUsage::PAGE_SIMULATION, HidUsage::ACCELERATOR, 0, 255},
        {HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::HAT_SWITCH, 0, 7},
    };
    ASSERT_EQ(elements.size(), 20u + 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        // The 20 buttons fill places 0 to 19, so the first stick axis is at 20 and the two
        // triggers at 24 and 25.
        const HidElement& element = elements[20 + i];
        EXPECT_EQ(element.usagePage, rest[i].page);
        EXPECT_EQ(element.usage, rest[i].usage);
        EXPECT_EQ(element.logicalMinimum, rest[i].minimum);
        EXPECT_EQ(element.logicalMaximum, rest[i].maximum);
    }
    EXPECT_EQ(device.getGamepadLayout()->triggers, (std::vector<std::uint32_t>{elements[24].cookie, elements[25].cookie}));
    std::vector<std::uint32_t> cookies;
    for (const HidElement& element : elements)
        cookies.push_back(element.cookie);
    // std::unique only compares neighbours, so the cookies are sorted first; it returns the end
    // when no cookie occurs twice.
    std::sort(cookies.begin(), cookies.end());
    EXPECT_EQ(std::unique(cookies.begin(), cookies.end()), cookies.end());

    EXPECT_EQ(device.getProperty(HidDevice::LOCATION_ID_KEY).number, 7);
    EXPECT_EQ(device.getProperty(HidDevice::VENDOR_ID_KEY).number, 0x045E);
    EXPECT_EQ(device.getProperty(HidDevice::PRODUCT_ID_KEY).number, 0x028E);
    EXPECT_EQ(device.getProperty(HidDevice::VERSION_NUMBER_KEY).number, 0x0114);
    EXPECT_EQ(device.getProperty(HidDevice::PRODUCT_KEY).string, "Test Pad");
    EXPECT_EQ(device.getProperty(HidDevice::SERIAL_NUMBER_KEY).string, "00:11");
    // Unlike the other properties, the manufacturer has no source among the capabilities, so its
    // kind is NONE.
    EXPECT_EQ(device.getProperty(HidDevice::MANUFACTURER_KEY).kind, HidProperty::NONE);
}

TEST(EvdevHidDeviceTest, DevicesAreGamePadsOrJoysticksByTheirButtons)
{
    struct Row
    {
        const char* what;
        std::vector<std::uint16_t> keys;
        std::vector<std::uint32_t> usages;
    };
    // One named pad button is enough for a game pad and one joystick or extra button for a
    // joystick. A device with both kinds gets both usages, the game pad first. Mouse buttons lie
    // above BTN_MISC too, yet give neither.
    const Row rows[] = {
        {"face buttons", {BTN_SOUTH}, {HidUsage::GAME_PAD}},
        {"trigger button", {BTN_TRIGGER, BTN_THUMB}, {HidUsage::JOYSTICK}},
        {"extra buttons", {BTN_TRIGGER_HAPPY3}, {HidUsage::JOYSTICK}},
        {"both", {BTN_TRIGGER, BTN_MODE}, {HidUsage::GAME_PAD, HidUsage::JOYSTICK}},
        {"keyboard", {KEY_A, KEY_B}, {}},
        {"mouse", {BTN_LEFT, BTN_RIGHT}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EvdevCapabilities capabilities;
        capabilities.keys = row.keys;
        PipeDevice pipe(capabilities);
        std::vector<std::uint32_t> usages;
        for (const HidUsagePair& pair : pipe.device->getDeviceUsagePairs())
        {
            EXPECT_EQ(pair.usagePage, HidUsage::PAGE_GENERIC_DESKTOP);
            usages.push_back(pair.usage);
        }
        EXPECT_EQ(usages, row.usages);
    }

    // Triggers on the second hat, as the kernel's gamepad layout has them.
    EvdevCapabilities capabilities;
    capabilities.keys = {BTN_SOUTH};
    // ABS_HAT2Y acts as the left trigger, reported as the brake, and ABS_HAT2X as the right one.
    // Half way, 5 of 10, is 5 * 255 / 10 = 127.5, which is cut to 127.
    capabilities.axes = {absAxis(ABS_HAT2X, 0, 10), absAxis(ABS_HAT2Y, 0, 10)};
    PipeDevice pipe(capabilities);
    Listener listener(*pipe.device);
    pipe.write({record(EV_ABS, ABS_HAT2Y, 10), record(EV_ABS, ABS_HAT2X, 5), report()});
    ASSERT_TRUE(pipe.device->readEvents());
    EXPECT_EQ(listener.take(), (std::vector<std::pair<std::uint32_t, std::int64_t>>{
                                   {cookieOf(*pipe.device, HidUsage::PAGE_SIMULATION, HidUsage::BRAKE), 255},
                                   {cookieOf(*pipe.device, HidUsage::PAGE_SIMULATION, HidUsage::ACCELERATOR), 127}}));
}

TEST(EvdevHidDeviceTest, RecordsFromAPipeBecomeValuesAtEachReport)
{
    PipeDevice pipe(gamepadCapabilities());
    EvdevHidDevice& device = *pipe.device;
    Listener listener(device);
    typedef std::vector<std::pair<std::uint32_t, std::int64_t>> Values;
    // Buttons are numbered in code order from 1; KEY_A is no button.
    const std::uint32_t south = 1;
    const std::uint32_t east = 2;
    const std::uint32_t x = cookieOf(device, HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::X);
    const std::uint32_t left = cookieOf(device, HidUsage::PAGE_SIMULATION, HidUsage::BRAKE);
    const std::uint32_t hat = cookieOf(device, HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::HAT_SWITCH);

    // Nothing is said until the report ends.
    pipe.write({record(EV_KEY, BTN_SOUTH, 1), record(EV_ABS, ABS_X, -32768)});
    ASSERT_TRUE(device.readEvents());
    EXPECT_EQ(listener.take(), Values{});
    // The scan code record gives no value of its own. The report record behind it releases the two
    // values written before, in the order they were written.
    pipe.write({record(EV_MSC, MSC_SCAN, 9), report()});
    ASSERT_TRUE(device.readEvents());
    EXPECT_EQ(listener.take(), (Values{{south, 1}, {x, -32768}}));

    struct Row
    {
        const char* what;
        std::vector<input_event> events;
        Values values;
    };
    // The rows share one device and run in order, so a row starts from the state the row before
    // left. The hat counts clockwise from up at 0. From up-right, X going to -1 passes through
    // up-left, 7, before Y going to 1 gives down-left, 5. For the triggers, 511 of 1023 is 511 *
    // 255 / 1023 = 127.4, cut to 127, and 5000 and -3 are held to the ends of the range.
    const Row rows[] = {
        {"a key repeat is still down", {record(EV_KEY, BTN_SOUTH, 2), report()}, {{south, 1}}},
        {"a release", {record(EV_KEY, BTN_SOUTH, 0), report()}, {{south, 0}}},
        {"triggers scale to 0..255", {record(EV_ABS, ABS_Z, 1023), record(EV_ABS, ABS_Z, 511), record(EV_ABS, ABS_Z, 0), report()},
         {{left, 255}, {left, 127}, {left, 0}}},
        {"triggers stay inside", {record(EV_ABS, ABS_Z, 5000), record(EV_ABS, ABS_Z, -3), report()}, {{left, 255}, {left, 0}}},
        {"hat up-right", {record(EV_ABS, ABS_HAT0X, 1), record(EV_ABS, ABS_HAT0Y, -1), report()}, {{hat, 2}, {hat, 1}}},
        {"hat down-left", {record(EV_ABS, ABS_HAT0X, -1), record(EV_ABS, ABS_HAT0Y, 1), report()}, {{hat, 7}, {hat, 5}}},
        {"hat left", {record(EV_ABS, ABS_HAT0Y, 0), report()}, {{hat, 6}}},
        {"hat centred", {record(EV_ABS, ABS_HAT0X, 0), report()}, {{hat, 8}}},
        {"codes the pad does not have", {record(EV_KEY, BTN_BACK, 1), record(EV_ABS, ABS_WHEEL, 3), report()}, {}},
        // After lost events the report is dropped; the state is read again instead (a pipe has none).
        {"dropped events", {record(EV_KEY, BTN_EAST, 1), record(EV_SYN, SYN_DROPPED, 0), record(EV_KEY, BTN_EAST, 0), report()}, {}},
        {"after the drop", {record(EV_KEY, BTN_EAST, 1), report()}, {{east, 1}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        pipe.write(row.events);
        ASSERT_TRUE(device.readEvents());
        EXPECT_EQ(listener.take(), row.values);
    }

    // A record split across reads is taken when whole.
    const std::vector<input_event> split = {record(EV_ABS, ABS_X, 1234), report()};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(split.data());
    // Ten bytes are less than one input_event, so the device has to keep them and join them to the
    // rest at the next read. An incomplete record is no failure: readEvents still returns true.
    pipe.writeBytes(bytes, 10);
    ASSERT_TRUE(device.readEvents());
    pipe.writeBytes(bytes + 10, split.size() * sizeof(input_event) - 10);
    ASSERT_TRUE(device.readEvents());
    EXPECT_EQ(listener.take(), (Values{{x, 1234}}));

    // The end of the stream is the device going away.
    pipe.closeWriter();
    // Asked twice because the end of the stream lasts: a later read must fail as well.
    EXPECT_FALSE(device.readEvents());
    EXPECT_FALSE(device.readEvents());
}

// The whole road: events of a pipe device through the platform's detection to the engine's pad.
using EvdevGamepadTest = gameplay::test::GamepadFixture;

TEST_F(EvdevGamepadTest, ButtonsSticksTriggersAndHatReachTheEnginePad)
{
    EvdevCapabilities capabilities = gamepadCapabilities();
    capabilities.vendor = 0x1234;
    PipeDevice pipe(capabilities, 21);
    manager->connect(pipe.device);
    // The pipe is still empty here; having nothing to read is no failure.
    ASSERT_TRUE(pipe.device->readEvents());
    tick();
    ASSERT_EQ(Gamepad::getGamepadCount(), 1u);
    Gamepad* pad = Gamepad::getGamepad(0);
    EXPECT_EQ(pad->getButtonCount(), 20u);
    EXPECT_EQ(pad->getJoystickCount(), 2u);
    EXPECT_EQ(pad->getTriggerCount(), 2u);
    EXPECT_STREQ(pad->getProductString(), "Test Pad");
    EXPECT_STREQ(pad->getVendorString(), "");

    // Left is pressed as a button and down comes from the hat alone, with no BTN_DPAD_DOWN, so
    // both sources have to end up in the same set of buttons without one clearing the other.
    pipe.write({record(EV_KEY, BTN_SOUTH, 1), record(EV_KEY, BTN_WEST, 1), record(EV_KEY, BTN_DPAD_LEFT, 1),
                record(EV_KEY, BTN_C, 1), record(EV_ABS, ABS_X, 32767), record(EV_ABS, ABS_Y, -32768),
                record(EV_ABS, ABS_RX, 50), record(EV_ABS, ABS_Z, 1023), record(EV_ABS, ABS_RZ, 51),
                record(EV_ABS, ABS_HAT0Y, 1), report()});
    ASSERT_TRUE(pipe.device->readEvents());
    tick();
    for (Gamepad::ButtonMapping button :
         {Gamepad::BUTTON_A, Gamepad::BUTTON_X, Gamepad::BUTTON_LEFT, Gamepad::BUTTON_DOWN, Gamepad::BUTTON_C})
        EXPECT_TRUE(pad->isButtonDown(button)) << button;
    for (Gamepad::ButtonMapping button : {Gamepad::BUTTON_B, Gamepad::BUTTON_Z, Gamepad::BUTTON_Y, Gamepad::BUTTON_UP})
        EXPECT_FALSE(pad->isButtonDown(button)) << button;
    Vector2 left;
    Vector2 right;
    pad->getJoystickValues(0, &left);
    pad->getJoystickValues(1, &right);
    EXPECT_FLOAT_EQ(left.x, 1.0f);
    // Pushed away from the player: up.
    EXPECT_FLOAT_EQ(left.y, 1.0f);
    // 50 in a range of -100 to 100 is half of the way from the centre to the end.
    EXPECT_FLOAT_EQ(right.x, 0.5f);
    EXPECT_FLOAT_EQ(pad->getTriggerValue(0), 1.0f);
    // ABS_RZ stands at 51 of 255, which is 0.2; ABS_Z at its maximum gave the 1.0 of the first
    // trigger.
    EXPECT_FLOAT_EQ(pad->getTriggerValue(1), 0.2f);

    // Unplugged: the read fails and the pad goes on the next frame.
    padEvents();
    pipe.closeWriter();
    EXPECT_FALSE(pipe.device->readEvents());
    // The failed read does not remove the pad by itself; the test tells the manager, and the next
    // tick drops the pad. The 21 in the event is the location the pipe device was made with.
    manager->disconnect(pipe.device);
    tick();
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 1 21"});
}

// Which engine buttons a press of each family of event codes sets on the engine's pad. A device
// with some named buttons reports only those; one with none of them has no layout of its own,
// so its model decides: for most devices button i (in code order) is engine button i.
TEST_F(EvdevGamepadTest, EachFamilyOfButtonsReachesThePadsButtonMask)
{
    // Bit n stands for the engine button whose value is n, the same numbering the loop over
    // isButtonDown uses further down.
    auto mask = [](std::initializer_list<Gamepad::ButtonMapping> buttons) {
        unsigned int bits = 0;
        for (Gamepad::ButtonMapping button : buttons)
            bits |= 1u << button;
        return bits;
    };
    // Listed in code order, so a button's place here is its bit when the device has no layout:
    // BTN_TRIGGER is bit 0, BTN_THUMB2 bit 2 and BTN_BASE6 bit 11.
    const std::vector<std::uint16_t> flightStick = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP,
                                                    BTN_TOP2,    BTN_PINKIE, BTN_BASE,  BTN_BASE2,
                                                    BTN_BASE3,   BTN_BASE4,  BTN_BASE5, BTN_BASE6};
    struct Row
    {
        const char* what;
        std::uint16_t vendor;
        std::uint16_t product;
        std::vector<std::uint16_t> keys;
        std::vector<std::uint16_t> pressed;
        unsigned int buttons;
    };
    // The last row has the same keys as the flight stick but another vendor and product, and so
    // another result: places 0 and 5 no longer give bits 0 and 5 but the buttons of that model.
    const Row rows[] = {
        {"a pad's face buttons", 0x1234, 0x0001, {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST}, {BTN_SOUTH, BTN_NORTH},
         mask({Gamepad::BUTTON_A, Gamepad::BUTTON_Y})},
        {"a pad's C and Z", 0x1234, 0x0001, {BTN_SOUTH, BTN_EAST, BTN_C, BTN_NORTH, BTN_WEST, BTN_Z}, {BTN_C, BTN_Z},
         mask({Gamepad::BUTTON_C, Gamepad::BUTTON_Z})},
        {"a flight stick's trigger and thumb buttons", 0x1234, 0x0002, flightStick,
         {BTN_TRIGGER, BTN_THUMB2, BTN_BASE6}, (1u << 0) | (1u << 2) | (1u << 11)},
        {"numbered extra buttons alone", 0x1234, 0x0003,
         {BTN_TRIGGER_HAPPY1, BTN_TRIGGER_HAPPY2, BTN_TRIGGER_HAPPY3, BTN_TRIGGER_HAPPY4}, {BTN_TRIGGER_HAPPY2},
         1u << 1},
        {"extra buttons beside named ones report nothing", 0x1234, 0x0004, {BTN_SOUTH, BTN_TRIGGER_HAPPY1},
         {BTN_SOUTH, BTN_TRIGGER_HAPPY1}, mask({Gamepad::BUTTON_A})},
        // Without its own driver the kernel numbers a PlayStation 3 controller's buttons as a joystick's.
        {"a known model without named buttons", 0x054C, 0x0268, flightStick, {BTN_TRIGGER, BTN_PINKIE},
         mask({Gamepad::BUTTON_MENU1, Gamepad::BUTTON_RIGHT})},
    };
    std::uint32_t location = 30;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EvdevCapabilities capabilities;
        capabilities.name = row.what;
        capabilities.vendor = row.vendor;
        capabilities.product = row.product;
        capabilities.keys = row.keys;
        // Each row's device gets a location of its own, from 31 up, so no row's pad can be taken
        // for the one before it.
        PipeDevice pipe(capabilities, ++location);
        manager->connect(pipe.device);
        ASSERT_TRUE(pipe.device->readEvents());
        tick();
        ASSERT_EQ(Gamepad::getGamepadCount(), 1u);
        Gamepad* pad = Gamepad::getGamepad(0);
        // Buttons without an engine button are counted too: the row with BTN_SOUTH and
        // BTN_TRIGGER_HAPPY1 has two, though only one can show up in the mask.
        EXPECT_EQ(pad->getButtonCount(), row.keys.size());

        std::vector<input_event> events;
        for (std::uint16_t code : row.pressed)
            events.push_back(record(EV_KEY, code, 1));
        events.push_back(report());
        pipe.write(events);
        ASSERT_TRUE(pipe.device->readEvents());
        tick();
        // Builds the mask from all 32 bits rather than asking for the expected buttons, so a
        // button that is down without being pressed fails the row as well.
        unsigned int down = 0;
        for (unsigned int button = 0; button < 32; ++button)
            down |= pad->isButtonDown(static_cast<Gamepad::ButtonMapping>(button)) ? 1u << button : 0u;
        EXPECT_EQ(down, row.buttons);

        // The pad has to be gone before the next row, which expects a count of exactly one.
        manager->disconnect(pipe.device);
        tick();
    }
}

// A folder that cannot be watched makes open return false each time, while the warning comes only
// once, even after a second open and a perform. The message names the folder without its closing
// slash.
TEST(EvdevHidManagerTest, WithoutItsFolderDetectionIsUnavailableAndSaidOnce)
{
    LogCapture log;
    EvdevHidManager manager("/nonexistent/gameplay-input/");
    EXPECT_FALSE(manager.open());
    EXPECT_FALSE(manager.open());
    manager.perform();
    EXPECT_EQ(log.warnings(), Strings{"open -- Gamepad detection is unavailable: cannot watch "
                                      "/nonexistent/gameplay-input (No such file or directory)."});
}

TEST(EvdevHidManagerTest, FilesThatAreNoEventDevicesAreLeftAlone)
{
    LogCapture log;
    gameplay::test::TempDir dir;
    // The first file has an event device's name but is a plain file; the second does not have such
    // a name at all. Neither may be reported or logged.
    dir.write("event0", "not a device");
    dir.write("mouse0", "");
    EvdevHidManager manager(dir.path());
    manager.setDeviceMatchingMultiple({{HidUsage::PAGE_GENERIC_DESKTOP, 0}});
    int reported = 0;
    manager.registerDeviceMatchingCallback([&](const std::shared_ptr<HidDevice>&) { ++reported; });
    FakeApplication app;
    manager.scheduleWithRunLoop(app);
    ASSERT_TRUE(manager.open());
    // One that appears later is looked at too.
    dir.write("event1", "");
    // Runs the source the manager scheduled with the application, which is how it gets to see
    // event1.
    app.performRunLoopSources();
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(log.messages().empty());
    manager.unscheduleFromRunLoop(app);
    EXPECT_TRUE(app.runLoopSources().empty());
}

TEST(EvdevHidManagerTest, UnreadableEventDevicesMakeDetectionUnavailable)
{
    // File permissions do not stop root from reading, so the case cannot be set up for that user.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may read any file";
    LogCapture log;
    gameplay::test::TempDir dir;
    dir.write("event0", "");
    ASSERT_EQ(chmod((dir.path() + "/event0").c_str(), 0), 0);
    EvdevHidManager manager(dir.path());
    // The folder itself can be watched, so open succeeds although the device in it cannot be read.
    // Closing and opening again makes the manager meet the same file a second time.
    EXPECT_TRUE(manager.open());
    manager.close();
    EXPECT_TRUE(manager.open());
    // The message gives the folder without closing slashes. The size check keeps a path of a
    // single slash from becoming empty.
    std::string folder = dir.path();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Said once, though the manager opened twice.
    EXPECT_EQ(log.warnings(), Strings{"scan -- Gamepad detection is unavailable: no permission to read the event "
                                      "devices in " + folder + "."});
}

// A real event device, where the machine lets us make one.
TEST(EvdevHidManagerTest, AUinputGamePadIsFoundAndRead)
{
    const int uinput = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (uinput < 0)
        GTEST_SKIP() << "no /dev/uinput here: " << std::strerror(errno);
    // Removes the device and closes the descriptor on each way out, including the returns hidden
    // in ASSERT and GTEST_SKIP. Being declared before the manager, the listener and the found
    // device, it is destroyed after them, so the kernel's device outlives its readers.
    struct Closer
    {
        int fd;
        ~Closer()
        {
            ioctl(fd, UI_DEV_DESTROY);
            close(fd);
        }
    } closer{uinput};
    // uinput wants the event types, codes and axis ranges declared before UI_DEV_CREATE. An event
    // whose code was not declared would not be passed on.
    ASSERT_EQ(ioctl(uinput, UI_SET_EVBIT, EV_KEY), 0);
    ASSERT_EQ(ioctl(uinput, UI_SET_KEYBIT, BTN_SOUTH), 0);
    ASSERT_EQ(ioctl(uinput, UI_SET_EVBIT, EV_ABS), 0);
    ASSERT_EQ(ioctl(uinput, UI_SET_ABSBIT, ABS_X), 0);
    uinput_abs_setup abs;
    std::memset(&abs, 0, sizeof(abs));
    abs.code = ABS_X;
    // Stick axes keep the device's own range, so the 50 written below is expected back as 50.
    abs.absinfo.minimum = -100;
    abs.absinfo.maximum = 100;
    ASSERT_EQ(ioctl(uinput, UI_ABS_SETUP, &abs), 0);
    uinput_setup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1209;
    setup.id.product = 0x0d17;
    std::strcpy(setup.name, "gameplay test pad");
    ASSERT_EQ(ioctl(uinput, UI_DEV_SETUP, &setup), 0);
    ASSERT_EQ(ioctl(uinput, UI_DEV_CREATE), 0);

    std::shared_ptr<HidDevice> found;
    EvdevHidManager manager;
    manager.setDeviceMatchingMultiple({{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::GAME_PAD}});
    manager.registerDeviceMatchingCallback([&](const std::shared_ptr<HidDevice>& device) {
        // The machine may have other pads plugged in, so the device is picked by the name given
        // above.
        if (device->getProperty(HidDevice::PRODUCT_KEY).string == "gameplay test pad")
            found = device;
    });
    if (!manager.open())
        GTEST_SKIP() << "no /dev/input here";
    // The node appears when the device is made; udev may still be settling its rights.
    for (int i = 0; !found && i < 100; ++i)
        manager.perform();
    // The loop ends after 100 passes without sleeping, so a node that is late or not readable
    // makes the test skip instead of hang or fail.
    if (!found)
        GTEST_SKIP() << "the uinput device did not appear in /dev/input";
    Listener listener(*found);
    // Takes in and throws away whatever was reported at the start, so that the check below sees
    // the events written next.
    manager.perform();
    listener.take();

    const std::vector<input_event> events = {record(EV_KEY, BTN_SOUTH, 1), record(EV_ABS, ABS_X, 50), report()};
    ASSERT_EQ(write(uinput, events.data(), events.size() * sizeof(input_event)),
              static_cast<ssize_t>(events.size() * sizeof(input_event)));
    manager.perform();
    const auto values = listener.take();
    // Looks for the two pairs instead of comparing the whole list, so other values from a real
    // device do no harm. Cookie 1 is the first button, here BTN_SOUTH.
    EXPECT_NE(std::find(values.begin(), values.end(), std::make_pair(std::uint32_t(1), std::int64_t(1))), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(),
                        std::make_pair(cookieOf(*found, HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::X), std::int64_t(50))),
              values.end());
}

}
