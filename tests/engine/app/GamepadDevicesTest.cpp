/*
 * Drives gamepad detection with fake HID devices and checks what the engine's pads and the game
 * get to see. A test builds a device from properties and elements, connects it to the fake
 * manager, sends a report and calls tick() for a frame, which brings the changes to the Gamepad
 * objects. padEvents() then hands over the events since its last call, written as an event code
 * and the device's location: 0 connected, 1 disconnected, 2 button, 3 stick, 4 trigger. Reports
 * and layouts refer to elements by cookie, so they depend on the numbering that the helpers here
 * give out.
 */
#include "app/GamepadDevices.h"

#include "app/Platform.h"
#include "app/View.h"
#include "app/ViewInput.h"
#include "app/WindowConfig.h"
#include "input/Gamepad.h"

#include "EvdevHidManager.h"
#include "FakeApplication.h"
#include "FakeHidDevice.h"
#include "FakeHidManager.h"
#include "GamepadFixture.h"
#include "LockProbe.h"
#include "LogCapture.h"
#include "ManualDisplayLink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using gameplay::Gamepad;
using gameplay::Platform;
using gameplay::Vector2;
using gameplay::View;
using gameplay::platform::EvdevHidManager;
using gameplay::platform::FakeApplication;
using gameplay::platform::FakeHidDevice;
using gameplay::platform::FakeHidManager;
using gameplay::platform::HidElement;
using gameplay::platform::HidGamepadLayout;
using gameplay::platform::HidManager;
using gameplay::platform::HidProperty;
using gameplay::platform::HidUsagePair;
using gameplay::platform::HidValue;
using gameplay::test::LogCapture;
namespace HidUsage = gameplay::platform::HidUsage;
using Strings = std::vector<std::string>;

namespace
{

// These pairs select the button layouts, dead zones and triggers of their models. A device with
// ids unknown to the engine gets plain rules: button index n sets bit n, and there is no dead zone
// worth noticing.
const std::int32_t PS3_VENDOR = 0x054C;
const std::int32_t PS3_PRODUCT = 0x0268;
const std::int32_t XBOX_VENDOR = 0x045E;
const std::int32_t XBOX_PRODUCT = 0x028E;

// Cookies: buttons are numbered from 1; the rest sit above them.
const std::uint32_t STICK_COOKIE = 100;
const std::uint32_t HAT_COOKIE = 200;
// The gaps keep the groups apart: the tests use up to 40 buttons, six stick axes and two triggers.
// Two elements with the same cookie could not be told apart in a report.
const std::uint32_t TRIGGER_COOKIE = 300;

// Serves for the hat switch as well as for sticks and triggers on the generic desktop page. The
// logical range matters, since values are calibrated against it.
HidElement axis(std::uint32_t cookie, std::uint32_t usage, std::int32_t minimum, std::int32_t maximum)
{
    return FakeHidDevice::makeElement(cookie, HidElement::INPUT_MISC, HidUsage::PAGE_GENERIC_DESKTOP, usage, minimum, maximum);
}

// A pad at location with buttons cookies 1 .. buttons.
std::shared_ptr<FakeHidDevice> makePad(std::int64_t location, std::int32_t vendor, std::int32_t product,
                                       unsigned int buttons, std::int32_t version = 0)
{
    std::shared_ptr<FakeHidDevice> pad = std::make_shared<FakeHidDevice>();
    // The location becomes the handle shown in the events, so pads within one test need different
    // ones. A device whose location is missing or not a number gets no pad.
    pad->setProperty(FakeHidDevice::LOCATION_ID_KEY, HidProperty::ofNumber(location));
    pad->setProperty(FakeHidDevice::VENDOR_ID_KEY, HidProperty::ofNumber(vendor));
    pad->setProperty(FakeHidDevice::PRODUCT_ID_KEY, HidProperty::ofNumber(product));
    pad->setProperty(FakeHidDevice::VERSION_NUMBER_KEY, HidProperty::ofNumber(version));
    // Cookie and usage are both i, counted from 1, so the button with index n has cookie n + 1.
    for (unsigned int i = 1; i <= buttons; ++i)
        pad->addElement(FakeHidDevice::makeElement(i, HidElement::INPUT_BUTTON, HidUsage::PAGE_BUTTON, i, 0, 1));
    return pad;
}

// Two sticks on X, Y, Rx, Ry over minimum .. maximum.
void addSticks(FakeHidDevice& pad, std::int32_t minimum, std::int32_t maximum)
{
    // The order fixes the cookies: STICK_COOKIE is the left x, + 1 the left y, + 2 the right x and
    // + 3 the right y.
    const std::uint32_t usages[] = {HidUsage::X, HidUsage::Y, HidUsage::RX, HidUsage::RY};
    for (std::uint32_t i = 0; i < 4; ++i)
        pad.addElement(axis(STICK_COOKIE + i, usages[i], minimum, maximum));
}

// Takes button indexes from 0, as the layouts count them, and turns them into cookies. Index 14
// becomes {15, 1, 4}: cookie 15, value 1, four bytes long.
std::vector<HidValue> presses(const std::vector<std::uint32_t>& buttonIndexes)
{
    std::vector<HidValue> values;
    for (std::uint32_t index : buttonIndexes)
        values.push_back({index + 1, 1, 4});
    return values;
}

// Asks for all 32 bits rather than the expected ones, so a comparison also catches a button that
// is down but should not be.
unsigned int buttonMask(const Gamepad& pad)
{
    unsigned int mask = 0;
    for (unsigned int bit = 0; bit < 32; ++bit)
    {
        if (pad.isButtonDown(static_cast<Gamepad::ButtonMapping>(bit)))
            mask |= 1u << bit;
    }
    return mask;
}

// The mapping values are bit numbers, not masks, hence the shift. An empty list gives 0.
unsigned int bits(std::initializer_list<Gamepad::ButtonMapping> buttons)
{
    unsigned int mask = 0;
    for (Gamepad::ButtonMapping button : buttons)
        mask |= 1u << button;
    return mask;
}

class GamepadDevicesTest : public gameplay::test::GamepadFixture
{
protected:
    // Connects pad, announces it and returns its engine pad.
    Gamepad* connect(const std::shared_ptr<FakeHidDevice>& pad)
    {
        // The order matters: the tick creates the engine's pad, and padEvents() then drops the
        // connection event so that a test starts with an empty list. The new pad is taken from the
        // end of the list, so connect one device at a time.
        manager->connect(pad);
        tick();
        padEvents();
        return Gamepad::getGamepad(Gamepad::getGamepadCount() - 1);
    }
};

TEST_F(GamepadDevicesTest, TheManagerLooksForJoysticksAndGamePadsOnTheRunLoop)
{
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isOpen());
    EXPECT_TRUE(manager->isScheduled());

    std::shared_ptr<FakeHidDevice> joystick = makePad(1, 1, 1, 2);
    joystick->setDeviceUsagePairs({{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::JOYSTICK}});
    std::shared_ptr<FakeHidDevice> keyboard = makePad(2, 1, 1, 2);
    // Has buttons and a location like the joystick, so its usage alone keeps it out.
    keyboard->setDeviceUsagePairs({{HidUsage::PAGE_GENERIC_DESKTOP, 0x06}});
    std::shared_ptr<FakeHidDevice> unplaced = makePad(3, 1, 1, 2);
    unplaced->setProperty(FakeHidDevice::LOCATION_ID_KEY, HidProperty());
    std::shared_ptr<FakeHidDevice> misplaced = makePad(4, 1, 1, 2);
    // A location of the wrong type counts as none: the string is not converted to the number 4.
    misplaced->setProperty(FakeHidDevice::LOCATION_ID_KEY, HidProperty::ofString("4"));
    for (const auto& device : {joystick, keyboard, unplaced, misplaced})
        manager->connect(device);
    tick();
    // Only the joystick has a location and matches.
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 0 1"});
    EXPECT_TRUE(joystick->isOpen());
    EXPECT_FALSE(keyboard->isOpen());
    EXPECT_FALSE(unplaced->isOpen());
    // A device that never became a pad must not be announced as removed either.
    manager->disconnect(unplaced);
    tick();
    EXPECT_EQ(padEvents(), Strings{});

    // Destroying the platform has to close the devices it opened and take the manager away from
    // the application.
    platform.reset();
    EXPECT_FALSE(joystick->isOpen());
    EXPECT_EQ(app.hidManager(), nullptr);
}

TEST_F(GamepadDevicesTest, ConnectionAndRemovalAreAnnouncedOnceOnTheNextFrame)
{
    // 0x1410 is 5136, the handle that the events below carry.
    std::shared_ptr<FakeHidDevice> pad = makePad(0x1410, 0x1234, 0x5678, 3);
    pad->setProperty(FakeHidDevice::MANUFACTURER_KEY, HidProperty::ofString("Acme"));
    // Each accented letter is two bytes in UTF-8 but becomes one '?', so the conversion goes by
    // character and not by byte.
    pad->setProperty(FakeHidDevice::PRODUCT_KEY, HidProperty::ofString("Pad \xC3\xA9t\xC3\xA9"));
    addSticks(*pad, -128, 128);
    // A fifth axis without a partner. Sticks are counted in complete pairs, 5 / 2 = 2, so it adds
    // none.
    pad->addElement(axis(STICK_COOKIE + 4, HidUsage::Z, -128, 128));
    manager->connect(pad);
    // Connecting does not create the engine's pad yet; that waits for the next frame.
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);

    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 0 5136"});
    ASSERT_EQ(Gamepad::getGamepadCount(), 1u);
    const Gamepad* engine = Gamepad::getGamepad(0);
    EXPECT_EQ(engine->getButtonCount(), 3u);
    // Five axes make two sticks.
    EXPECT_EQ(engine->getJoystickCount(), 2u);
    EXPECT_EQ(engine->getTriggerCount(), 0u);
    EXPECT_EQ(engine->getVendorId(), 0x1234u);
    EXPECT_EQ(engine->getProductId(), 0x5678u);
    EXPECT_STREQ(engine->getVendorString(), "Acme");
    EXPECT_STREQ(engine->getProductString(), "Pad ?t?");
    tick();
    tick();
    EXPECT_EQ(padEvents(), Strings{});

    manager->disconnect(pad);
    // The two sides part here: the device is closed at once, while the engine's pad stays until
    // the frame that announces its removal.
    EXPECT_EQ(Gamepad::getGamepadCount(), 1u);
    EXPECT_FALSE(pad->isOpen());
    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 1 5136"});
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    tick();
    EXPECT_EQ(padEvents(), Strings{});

    // Plugged in again: a new pad.
    manager->connect(pad);
    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 0 5136"});
}

TEST_F(GamepadDevicesTest, AWholeFrameOfTheViewLooksForGamepadsBeforeTheGame)
{
    gameplay::ViewInput input(nullptr, nullptr);
    gameplay::WindowConfig config;
    config.width = 320;
    config.height = 200;
    std::unique_ptr<View> view(View::create(app, config, input, game.get()));
    ASSERT_TRUE(view);
    view->prepareOpenGL();
    manager->connect(makePad(9, 1, 1, 1));
    // Drops what was recorded so far, so that calls[0] below is the first call of the frame.
    game->take();
    ASSERT_TRUE(app.displayLink()->tick());
    const Strings calls = game->take();
    ASSERT_GE(calls.size(), 2u);
    // The pad has to come before the update, so that the game can already use it in the same
    // frame.
    EXPECT_EQ(calls[0], "gamepadEvent 0 9");
    // Compares the first seven characters and leaves out the elapsed time, which is not the point
    // here.
    EXPECT_EQ(calls[1].compare(0, 7, "update "), 0);
}

TEST_F(GamepadDevicesTest, ButtonLayoutsOfEachModel)
{
    struct Row
    {
        const char* name;
        std::int32_t vendor;
        std::int32_t product;
        std::int32_t version;
        unsigned int buttons;
        // Indexes from 0; presses() turns them into cookies.
        std::vector<std::uint32_t> pressed;
        // The whole expected state, where 0 means that none of the presses reaches the game.
        unsigned int mask;
    };
    // A layout turns an index into a mapping: on the PlayStation 3, index 14 gives BUTTON_A and
    // index 0 BUTTON_MENU1. Without a layout the index is the bit, so index 3 gives 1u << 3. The
    // 25B6 rows share their ids and differ by version: 0x0102 has a layout, while 0x0100 and
    // 0x00FF fall back to the plain rule.
    const Row rows[] = {
        {"PlayStation 3", PS3_VENDOR, PS3_PRODUCT, 0, 19, {14, 0}, bits({Gamepad::BUTTON_A, Gamepad::BUTTON_MENU1})},
        {"PlayStation 3 d-pad", PS3_VENDOR, PS3_PRODUCT, 0, 19, {4, 5, 16}, bits({Gamepad::BUTTON_UP, Gamepad::BUTTON_RIGHT, Gamepad::BUTTON_MENU3})},
        {"PlayStation 3 unreported", PS3_VENDOR, PS3_PRODUCT, 0, 19, {8, 9}, 0},
        // The layout has 17 entries: buttons past it report nothing.
        {"PlayStation 3 past the layout", PS3_VENDOR, PS3_PRODUCT, 0, 19, {17, 18}, 0},
        {"Xbox 360", XBOX_VENDOR, XBOX_PRODUCT, 0, 22, {16, 19, 5}, bits({Gamepad::BUTTON_A, Gamepad::BUTTON_Y, Gamepad::BUTTON_UP})},
        {"Xbox 360 menus", XBOX_VENDOR, XBOX_PRODUCT, 0, 22, {9, 10, 15}, bits({Gamepad::BUTTON_MENU2, Gamepad::BUTTON_MENU1, Gamepad::BUTTON_MENU3})},
        {"Xbox 360 unreported and past", XBOX_VENDOR, XBOX_PRODUCT, 0, 22, {0, 4, 20, 21}, 0},
        {"SteelSeries", 0x1038, 0x1412, 0, 13, {0, 12, 2}, bits({Gamepad::BUTTON_A, Gamepad::BUTTON_MENU1})},
        {"SteelSeries other", 0x1038, 0x1420, 0, 13, {3}, 1u << 3},
        {"25B6 new", 0x25B6, 0x0001, 0x0102, 12, {3, 11}, bits({Gamepad::BUTTON_A, Gamepad::BUTTON_UP})},
        {"25B6 even version", 0x25B6, 0x0001, 0x0100, 12, {3}, 1u << 3},
        {"25B6 old", 0x25B6, 0x0001, 0x00FF, 12, {3}, 1u << 3},
        {"other", 0x1234, 0x0001, 0, 40, {0, 31}, 1u | (1u << 31)},
        // The mask has 32 bits: buttons beyond report nothing.
        {"other beyond 32", 0x1234, 0x0001, 0, 40, {32, 39}, 0},
    };
    std::int64_t location = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::shared_ptr<FakeHidDevice> pad = makePad(location++, row.vendor, row.product, row.buttons, row.version);
        Gamepad* engine = connect(pad);
        pad->sendReport(presses(row.pressed));
        tick();
        EXPECT_EQ(buttonMask(*engine), row.mask);
        // The removal needs its tick before the next row, or the old pad would still be in the
        // list.
        manager->disconnect(pad);
        tick();
    }
}

TEST_F(GamepadDevicesTest, ButtonChangesAreEventsOnlyWhenTheMaskChanges)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(5, 0x1234, 1, 4);
    Gamepad* engine = connect(pad);
    // Cookie 2 is index 1, which is BUTTON_B on a model without a layout.
    pad->sendReport({{2, 1, 4}});
    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 2 5"});
    // The button is still held, but the mask is the same as before, so the frame stays silent.
    tick();
    EXPECT_EQ(padEvents(), Strings{});
    EXPECT_TRUE(engine->isButtonDown(Gamepad::BUTTON_B));
    pad->sendReport({{2, 0, 4}});
    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 2 5"});
    EXPECT_EQ(buttonMask(*engine), 0u);
}

TEST_F(GamepadDevicesTest, AGamepadLayoutOfTheDeviceReplacesTheModel)
{
    // Shaped like an Xbox 360, but the device names its own buttons and triggers.
    std::shared_ptr<FakeHidDevice> pad = makePad(6, XBOX_VENDOR, XBOX_PRODUCT, 4);
    addSticks(*pad, -1000, 1000);
    pad->addElement(FakeHidDevice::makeElement(TRIGGER_COOKIE, HidElement::INPUT_MISC, HidUsage::PAGE_SIMULATION, HidUsage::BRAKE, 0, 255));
    pad->addElement(FakeHidDevice::makeElement(TRIGGER_COOKIE + 1, HidElement::INPUT_MISC, HidUsage::PAGE_SIMULATION, HidUsage::ACCELERATOR, 0, 255));
    // Z and Rz stay sticks here.
    pad->addElement(axis(STICK_COOKIE + 4, HidUsage::Z, -1000, 1000));
    // Under the model's own rules Z and Rz would be triggers and leave two sticks. Six axes making
    // three sticks show that the device's layout has taken over.
    pad->addElement(axis(STICK_COOKIE + 5, HidUsage::RZ, -1000, 1000));
    HidGamepadLayout layout;
    // Entry i belongs to the button with index i: cookie 1 gives BUTTON_B, cookie 2 reports
    // nothing because of the -1, and cookie 3 gives BUTTON_L2.
    layout.buttons = {Gamepad::BUTTON_B, -1, Gamepad::BUTTON_L2};
    // The order here is the order of the triggers, so the accelerator is trigger 0 and the brake
    // trigger 1. Cookie 999 matches no element and is left out, which is why the count below is 2.
    layout.triggers = {TRIGGER_COOKIE + 1, TRIGGER_COOKIE, 999};
    pad->setGamepadLayout(layout);
    Gamepad* engine = connect(pad);
    EXPECT_EQ(engine->getButtonCount(), 4u);
    EXPECT_EQ(engine->getJoystickCount(), 3u);
    EXPECT_EQ(engine->getTriggerCount(), 2u);

    // The brake's 51 of 255 is 0.2 and shows up as trigger 1; the accelerator's 255 is 1.0 and
    // shows up as trigger 0.
    pad->sendReport({{1, 1, 4}, {2, 1, 4}, {3, 1, 4}, {4, 1, 4}, {TRIGGER_COOKIE, 51, 4}, {TRIGGER_COOKIE + 1, 255, 4}});
    tick();
    // The fourth button is past the layout's end.
    EXPECT_EQ(buttonMask(*engine), bits({Gamepad::BUTTON_B, Gamepad::BUTTON_L2}));
    EXPECT_FLOAT_EQ(engine->getTriggerValue(0), 1.0f);
    EXPECT_FLOAT_EQ(engine->getTriggerValue(1), 0.2f);
}

TEST_F(GamepadDevicesTest, SticksHaveTheDeadZoneOfTheirModelAndPointUp)
{
    struct Row
    {
        const char* name;
        std::int32_t vendor;
        std::int32_t product;
        std::int32_t raw;
        // The expected x; y is its negative. The dead zone cuts small values to 0 and leaves the
        // others unscaled: on the Xbox 360 a raw -200 gives 0, while 210 gives 0.21 and not a
        // value counted from the edge of the zone.
        float expected;
    };
    // Over -1000 .. 1000 a raw value r calibrates to r / 1000.
    const Row rows[] = {
        {"PlayStation 3 at rest", PS3_VENDOR, PS3_PRODUCT, 50, 0.0f},
        {"PlayStation 3 moved", PS3_VENDOR, PS3_PRODUCT, 80, 0.08f},
        {"PlayStation 3 moved back", PS3_VENDOR, PS3_PRODUCT, -80, -0.08f},
        {"Xbox 360 at rest", XBOX_VENDOR, XBOX_PRODUCT, -200, 0.0f},
        {"Xbox 360 moved", XBOX_VENDOR, XBOX_PRODUCT, 210, 0.21f},
        {"SteelSeries", 0x1038, 0x1412, 6, 0.006f},
        {"SteelSeries at rest", 0x1038, 0x1412, 4, 0.0f},
        {"other", 0x1234, 1, 1, 0.001f},
    };
    std::int64_t location = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::shared_ptr<FakeHidDevice> pad = makePad(location++, row.vendor, row.product, 0);
        addSticks(*pad, -1000, 1000);
        Gamepad* engine = connect(pad);
        // The right x is not sent and stays at 0. The right y of -600 lies outside every dead zone
        // in the table and comes out as 0.6, since y is turned over.
        pad->sendReport({{STICK_COOKIE, row.raw, 4}, {STICK_COOKIE + 1, row.raw, 4}, {STICK_COOKIE + 3, -600, 4}});
        tick();
        Vector2 left;
        Vector2 right;
        engine->getJoystickValues(0, &left);
        engine->getJoystickValues(1, &right);
        EXPECT_NEAR(left.x, row.expected, 1e-6);
        // Devices count y downwards.
        EXPECT_NEAR(left.y, -row.expected, 1e-6);
        EXPECT_NEAR(right.x, 0.0f, 1e-6);
        EXPECT_NEAR(right.y, 0.6f, 1e-6);
        manager->disconnect(pad);
        tick();
    }
}

TEST_F(GamepadDevicesTest, AxesCalibrateTheirLogicalRange)
{
    struct Row
    {
        std::int32_t minimum;
        std::int32_t maximum;
        std::int32_t raw;
        float expected;
    };
    // The minimum maps to -1 and the maximum to 1, by 2 * (raw - minimum) / (maximum - minimum) -
    // 1. For 128 in 0 .. 255 that is 256 / 255 - 1, about 0.004.
    const Row rows[] = {
        {0, 255, 128, 128.0f * 2.0f / 255.0f - 1.0f},
        {0, 255, 0, -1.0f},
        {0, 255, 255, 1.0f},
        // The whole 32-bit range: the differences need more than 32 bits.
        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max(), 1.0f},
        // An empty range would divide by zero.
        {7, 7, 7, 0.0f},
        {7, 7, 100, 0.0f},
    };
    std::int64_t location = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.minimum) + ".." + std::to_string(row.maximum) + " at " +
                     std::to_string(row.raw));
        std::shared_ptr<FakeHidDevice> pad = makePad(location++, 0x1234, 1, 0);
        pad->addElement(axis(STICK_COOKIE, HidUsage::X, row.minimum, row.maximum));
        // One axis alone makes no stick, so X needs a partner. Over 0 .. 2 the value 1 is the
        // exact middle and gives 0.
        pad->addElement(axis(STICK_COOKIE + 1, HidUsage::Y, 0, 2));
        Gamepad* engine = connect(pad);
        pad->sendReport({{STICK_COOKIE, row.raw, 4}, {STICK_COOKIE + 1, 1, 4}});
        tick();
        // Calibration cannot give 99, so a stick that is left unwritten fails the checks below.
        Vector2 stick(99.0f, 99.0f);
        engine->getJoystickValues(0, &stick);
        EXPECT_NEAR(stick.x, row.expected, 1e-6);
        EXPECT_EQ(stick.y, 0.0f);
        manager->disconnect(pad);
        tick();
    }
}

TEST_F(GamepadDevicesTest, TheHatSwitchSetsTheDirections)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(8, 0x1234, 1, 0);
    pad->addElement(axis(HAT_COOKIE, HidUsage::HAT_SWITCH, 0, 7));
    Gamepad* engine = connect(pad);
    // Until the hat reports, it is released.
    EXPECT_EQ(buttonMask(*engine), 0u);

    const unsigned int up = bits({Gamepad::BUTTON_UP});
    const unsigned int down = bits({Gamepad::BUTTON_DOWN});
    const unsigned int left = bits({Gamepad::BUTTON_LEFT});
    const unsigned int right = bits({Gamepad::BUTTON_RIGHT});
    // The hat counts clockwise from up in eighths of a turn. Even values are one direction and odd
    // ones two, so 3 is right and down. Values outside 0 .. 7, here 8, 15 and -1, mean released.
    const struct
    {
        std::int64_t value;
        unsigned int mask;
    } rows[] = {{0, up},   {1, up | right},   {2, right}, {3, right | down}, {4, down},
                {5, down | left}, {6, left}, {7, left | up},     {8, 0},    {15, 0}, {-1, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.value);
        // The same pad takes all the rows in turn, so a direction left over from the row before
        // would show in the mask.
        pad->sendReport({{HAT_COOKIE, row.value, 4}});
        tick();
        EXPECT_EQ(buttonMask(*engine), row.mask);
    }
}

TEST_F(GamepadDevicesTest, TriggersOfTheXbox360AndThePlayStation3)
{
    // Xbox 360: Z and Rz are triggers and no axes.
    std::shared_ptr<FakeHidDevice> xbox = makePad(10, XBOX_VENDOR, XBOX_PRODUCT, 20);
    addSticks(*xbox, -1000, 1000);
    xbox->addElement(axis(TRIGGER_COOKIE, HidUsage::Z, 0, 255));
    xbox->addElement(axis(TRIGGER_COOKIE + 1, HidUsage::RZ, 0, 255));
    Gamepad* engine = connect(xbox);
    EXPECT_EQ(engine->getJoystickCount(), 2u);
    EXPECT_EQ(engine->getTriggerCount(), 2u);
    // Both triggers change in one report, and each change is an event of its own.
    xbox->sendReport({{TRIGGER_COOKIE, 255, 4}, {TRIGGER_COOKIE + 1, 51, 4}});
    tick();
    EXPECT_EQ(padEvents(), (Strings{"gamepadEvent 4 10", "gamepadEvent 4 10"}));
    EXPECT_FLOAT_EQ(engine->getTriggerValue(0), 1.0f);
    EXPECT_FLOAT_EQ(engine->getTriggerValue(1), 0.2f);
    // The same value again is no change and must raise no event.
    xbox->sendReport({{TRIGGER_COOKIE, 255, 4}});
    tick();
    EXPECT_EQ(padEvents(), Strings{});

    // PlayStation 3: elements 39 and 40 carry the analog values of buttons 9 and 10.
    std::shared_ptr<FakeHidDevice> ps3 = makePad(11, PS3_VENDOR, PS3_PRODUCT, 19);
    ps3->addElement(FakeHidDevice::makeElement(39, HidElement::INPUT_MISC, 0xFF00, 0x20, 0, 255));
    ps3->addElement(FakeHidDevice::makeElement(40, HidElement::INPUT_MISC, 0xFF00, 0x21, 0, 255));
    // The Xbox pad is still connected, so connect() relies on the new pad being last in the list.
    engine = connect(ps3);
    EXPECT_EQ(engine->getButtonCount(), 19u);
    EXPECT_EQ(engine->getTriggerCount(), 2u);
    // The range is 0 .. 255, so 102 gives 0.4 and 204 gives 0.8. Cookie 9 is the button with index
    // 8, which the layout leaves unreported.
    ps3->sendReport({{39, 102, 4}, {40, 204, 4}, {9, 1, 4}});
    tick();
    EXPECT_FLOAT_EQ(engine->getTriggerValue(0), 0.4f);
    EXPECT_FLOAT_EQ(engine->getTriggerValue(1), 0.8f);
    // Its digital half is not reported.
    EXPECT_EQ(buttonMask(*engine), 0u);

    // Elsewhere the same cookies are plain elements.
    std::shared_ptr<FakeHidDevice> other = makePad(12, 0x1234, 1, 19);
    other->addElement(FakeHidDevice::makeElement(39, HidElement::INPUT_MISC, 0xFF00, 0x20, 0, 255));
    // On this model Z is an ordinary axis and not a trigger, and without a partner it makes no
    // stick either.
    other->addElement(axis(TRIGGER_COOKIE, HidUsage::Z, 0, 255));
    engine = connect(other);
    EXPECT_EQ(engine->getTriggerCount(), 0u);
    EXPECT_EQ(engine->getJoystickCount(), 0u);
}

TEST_F(GamepadDevicesTest, ValuesLongerThanFourBytesAreIgnored)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(13, 0x1234, 1, 1);
    Gamepad* engine = connect(pad);
    // The last number is the length in bytes. Cookie and value are the same in both reports, so
    // the length alone decides whether the press counts.
    pad->sendReport({{1, 1, 5}});
    tick();
    EXPECT_FALSE(engine->isButtonDown(Gamepad::BUTTON_A));
    pad->sendReport({{1, 1, 4}});
    tick();
    EXPECT_TRUE(engine->isButtonDown(Gamepad::BUTTON_A));
}

TEST_F(GamepadDevicesTest, ADeviceRemovedMidFrameIsAnnouncedGoneOnTheNextFrame)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(14, 0x1234, 1, 2);
    addSticks(*pad, -1000, 1000);
    Gamepad* engine = connect(pad);

    // Pulled out while its own button event is handled, in the middle of converting its state.
    pad->sendReport({{1, 1, 4}, {STICK_COOKIE, 500, 4}});
    bool unplugged = false;
    // Runs inside tick(), between the button and the stick of the same report. The stick event
    // still follows, because the engine's pad is not removed until the next frame. The flag makes
    // sure that the device is disconnected once.
    padGame->onGamepadEvent = [&](Gamepad::GamepadEvent evt) {
        if (evt == Gamepad::BUTTON_EVENT && !unplugged)
        {
            unplugged = true;
            manager->disconnect(pad);
        }
    };
    tick();
    EXPECT_TRUE(unplugged);
    // The conversion under way finishes with the state it had.
    EXPECT_EQ(padEvents(), (Strings{"gamepadEvent 2 14", "gamepadEvent 3 14"}));
    EXPECT_FALSE(pad->isOpen());
    // The pad stays until the next frame says it is gone; its device gives nothing more.
    EXPECT_EQ(Gamepad::getGamepadCount(), 1u);
    EXPECT_TRUE(engine->isButtonDown(Gamepad::BUTTON_A));
    tick();
    EXPECT_EQ(padEvents(), Strings{"gamepadEvent 1 14"});
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    tick();
    EXPECT_EQ(padEvents(), Strings{});
}

// A handler that looks for pads again once the device is gone removes the pad
// the conversion is feeding: the conversion stops there.
TEST_F(GamepadDevicesTest, APadItsOwnHandlerRemovesIsFedNoMore)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(14, 0x1234, 1, 2);
    addSticks(*pad, -1000, 1000);
    // The returned pad is not kept, since it will be gone before the checks.
    connect(pad);

    pad->sendReport({{1, 1, 4}, {STICK_COOKIE, 500, 4}});
    // Unlike in the test above, detectGamepads() removes the engine's pad before the handler
    // returns. The conversion has to notice this and stop, or it would go on to feed a pad that no
    // longer exists.
    padGame->onGamepadEvent = [&](Gamepad::GamepadEvent evt) {
        if (evt != Gamepad::BUTTON_EVENT)
            return;
        manager->disconnect(pad);
        gameplay::Platform::detectGamepads();
    };
    tick();
    // There is no event 3: the stick value of the same report is dropped together with the pad.
    EXPECT_EQ(padEvents(), (Strings{"gamepadEvent 2 14", "gamepadEvent 1 14"}));
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
}

TEST_F(GamepadDevicesTest, DeviceCallbacksChangeStateOnlyUnderTheGameLock)
{
    std::shared_ptr<FakeHidDevice> pad = makePad(15, 0x1234, 1, 1);
    Strings calls;
    // Notes for each observed device call whether the game lock is held at that moment.
    pad->setCallObserver([&](const std::string& call) {
        calls.push_back(call + (gameplay::test::heldByAnotherThread(View::gameLock()) ? " locked" : " unlocked"));
    });
    // No tick() comes between these calls, so the lock has to be taken by the callbacks themselves
    // and cannot come from a frame.
    manager->connect(pad);
    pad->sendReport({{1, 1, 4}});
    manager->disconnect(pad);
    EXPECT_EQ(calls, (Strings{"open locked", "copyNextValue locked", "close locked"}));
}

TEST_F(GamepadDevicesTest, WithoutDetectionTheGameRunsAndIsToldOnce)
{
    // The fixture's platform goes before the log is captured, so the log holds what the new one
    // reports.
    platform.reset();
    LogCapture log;
    FakeApplication bare;
    // The factory has to be set before the platform is created. It makes a real manager on a
    // directory that does not exist, so that opening it fails.
    bare.setHidManagerFactory(
        []() { return std::unique_ptr<HidManager>(new EvdevHidManager("/nonexistent/gameplay-input")); });
    platform.reset(Platform::create(game.get(), bare));
    // Several frames, to show that the warning is not repeated with each look for gamepads.
    for (int i = 0; i < 3; ++i)
    {
        bare.performRunLoopSources();
        tick();
    }
    EXPECT_EQ(log.warnings(),
              Strings{"open -- Gamepad detection is unavailable: cannot watch /nonexistent/gameplay-input (No such "
                      "file or directory)."});
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    EXPECT_EQ(game->getState(), gameplay::Game::RUNNING);
    EXPECT_TRUE(log.errors().empty());
    // The application is local to this test while the platform belongs to the fixture. Without
    // this the platform would outlive the application it was created with.
    platform.reset();
}

}
