#ifndef GAMEPLAY_PLATFORM_HIDMANAGER_H_
#define GAMEPLAY_PLATFORM_HIDMANAGER_H_

#include "HidDevice.h"
#include "HidElement.h"

#include <functional>
#include <memory>
#include <vector>

namespace gameplay
{
namespace platform
{

class Application;

/**
 * Finds the HID devices that match its criteria and reports them as they
 * come and go.
 *
 * Register the callbacks and set the criteria, schedule the manager on the
 * application's run loop, then open it: the devices present are reported as
 * they are found, later ones as they arrive, all on the run loop's thread.
 * A device passed to the removal callback is gone; its last reference may be
 * dropped at any time after. Closing reports nothing.
 */
class HidManager
{
public:
    typedef std::function<void(const std::shared_ptr<HidDevice>&)> DeviceCallback;

    virtual ~HidManager() = default;

    /** A device matches when one of its usage pairs matches one of these; no criteria match nothing. */
    void setDeviceMatchingMultiple(const std::vector<HidUsagePair>& criteria);

    void registerDeviceMatchingCallback(DeviceCallback callback);
    void registerDeviceRemovalCallback(DeviceCallback callback);

    virtual void scheduleWithRunLoop(Application& application) = 0;
    virtual void unscheduleFromRunLoop(Application& application) = 0;

    /**
     * Starts looking for devices. Returns false when devices cannot be
     * watched at all; the backend logs why, once, whenever detection turns
     * out to be unavailable.
     */
    virtual bool open() = 0;

    /** Stops looking and lets go of the devices, without reporting their removal. */
    virtual void close() = 0;

protected:
    HidManager() = default;

    bool matches(const HidDevice& device) const;

    void reportMatched(const std::shared_ptr<HidDevice>& device) const;
    void reportRemoved(const std::shared_ptr<HidDevice>& device) const;

private:
    HidManager(const HidManager&) = delete;
    HidManager& operator=(const HidManager&) = delete;

    std::vector<HidUsagePair> _criteria;
    DeviceCallback _matched;
    DeviceCallback _removed;
};

// Inline, so the engine needs no more of the platform library than its headers.


inline void HidManager::setDeviceMatchingMultiple(const std::vector<HidUsagePair>& criteria)
{
    _criteria = criteria;
}

inline void HidManager::registerDeviceMatchingCallback(DeviceCallback callback)
{
    _matched = std::move(callback);
}

inline void HidManager::registerDeviceRemovalCallback(DeviceCallback callback)
{
    _removed = std::move(callback);
}

inline bool HidManager::matches(const HidDevice& device) const
{
    for (const HidUsagePair& pair : device.getDeviceUsagePairs())
    {
        for (const HidUsagePair& wanted : _criteria)
        {
            if (pair.usagePage == wanted.usagePage && (wanted.usage == 0 || pair.usage == wanted.usage))
                return true;
        }
    }
    return false;
}

inline void HidManager::reportMatched(const std::shared_ptr<HidDevice>& device) const
{
    if (_matched)
        _matched(device);
}

inline void HidManager::reportRemoved(const std::shared_ptr<HidDevice>& device) const
{
    if (_removed)
        _removed(device);
}

}
}

#endif
