#ifndef GAMEPLAY_PLATFORM_FAKEHIDDEVICE_H_
#define GAMEPLAY_PLATFORM_FAKEHIDDEVICE_H_

#include "HidDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace platform
{

/**
 * A HID device for tests, described by the test: properties, elements and
 * an optional gamepad layout. Input is sent by the test as reports.
 *
 *     auto pad = std::make_shared<FakeHidDevice>();
 *     pad->setProperty(HidDevice::LOCATION_ID_KEY, HidProperty::ofNumber(7));
 *     pad->addElement(button);
 *     manager->connect(pad);
 *     pad->sendReport({{button.cookie, 1}});
 */
class FakeHidDevice : public HidDevice
{
public:
    /** Called with "open", "close" and "copyNextValue" as a client makes those calls. */
    typedef std::function<void(const std::string& call)> CallObserver;

    /** A game pad (generic desktop, usage 5) with no properties and no elements. */
    FakeHidDevice();

    /** An element to describe a device with. */
    static HidElement makeElement(std::uint32_t cookie, HidElement::Type type, std::uint32_t usagePage,
                                  std::uint32_t usage, std::int32_t logicalMinimum = 0, std::int32_t logicalMaximum = 0);

    HidProperty getProperty(const std::string& key) const override;
    std::vector<HidUsagePair> getDeviceUsagePairs() const override;
    std::vector<HidElement> copyMatchingElements() const override;
    const HidGamepadLayout* getGamepadLayout() const override;
    bool open() override;
    void close() override;

    void setProperty(const std::string& key, const HidProperty& value);
    void setDeviceUsagePairs(const std::vector<HidUsagePair>& pairs) { _usagePairs = pairs; }
    void addElement(const HidElement& element) { _elements.push_back(element); }
    void setGamepadLayout(const HidGamepadLayout& layout);
    void setOpenResult(bool result) { _openResult = result; }
    void setCallObserver(CallObserver observer) { _observer = std::move(observer); }

    /** Sends values as one report: each reaches the queues watching its element, then the queues are told. */
    void sendReport(const std::vector<HidValue>& values);

protected:
    void valueCopied(const HidValue& value) override;

private:
    void observe(const std::string& call);

    std::map<std::string, HidProperty> _properties;
    std::vector<HidUsagePair> _usagePairs;
    std::vector<HidElement> _elements;
    std::unique_ptr<HidGamepadLayout> _layout;
    bool _openResult = true;
    CallObserver _observer;
};

}
}

#endif
