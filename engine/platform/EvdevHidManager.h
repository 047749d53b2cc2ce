#ifndef GAMEPLAY_PLATFORM_EVDEVHIDMANAGER_H_
#define GAMEPLAY_PLATFORM_EVDEVHIDMANAGER_H_

#include "HidManager.h"
#include "RunLoopSource.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gameplay
{
namespace platform
{

class EvdevHidDevice;

/**
 * The game pads and joysticks among the Linux event devices of a folder
 * ("/dev/input"): the "event" files found when it opens, and those that
 * appear later (watched with inotify), each with a location id of its own.
 * Everything is read without waiting, when the run loop performs it.
 *
 * Without the folder, or without the right to watch it, open() fails; when
 * the folder has event devices but none may be read, detection is
 * unavailable too. Either way the manager logs it once.
 */
class EvdevHidManager : public HidManager, public RunLoopSource
{
public:
    explicit EvdevHidManager(const std::string& directory = "/dev/input");
    ~EvdevHidManager() override;

    void scheduleWithRunLoop(Application& application) override;
    void unscheduleFromRunLoop(Application& application) override;
    bool open() override;
    void close() override;

    /** Takes note of devices that came and went, then reads every device's input. */
    void perform() override;

private:
    enum AddResult
    {
        ADDED,
        SKIPPED,
        DENIED
    };

    void scan(bool initial);
    AddResult add(const std::string& name);
    void remove(const std::string& name);
    void readNotifications();
    // True only the first time: unavailability is logged once.
    bool firstUnavailability();

    std::string _directory;
    int _inotify = -1;
    std::uint32_t _nextLocationId = 1;
    bool _reportedUnavailable = false;
    std::vector<std::shared_ptr<EvdevHidDevice>> _devices;
    // Files we may not read yet: udev may grant access a moment after they appear.
    std::set<std::string> _denied;
};

}
}

#endif
