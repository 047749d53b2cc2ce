// A HID device the test describes and feeds with reports.
#include "FakeHidDevice.h"

namespace gameplay
{
namespace platform
{

// Answers device queries from data the test has set and passes reports on through the base class's
// delivery. The observer hears of open(), close() and each copied value in call order, so a test
// can check a client's sequence.
FakeHidDevice::FakeHidDevice() : _usagePairs{{HidUsage::PAGE_GENERIC_DESKTOP, HidUsage::GAME_PAD}}
{
}

HidElement FakeHidDevice::makeElement(std::uint32_t cookie, HidElement::Type type, std::uint32_t usagePage,
                                      std::uint32_t usage, std::int32_t logicalMinimum, std::int32_t logicalMaximum)
{
    HidElement element;
    element.cookie = cookie;
    element.type = type;
    element.usagePage = usagePage;
    element.usage = usage;
    element.logicalMinimum = logicalMinimum;
    element.logicalMaximum = logicalMaximum;
    return element;
}

HidProperty FakeHidDevice::getProperty(const std::string& key) const
{
    // An unknown key gives a default HidProperty; find() is used because operator[] would insert
    // an entry and cannot be called on a const map.
    const auto it = _properties.find(key);
    return it == _properties.end() ? HidProperty() : it->second;
}

std::vector<HidUsagePair> FakeHidDevice::getDeviceUsagePairs() const
{
    return _usagePairs;
}

std::vector<HidElement> FakeHidDevice::copyMatchingElements() const
{
    return _elements;
}

const HidGamepadLayout* FakeHidDevice::getGamepadLayout() const
{
    return _layout.get();
}

bool FakeHidDevice::open()
{
    observe("open");
    // The observer is told first, so failed attempts are seen too. With the result set to false,
    // the base open() is skipped.
    return _openResult && HidDevice::open();
}

void FakeHidDevice::close()
{
    observe("close");
    HidDevice::close();
}

void FakeHidDevice::setProperty(const std::string& key, const HidProperty& value)
{
    _properties[key] = value;
}

void FakeHidDevice::setGamepadLayout(const HidGamepadLayout& layout)
{
    // The layout is copied, and the previous one is deleted, so a pointer from an earlier
    // getGamepadLayout() is no longer valid.
    _layout.reset(new HidGamepadLayout(layout));
}

void FakeHidDevice::sendReport(const std::vector<HidValue>& values)
{
    // All values are delivered before the signal, so a client that reacts to it finds the whole
    // report.
    for (const HidValue& value : values)
        deliverValue(value);
    signalValues();
}

void FakeHidDevice::valueCopied(const HidValue&)
{
    observe("copyNextValue");
}

void FakeHidDevice::observe(const std::string& call)
{
    if (_observer)
        _observer(call);
}

}
}
