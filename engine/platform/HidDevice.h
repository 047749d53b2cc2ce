#ifndef GAMEPLAY_PLATFORM_HIDDEVICE_H_
#define GAMEPLAY_PLATFORM_HIDDEVICE_H_

#include "HidElement.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace platform
{

class HidQueue;

/** A device property: a number, a string, or nothing when the device does not have it. */
struct HidProperty
{
    enum Kind
    {
        NONE,
        NUMBER,
        STRING
    };

    Kind kind = NONE;
    std::int64_t number = 0;
    std::string string;

    static HidProperty ofNumber(std::int64_t value);
    static HidProperty ofString(const std::string& value);
};

/**
 * What a backend that knows what its controls mean tells the engine about
 * them, beyond their HID usages. A plain HID device knows nothing of the
 * kind: its model decides.
 */
struct HidGamepadLayout
{
    /**
     * The engine button (a Gamepad::ButtonMapping) each button element
     * stands for, in the order of the device's button elements; -1 for none.
     * Empty when the backend names none of them: the device's model decides,
     * as for a plain HID device (for most, button element i is button i).
     */
    std::vector<int> buttons;

    /** Cookies of the analog trigger elements, left first; their values run from 0 to 255. */
    std::vector<std::uint32_t> triggers;
};

/**
 * One HID device: its properties, its elements, and the value queues through
 * which its input arrives.
 *
 * Values reach a queue only while the device is open and scheduled on the
 * run loop, and the queue is started and watches the value's element.
 * Everything runs on the thread of the run loop the device's manager is
 * scheduled on. A queue that outlives its device gets no more values.
 */
class HidDevice
{
public:
    static constexpr const char* LOCATION_ID_KEY = "LocationID";
    static constexpr const char* VENDOR_ID_KEY = "VendorID";
    static constexpr const char* PRODUCT_ID_KEY = "ProductID";
    static constexpr const char* VERSION_NUMBER_KEY = "VersionNumber";
    static constexpr const char* PRODUCT_KEY = "Product";
    static constexpr const char* MANUFACTURER_KEY = "Manufacturer";
    static constexpr const char* SERIAL_NUMBER_KEY = "SerialNumber";

    virtual ~HidDevice();

    /** The property with key; kind NONE when the device has none. */
    virtual HidProperty getProperty(const std::string& key) const = 0;

    /** The usages the device answers to, for matching; the first is its primary usage. */
    virtual std::vector<HidUsagePair> getDeviceUsagePairs() const = 0;

    /** Every element of the device, in the device's order. */
    virtual std::vector<HidElement> copyMatchingElements() const = 0;

    /** Null for a plain HID device, whose meaning comes from its model. */
    virtual const HidGamepadLayout* getGamepadLayout() const;

    /** Opens the device for input; false when it cannot be opened. */
    virtual bool open();
    virtual void close();
    bool isOpen() const { return _open; }

    void scheduleWithRunLoop();
    void unscheduleFromRunLoop();
    bool isScheduled() const { return _scheduled; }

    /** A new, stopped queue that holds at most depth values (1 or more). */
    std::unique_ptr<HidQueue> createQueue(std::size_t depth);

protected:
    HidDevice();

    /** Hands a value to every queue that takes it; the queues hold it until signalValues. */
    void deliverValue(const HidValue& value);

    /** Tells every queue holding values that they are available. */
    void signalValues();

    /** A client took value from one of the device's queues; a backend or a fake may watch this. */
    virtual void valueCopied(const HidValue& value);

private:
    friend class HidQueue;

    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    void queueDestroyed(HidQueue* queue);

    bool _open = false;
    bool _scheduled = false;
    std::vector<HidQueue*> _queues;
};

/**
 * The values of some of a device's elements, oldest first, as they arrive.
 *
 * The value-available callback runs when the device has new values for a
 * started, scheduled queue, and whenever the queue fills up, so a client that
 * drains it in the callback loses nothing. A full queue that is not drained
 * drops its oldest value. The callback must not destroy its queue.
 */
class HidQueue
{
public:
    typedef std::function<void()> Callback;

    ~HidQueue();

    /** Watches element; adding it twice watches it once. */
    void addElement(const HidElement& element);
    bool containsElement(std::uint32_t cookie) const;

    void start();
    /** Stops taking values; those held stay until copied. */
    void stop();

    void scheduleWithRunLoop();
    void unscheduleFromRunLoop();

    void registerValueAvailableCallback(Callback callback);

    /** Takes the oldest value without waiting; false when there is none. */
    bool copyNextValue(HidValue* value);

    std::size_t depth() const { return _depth; }

private:
    friend class HidDevice;

    HidQueue(HidDevice* device, std::size_t depth);
    HidQueue(const HidQueue&) = delete;
    HidQueue& operator=(const HidQueue&) = delete;

    // Called by the device.
    void enqueue(const HidValue& value);
    void signal();
    void deviceDestroyed() { _device = nullptr; }

    HidDevice* _device;
    std::size_t _depth;
    std::vector<std::uint32_t> _cookies;
    std::deque<HidValue> _values;
    Callback _callback;
    bool _started = false;
    bool _scheduled = false;
};


// Inline, so the engine needs no more of the platform library than its headers.


inline HidProperty HidProperty::ofNumber(std::int64_t value)
{
    HidProperty property;
    property.kind = NUMBER;
    property.number = value;
    return property;
}

inline HidProperty HidProperty::ofString(const std::string& value)
{
    HidProperty property;
    property.kind = STRING;
    property.string = value;
    return property;
}

inline HidDevice::HidDevice() = default;

inline HidDevice::~HidDevice()
{
    // Queues left behind must not reach back into a device that is gone.
    for (HidQueue* queue : _queues)
        queue->deviceDestroyed();
}

inline const HidGamepadLayout* HidDevice::getGamepadLayout() const
{
    return nullptr;
}

inline bool HidDevice::open()
{
    _open = true;
    return true;
}

inline void HidDevice::close()
{
    _open = false;
}

inline void HidDevice::scheduleWithRunLoop()
{
    _scheduled = true;
}

inline void HidDevice::unscheduleFromRunLoop()
{
    _scheduled = false;
}

inline std::unique_ptr<HidQueue> HidDevice::createQueue(std::size_t depth)
{
    std::unique_ptr<HidQueue> queue(new HidQueue(this, depth > 0 ? depth : 1));
    _queues.push_back(queue.get());
    return queue;
}

inline void HidDevice::deliverValue(const HidValue& value)
{
    if (!_open || !_scheduled)
        return;
    // A callback run by a filling queue may make or destroy queues.
    const std::vector<HidQueue*> queues = _queues;
    for (HidQueue* queue : queues)
    {
        if (std::find(_queues.begin(), _queues.end(), queue) != _queues.end())
            queue->enqueue(value);
    }
}

inline void HidDevice::signalValues()
{
    const std::vector<HidQueue*> queues = _queues;
    for (HidQueue* queue : queues)
    {
        if (std::find(_queues.begin(), _queues.end(), queue) != _queues.end())
            queue->signal();
    }
}

inline void HidDevice::valueCopied(const HidValue&)
{
}

inline void HidDevice::queueDestroyed(HidQueue* queue)
{
    _queues.erase(std::remove(_queues.begin(), _queues.end(), queue), _queues.end());
}

inline HidQueue::HidQueue(HidDevice* device, std::size_t depth) : _device(device), _depth(depth)
{
}

inline HidQueue::~HidQueue()
{
    if (_device)
        _device->queueDestroyed(this);
}

inline void HidQueue::addElement(const HidElement& element)
{
    if (!containsElement(element.cookie))
        _cookies.push_back(element.cookie);
}

inline bool HidQueue::containsElement(std::uint32_t cookie) const
{
    return std::find(_cookies.begin(), _cookies.end(), cookie) != _cookies.end();
}

inline void HidQueue::start()
{
    _started = true;
}

inline void HidQueue::stop()
{
    _started = false;
}

inline void HidQueue::scheduleWithRunLoop()
{
    _scheduled = true;
}

inline void HidQueue::unscheduleFromRunLoop()
{
    _scheduled = false;
}

inline void HidQueue::registerValueAvailableCallback(Callback callback)
{
    _callback = std::move(callback);
}

inline bool HidQueue::copyNextValue(HidValue* value)
{
    if (_values.empty() || !value)
        return false;
    *value = _values.front();
    _values.pop_front();
    if (_device)
        _device->valueCopied(*value);
    return true;
}

inline void HidQueue::enqueue(const HidValue& value)
{
    if (!_started || !containsElement(value.cookie))
        return;
    // Give the client a chance to drain before anything is dropped.
    if (_values.size() >= _depth)
        signal();
    if (_values.size() >= _depth)
        _values.pop_front();
    _values.push_back(value);
}

inline void HidQueue::signal()
{
    if (_values.empty() || !_scheduled || !_callback)
        return;
    // The callback may replace itself; keep the one running alive.
    const Callback callback = _callback;
    callback();
}

}
}

#endif
