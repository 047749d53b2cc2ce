/*
 * Checks the fake HID device, its value queues and the fake manager that reports devices. A report
 * sent to a device reaches a queue only if the device is open and scheduled and the queue is
 * started and holds the value's element; the callback also needs the queue to be scheduled. Cases
 * read queues by draining them, which empties them for the next check. The manager compares usage
 * pairs with its matching list and reports devices through callbacks once it is open.
 */
#include "HidDevice.h"

#include "FakeHidDevice.h"
#include "FakeHidManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using gameplay::platform::FakeHidDevice;
using gameplay::platform::FakeHidManager;
using gameplay::platform::HidDevice;
using gameplay::platform::HidElement;
using gameplay::platform::HidQueue;
using gameplay::platform::HidUsagePair;
using gameplay::platform::HidValue;
namespace HidUsage = gameplay::platform::HidUsage;

namespace
{

// The cookie doubles as the usage, so elements with different cookies also differ in usage.
HidElement button(std::uint32_t cookie)
{
    return FakeHidDevice::makeElement(cookie, HidElement::INPUT_BUTTON, HidUsage::PAGE_BUTTON, cookie);
}

// Takes values oldest first until the queue has none left, so a second call right after returns an
// empty list.
std::vector<std::int64_t> drain(HidQueue& queue)
{
    std::vector<std::int64_t> values;
    HidValue value;
    while (queue.copyNextValue(&value))
        values.push_back(value.integerValue);
    return values;
}

// The values run from 0 to count - 1, so a value that survives in a queue shows its position in
// the report.
std::vector<HidValue> countingReport(std::uint32_t cookie, int count)
{
    std::vector<HidValue> values;
    for (int i = 0; i < count; ++i)
        values.push_back({cookie, i, 4});
    return values;
}

TEST(HidQueueTest, ValuesArriveOnlyWhenDeviceAndQueueListenToTheirElement)
{
    FakeHidDevice device;
    std::unique_ptr<HidQueue> queue = device.createQueue(10);
    int signals = 0;
    queue->registerValueAvailableCallback([&]() { ++signals; });
    queue->addElement(button(1));

    // A row names the one thing still missing, the action that supplies it, and what the queue
    // holds after a report before and a report after that action. The steps build on each other,
    // so their order matters.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::int64_t> held;
        int signals;
    };
    // Starting the queue lets only the second report in, giving {1}. In the last row the queue is
    // already started, so both reports are held, but only the one sent after scheduling signals.
    const Step steps[] = {
        {"closed device", [&]() { device.open(); }, {}, 0},
        {"unscheduled device", [&]() { device.scheduleWithRunLoop(); }, {}, 0},
        {"stopped queue", [&]() { queue->start(); }, {1}, 0},
        // An unscheduled queue holds values without telling.
        {"unscheduled queue", [&]() { queue->scheduleWithRunLoop(); }, {1, 1}, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        signals = 0;
        // Cookie 2 was not added to the queue, so its value must not turn up in any row.
        device.sendReport({{1, 1, 4}, {2, 1, 4}});
        step.act();
        device.sendReport({{1, 1, 4}, {2, 1, 4}});
        EXPECT_EQ(signals, step.signals);
        EXPECT_EQ(drain(*queue), step.held);
    }
}

TEST(HidQueueTest, AFullQueueAsksToBeDrainedBeforeItDropsTheOldest)
{
    FakeHidDevice device;
    device.open();
    device.scheduleWithRunLoop();
    std::unique_ptr<HidQueue> queue = device.createQueue(10);
    queue->addElement(button(1));
    queue->start();
    queue->scheduleWithRunLoop();

    std::vector<std::int64_t> seen;
    // Draining inside the callback makes room in time, so all 25 values pass through a queue of
    // depth 10 in order, ending with 24.
    queue->registerValueAvailableCallback([&]() {
        const std::vector<std::int64_t> values = drain(*queue);
        seen.insert(seen.end(), values.begin(), values.end());
    });
    device.sendReport(countingReport(1, 25));
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.back(), 24);

    // This callback leaves the queue full, so the oldest 25 - 10 = 15 values are dropped and 15 to
    // 24 remain.
    queue->registerValueAvailableCallback([]() {});
    device.sendReport(countingReport(1, 25));
    EXPECT_EQ(drain(*queue), (std::vector<std::int64_t>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
}

TEST(HidQueueTest, AQueueOutlivingItsDeviceKeepsWhatItHeld)
{
    std::unique_ptr<FakeHidDevice> device(new FakeHidDevice());
    device->open();
    device->scheduleWithRunLoop();
    // A depth of 0 is raised to 1, so the queue can still hold a value.
    std::unique_ptr<HidQueue> queue = device->createQueue(0);
    EXPECT_EQ(queue->depth(), 1u);
    queue->addElement(button(1));
    queue->start();
    device->sendReport({{1, 7, 4}});
    // The device goes first on purpose: the queue must still hand out the 7 without touching it.
    device.reset();
    EXPECT_EQ(drain(*queue), std::vector<std::int64_t>{7});
}

TEST(FakeHidManagerTest, ReportsMatchingDevicesFromOpeningOn)
{
    FakeHidManager manager;
    std::vector<std::string> reports;
    manager.registerDeviceMatchingCallback(
        [&](const std::shared_ptr<HidDevice>& device) { reports.push_back("+" + device->getProperty("Name").string); });
    manager.registerDeviceRemovalCallback(
        [&](const std::shared_ptr<HidDevice>& device) { reports.push_back("-" + device->getProperty("Name").string); });
    // Usage 0 stands for any usage of its page.
    manager.setDeviceMatchingMultiple({{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::JOYSTICK}, {0xFF00, 0}});

    // Builds a device whose name identifies it in the report strings and whose usage pairs decide
    // whether it matches.
    auto device = [](const char* name, std::vector<HidUsagePair> pairs) {
        std::shared_ptr<FakeHidDevice> result = std::make_shared<FakeHidDevice>();
        result->setProperty("Name", gameplay::platform::HidProperty::ofString(name));
        result->setDeviceUsagePairs(pairs);
        return result;
    };
    const auto early = device("early", {{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::JOYSTICK}});
    const auto pad = device("pad", {{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::GAME_PAD}});
    // Matches through its second pair only: page 0xFF00 is listed with usage 0, so 0x42 fits. One
    // matching pair is enough.
    const auto vendor = device("vendor", {{HidUsage::PAGE_GENERIC_DESKTOP, 2}, {0xFF00, 0x42}});
    // Connected before the manager opens, so nothing is reported yet; open then reports it.
    manager.connect(early);
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(manager.open());
    manager.connect(pad);
    manager.connect(vendor);
    // The pad matched nothing when connected, so its removal is silent too. The second removal of
    // the vendor device is also silent, as it is no longer connected.
    manager.disconnect(pad);
    manager.disconnect(vendor);
    manager.disconnect(vendor);
    EXPECT_EQ(reports, (std::vector<std::string>{"+early", "+vendor", "-vendor"}));
}

}
