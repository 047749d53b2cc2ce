// A HID manager whose devices the test plugs in and pulls out, reported at once on the test's thread.
#include "FakeHidManager.h"

#include "FakeApplication.h"

#include <algorithm>

namespace gameplay
{
namespace platform
{

// Keeps two lists: the devices plugged in, and those reported since opening. Both open() and
// connect() report through reportIfMatching(), while disconnect() reports a removal only for a
// device on the second list. Closing empties that list without reporting removals, so reopening
// reports the matching devices again.
FakeHidManager::FakeHidManager(FakeApplication* application) : _application(application)
{
}

FakeHidManager::~FakeHidManager()
{
    if (_application)
        _application->hidManagerDestroyed(this);
}

void FakeHidManager::scheduleWithRunLoop(Application&)
{
    _scheduled = true;
}

void FakeHidManager::unscheduleFromRunLoop(Application&)
{
    _scheduled = false;
}

bool FakeHidManager::open()
{
    if (_open)
        return true;
    _open = true;
    // Iterates over a copy because a client told of a match may call connect() or disconnect(),
    // which would invalidate iterators into _plugged.
    const std::vector<std::shared_ptr<HidDevice>> plugged = _plugged;
    for (const std::shared_ptr<HidDevice>& device : plugged)
        reportIfMatching(device);
    return true;
}

void FakeHidManager::close()
{
    _open = false;
    _reported.clear();
}

void FakeHidManager::connect(const std::shared_ptr<HidDevice>& device)
{
    _plugged.push_back(device);
    if (_open)
        reportIfMatching(device);
}

void FakeHidManager::disconnect(const std::shared_ptr<HidDevice>& device)
{
    _plugged.erase(std::remove(_plugged.begin(), _plugged.end(), device), _plugged.end());
    const auto it = std::find(_reported.begin(), _reported.end(), device);
    if (it == _reported.end())
        return;
    _reported.erase(it);
    reportRemoved(device);
}

void FakeHidManager::reportIfMatching(const std::shared_ptr<HidDevice>& device)
{
    if (!matches(*device))
        return;
    // Listed before the report, so a disconnect() made from within it still finds the device.
    _reported.push_back(device);
    reportMatched(device);
}

}
}
