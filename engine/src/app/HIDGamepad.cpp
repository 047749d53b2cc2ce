// A HID joystick or game pad: its buttons, axes, triggers and hat found among the device's elements,
// with the Xbox 360 and PlayStation 3 trigger rules, and their values drained from the device's queue.
#include "app/HIDGamepad.h"

#include "app/View.h"

#include <cstdio>
#include <mutex>

namespace gameplay
{

namespace
{

// Sorts a HID device's elements into axes, buttons, trigger buttons and a hat switch, then keeps
// the latest value of each. The constructor creates the queue, fills the lists and only then
// starts listening, because the elements to watch are taken from those lists. When the queue has
// values, its callback drains them under the game lock and matches them to the list entries by
// cookie. The accessors read those same objects, so a pad that fails to open still has its axes
// and buttons, with their starting values.
const std::size_t QUEUE_DEPTH = 10;

const std::int32_t XBOX_360_VENDOR = 0x045E;
const std::int32_t XBOX_360_PRODUCT = 0x028E;
const std::int32_t PS3_VENDOR = 0x054C;
const std::int32_t PS3_PRODUCT = 0x0268;

// PlayStation 3: analog element cookie -> the button cookie it belongs to.
const struct
{
    std::uint32_t triggerCookie;
    std::uint32_t buttonCookie;
} PS3_TRIGGERS[] = {{39, 9}, {40, 10}};

}

HIDGamepad::HIDGamepad(std::shared_ptr<platform::HidDevice> device) : _device(std::move(device))
{
    _queue = _device->createQueue(QUEUE_DEPTH);
    initializeGamepadElements();
    startListening();
}

HIDGamepad::~HIDGamepad()
{
    // The queue's callback captures this, so listening has to end while the members it touches
    // still exist. After a failed open this does nothing.
    stopListening();
}

bool HIDGamepad::locationID(std::uint32_t* locationId) const
{
    const platform::HidProperty property = _device->getProperty(platform::HidDevice::LOCATION_ID_KEY);
    if (property.kind != platform::HidProperty::NUMBER)
        return false;
    // A null locationId only asks whether the device has one.
    if (locationId)
        *locationId = static_cast<std::uint32_t>(property.number);
    return true;
}

void HIDGamepad::initializeGamepadElements()
{
    using platform::HidElement;
    // setTriggerElement copies the element it is given, so pointers into this local list need not
    // outlive the method.
    const std::vector<HidElement> elements = _device->copyMatchingElements();
    const platform::HidGamepadLayout* layout = _device->getGamepadLayout();
    const bool xbox360 = !layout && vendorID() == XBOX_360_VENDOR && productID() == XBOX_360_PRODUCT;

    for (const HidElement& element : elements)
    {
        if (element.type == HidElement::INPUT_MISC || element.type == HidElement::INPUT_AXIS)
        {
            if (element.usage == platform::HidUsage::HAT_SWITCH)
            {
                _hatSwitch.reset(new HIDGamepadAxis(element));
                // 0 can be a real hat direction, so -1 marks that nothing has been reported yet.
                _hatSwitch->setValue(-1);
            }
            else if (xbox360 && (element.usage == platform::HidUsage::Z || element.usage == platform::HidUsage::RZ))
            {
                // Kept out of _axes so that triggers do not count towards the sticks: with X, Y,
                // Z, Rx, Ry and Rz present, four axes remain and make two sticks, not three.
                addTriggerButton(element);
            }
            else if (element.usage >= platform::HidUsage::X && element.usage <= platform::HidUsage::RZ)
            {
                // On other pads Z and Rz land here too. The order of the device's elements sets
                // the index used by axisAtIndex.
                _axes.emplace_back(new HIDGamepadAxis(element));
            }
        }
        else if (element.type == HidElement::INPUT_BUTTON)
        {
            _buttons.push_back(std::make_shared<HIDGamepadButton>(element));
        }
    }

    if (layout)
    {
        // The loop above has already sorted these elements, so one named here may also be an axis
        // or a button. The layout's order sets the trigger indices; a cookie that no element has
        // is passed over, and later triggers move down by one.
        for (std::uint32_t cookie : layout->triggers)
        {
            for (const HidElement& element : elements)
            {
                if (element.cookie == cookie)
                {
                    addTriggerButton(element);
                    break;
                }
            }
        }
        return;
    }

    if (vendorID() != PS3_VENDOR || productID() != PS3_PRODUCT)
        return;
    for (const auto& pair : PS3_TRIGGERS)
    {
        const HidElement* trigger = nullptr;
        for (const HidElement& element : elements)
        {
            if (element.cookie == pair.triggerCookie)
                trigger = &element;
        }
        for (const std::shared_ptr<HIDGamepadButton>& button : _buttons)
        {
            // The button is shared by both lists: a value for cookie 9 changes its state, one for
            // cookie 39 its state value. If either element is absent, the pair adds no trigger
            // button.
            if (trigger && button->cookie() == pair.buttonCookie)
            {
                button->setTriggerElement(trigger);
                _triggerButtons.push_back(button);
                break;
            }
        }
    }
}

// Makes the element both the button and its own trigger, so cookie and triggerCookie are equal.
// The button is not put in _buttons, so buttonWithCookie does not find it and values reach it
// through setStateValue only.
void HIDGamepad::addTriggerButton(const platform::HidElement& element)
{
    std::shared_ptr<HIDGamepadButton> button = std::make_shared<HIDGamepadButton>(element);
    button->setTriggerElement(&element);
    _triggerButtons.push_back(button);
}

HIDGamepadButton* HIDGamepad::buttonWithCookie(std::uint32_t cookie) const
{
    for (const std::shared_ptr<HIDGamepadButton>& button : _buttons)
    {
        if (button->cookie() == cookie)
            return button.get();
    }
    return nullptr;
}

bool HIDGamepad::startListening()
{
    if (_listening)
        return true;
    // Nothing has been scheduled yet, so a failed open needs no undoing, and _listening stays
    // false so that a later call can try again.
    if (!_device->open())
        return false;
    _device->scheduleWithRunLoop();
    _queue->start();
    _queue->registerValueAvailableCallback([this]() { drainQueue(); });
    for (const platform::HidElement& element : watchedElements())
        _queue->addElement(element);
    _queue->scheduleWithRunLoop();
    _listening = true;
    return true;
}

void HIDGamepad::stopListening()
{
    if (!_listening)
        return;
    _listening = false;
    // The queue is silenced before the device it came from is closed.
    _queue->unscheduleFromRunLoop();
    _queue->stop();
    _device->unscheduleFromRunLoop();
    _device->close();
}

void HIDGamepad::drainQueue()
{
    // The frame thread reads these values; like every other input, they change only under the game lock.
    std::lock_guard<std::recursive_mutex> lock(View::gameLock());
    platform::HidValue value;
    // One lock spans the whole batch, so the frame thread cannot read between two values of it.
    while (_queue->copyNextValue(&value))
        hidValueAvailable(value);
}

std::string HIDGamepad::identifierName() const
{
    // All three properties are read before the loop starts. A name that is present but empty still
    // wins.
    for (const std::optional<std::string>& name : {productName(), manufacturerName(), serialNumber()})
    {
        if (name)
            return *name;
    }
    // A signed 32-bit number takes at most 11 characters, so two of them, the dash and the
    // terminator need 24 bytes. Vendor 0x045E and product 0x028E give "1118-654".
    char text[32];
    std::snprintf(text, sizeof(text), "%d-%d", vendorID(), productID());
    return text;
}

std::optional<std::string> HIDGamepad::stringProperty(const char* key) const
{
    const platform::HidProperty property = _device->getProperty(key);
    if (property.kind != platform::HidProperty::STRING)
        return std::nullopt;
    return property.string;
}

// A device without ids reads as 0 here, which matches neither the Xbox 360 nor the PlayStation 3
// rule.
std::int32_t HIDGamepad::numberProperty(const char* key) const
{
    const platform::HidProperty property = _device->getProperty(key);
    return property.kind == platform::HidProperty::NUMBER ? static_cast<std::int32_t>(property.number) : 0;
}

std::optional<std::string> HIDGamepad::productName() const
{
    return stringProperty(platform::HidDevice::PRODUCT_KEY);
}

std::optional<std::string> HIDGamepad::manufacturerName() const
{
    return stringProperty(platform::HidDevice::MANUFACTURER_KEY);
}

std::optional<std::string> HIDGamepad::serialNumber() const
{
    return stringProperty(platform::HidDevice::SERIAL_NUMBER_KEY);
}

std::int32_t HIDGamepad::versionNumber() const
{
    return numberProperty(platform::HidDevice::VERSION_NUMBER_KEY);
}

std::int32_t HIDGamepad::vendorID() const
{
    return numberProperty(platform::HidDevice::VENDOR_ID_KEY);
}

std::int32_t HIDGamepad::productID() const
{
    return numberProperty(platform::HidDevice::PRODUCT_ID_KEY);
}

HIDGamepadAxis* HIDGamepad::axisAtIndex(std::size_t index) const
{
    return index < _axes.size() ? _axes[index].get() : nullptr;
}

HIDGamepadButton* HIDGamepad::buttonAtIndex(std::size_t index) const
{
    return index < _buttons.size() ? _buttons[index].get() : nullptr;
}

HIDGamepadButton* HIDGamepad::triggerButtonAtIndex(std::size_t index) const
{
    return index < _triggerButtons.size() ? _triggerButtons[index].get() : nullptr;
}

std::vector<platform::HidElement> HIDGamepad::watchedElements() const
{
    std::vector<platform::HidElement> elements;
    for (const std::shared_ptr<HIDGamepadButton>& button : _buttons)
        elements.push_back(button->element());
    for (const std::unique_ptr<HIDGamepadAxis>& axis : _axes)
        elements.push_back(axis->element());
    // The dereference relies on each button having been given its trigger element before it joined
    // this list; clearing it later with a null setTriggerElement would break that.
    for (const std::shared_ptr<HIDGamepadButton>& button : _triggerButtons)
        elements.push_back(*button->triggerElement());
    if (_hatSwitch)
        elements.push_back(_hatSwitch->element());
    return elements;
}

void HIDGamepad::hidValueAvailable(const platform::HidValue& value)
{
    if (value.length > 4)
        return;
    const std::int64_t v = value.integerValue;
    // The value is offered to each list in turn, without stopping at the first match, since one
    // cookie may belong to both an axis and a trigger.
    for (const std::unique_ptr<HIDGamepadAxis>& axis : _axes)
    {
        if (axis->cookie() == value.cookie)
            axis->setValue(v);
    }
    if (HIDGamepadButton* button = buttonWithCookie(value.cookie))
        button->setState(v != 0);
    for (const std::shared_ptr<HIDGamepadButton>& button : _triggerButtons)
    {
        if (button->triggerCookie() == value.cookie)
        {
            // Stored raw; calibratedStateValue scales it on reading, so 51 becomes 0.2.
            button->setStateValue(v);
            break;
        }
    }
    if (_hatSwitch && _hatSwitch->cookie() == value.cookie)
        _hatSwitch->setValue(v);
}

}
