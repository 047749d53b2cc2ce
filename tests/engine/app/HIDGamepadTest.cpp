/*
 * Checks how a HIDGamepad reads a HID device, with a FakeHidDevice that answers from the
 * properties and elements a test has given it. Each test fills the device before it builds the
 * pad, because the constructor opens the device and the lists of buttons and axes are ready as
 * soon as it returns. Reports sent through the fake afterwards turn up as values of the pad's
 * buttons, axes and hat switch.
 */
#include "app/HIDGamepad.h"

#include "FakeHidDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using gameplay::HIDGamepad;
using gameplay::platform::FakeHidDevice;
using gameplay::platform::HidElement;
using gameplay::platform::HidProperty;
namespace HidUsage = gameplay::platform::HidUsage;

namespace
{

// Keeps the order of the elements, so one comparison checks both which elements are watched and in
// what order.
std::vector<std::uint32_t> cookies(const std::vector<HidElement>& elements)
{
    std::vector<std::uint32_t> result;
    for (const HidElement& e : elements)
        result.push_back(e.cookie);
    return result;
}

TEST(HIDGamepadTest, NamesAndNumbersAreTakenOnlyFromPropertiesOfTheirKind)
{
    struct Row
    {
        const char* product;
        const char* manufacturer;
        const char* serial;
        const char* identifier;
    };
    // The name falls back from product to manufacturer to serial number. With no string at all it
    // is built from the vendor and product numbers.
    const Row rows[] = {
        {"Pad", "Acme", "S1", "Pad"},
        {nullptr, "Acme", "S1", "Acme"},
        {nullptr, nullptr, "S1", "S1"},
        // An empty name is still a name.
        {"", "Acme", nullptr, ""},
        {nullptr, nullptr, nullptr, "-3-1000"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.identifier);
        std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>();
        // The number is read as a signed 32-bit value: 0xFFFFFFFD becomes -3, so the last row
        // expects -3, a dash and 1000.
        device->setProperty(FakeHidDevice::VENDOR_ID_KEY, HidProperty::ofNumber(0xFFFFFFFDll));
        device->setProperty(FakeHidDevice::PRODUCT_ID_KEY, HidProperty::ofNumber(1000));
        const std::pair<const char*, const char*> names[] = {{FakeHidDevice::PRODUCT_KEY, row.product},
                                                             {FakeHidDevice::MANUFACTURER_KEY, row.manufacturer},
                                                             {FakeHidDevice::SERIAL_NUMBER_KEY, row.serial}};
        for (const auto& name : names)
        {
            // Missing, or present but not a string.
            device->setProperty(name.first, name.second ? HidProperty::ofString(name.second) : HidProperty::ofNumber(5));
        }
        HIDGamepad pad(device);
        EXPECT_EQ(pad.identifierName(), row.identifier);
        // Holds for the empty product name too: the optional is without a value only when the
        // property is not a string.
        EXPECT_EQ(pad.productName().has_value(), row.product != nullptr);
    }

    std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>();
    // The text is not converted: a string where a number belongs reads as 0, just like the vendor
    // number, which is not set at all.
    device->setProperty(FakeHidDevice::VERSION_NUMBER_KEY, HidProperty::ofString("256"));
    HIDGamepad pad(device);
    EXPECT_EQ(pad.versionNumber(), 0);
    EXPECT_EQ(pad.vendorID(), 0);
    // Starts at 5 so that a write on failure would show: without a location the call returns false
    // and leaves the caller's variable alone.
    std::uint32_t location = 5;
    EXPECT_FALSE(pad.locationID(&location));
    EXPECT_EQ(location, 5u);
}

TEST(HIDGamepadTest, ElementsAreFoundInTheDeviceOrderAndWatched)
{
    std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>();
    const std::uint32_t page = HidUsage::PAGE_GENERIC_DESKTOP;
    // RY comes before X on purpose. Axes keep the device order and are not sorted by usage, so
    // axis 0 has cookie 1.
    device->addElement(FakeHidDevice::makeElement(1, HidElement::INPUT_MISC, page, HidUsage::RY));
    device->addElement(FakeHidDevice::makeElement(2, HidElement::INPUT_BUTTON, HidUsage::PAGE_BUTTON, 1));
    device->addElement(FakeHidDevice::makeElement(3, HidElement::INPUT_AXIS, page, HidUsage::X));
    device->addElement(FakeHidDevice::makeElement(4, HidElement::INPUT_MISC, page, HidUsage::HAT_SWITCH));
    // Cookies 5, 6 and 7 must be left out: an input whose usage makes it neither axis nor hat
    // switch, an output, although its usage Y would suit an axis, and a collection.
    device->addElement(FakeHidDevice::makeElement(5, HidElement::INPUT_MISC, page, 0x38));
    device->addElement(FakeHidDevice::makeElement(6, HidElement::OUTPUT, page, HidUsage::Y));
    device->addElement(FakeHidDevice::makeElement(7, HidElement::COLLECTION, page, HidUsage::GAME_PAD));
    device->addElement(FakeHidDevice::makeElement(8, HidElement::INPUT_MISC, page, HidUsage::Z));
    device->addElement(FakeHidDevice::makeElement(9, HidElement::INPUT_BUTTON, HidUsage::PAGE_BUTTON, 2));
    HIDGamepad pad(device);

    EXPECT_EQ(pad.numberOfButtons(), 2u);
    EXPECT_EQ(pad.numberOfAxes(), 3u);
    // Axes pair up; the odd one is no stick.
    EXPECT_EQ(pad.numberOfSticks(), 1u);
    EXPECT_EQ(pad.numberOfTriggerButtons(), 0u);
    EXPECT_EQ(pad.axisAtIndex(0)->cookie(), 1u);
    EXPECT_EQ(pad.axisAtIndex(2)->cookie(), 8u);
    EXPECT_EQ(pad.axisAtIndex(3), nullptr);
    EXPECT_EQ(pad.buttonAtIndex(1)->cookie(), 9u);
    EXPECT_EQ(pad.buttonAtIndex(2), nullptr);
    EXPECT_EQ(pad.triggerButtonAtIndex(0), nullptr);
    EXPECT_EQ(pad.buttonWithCookie(9), pad.buttonAtIndex(1));
    // Cookie 3 exists but belongs to an axis, so the search among the buttons answers null.
    EXPECT_EQ(pad.buttonWithCookie(3), nullptr);
    ASSERT_NE(pad.getHatSwitch(), nullptr);
    EXPECT_TRUE(pad.getHatSwitch()->isHatSwitch());
    // The hat switch reads -1 until a report brings it a position.
    EXPECT_EQ(pad.getHatSwitch()->value(), -1);
    // Buttons come first, then axes, then the hat switch, each group in device order.
    EXPECT_EQ(cookies(pad.watchedElements()), (std::vector<std::uint32_t>{2, 9, 1, 3, 8, 4}));
    EXPECT_TRUE(device->isOpen());
    EXPECT_TRUE(device->isScheduled());

    // Each entry begins with a cookie and its new value. Cookie 5 is not watched, and its presence
    // must not disturb the others.
    device->sendReport({{3, 40, 4}, {2, 1, 4}, {4, 6, 4}, {5, 1, 4}});
    EXPECT_EQ(pad.axisAtIndex(1)->value(), 40);
    EXPECT_TRUE(pad.buttonAtIndex(0)->state());
    EXPECT_EQ(pad.getHatSwitch()->value(), 6);
}

TEST(HIDGamepadTest, ADeviceThatCannotBeOpenedNeverChanges)
{
    std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>();
    device->addElement(FakeHidDevice::makeElement(1, HidElement::INPUT_BUTTON, HidUsage::PAGE_BUTTON, 1));
    device->setOpenResult(false);
    std::vector<std::string> calls;
    // Installed before the pad is built, so that the constructor's attempt to open the device is
    // recorded too.
    device->setCallObserver([&](const std::string& call) { calls.push_back(call); });
    {
        // The inner scope destroys the pad before the calls are compared, so a close made by its
        // destructor would show in the list.
        HIDGamepad pad(device);
        // This is the second attempt after the constructor's own, which accounts for the two opens
        // expected below.
        EXPECT_FALSE(pad.startListening());
        device->sendReport({{1, 1, 4}});
        // The button is listed although the device did not open; only its state stays as it was.
        EXPECT_FALSE(pad.buttonAtIndex(0)->state());
    }
    // Never opened, so never closed.
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "open"}));
}

}
