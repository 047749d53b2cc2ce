// The game pads and joysticks among /dev/input's event files: found at open, watched with inotify,
// read when the run loop performs the manager.
#include "EvdevHidManager.h"

#include "Application.h"
#include "EvdevHidDevice.h"
#include "core/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace gameplay
{
namespace platform
{

namespace
{

// "event12" -> 12; -1 for any other name.
long eventNumber(const std::string& name)
{
    static const char prefix[] = "event";
    const size_t length = sizeof(prefix) - 1;
    // A bare "event" without digits is rejected here, as the loop below would give it number 0.
    if (name.compare(0, length, prefix) != 0 || name.size() == length)
        return -1;
    long number = 0;
    for (size_t i = length; i < name.size(); ++i)
    {
        // The limit is tested before the next digit is added, so the number stays below about ten
        // million and can't overflow a long.
        if (name[i] < '0' || name[i] > '9' || number > 1000000)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}

// Trailing slashes go, so that "/dev/input/" and "/dev/input" build the same device paths. A lone
// "/" is kept.
EvdevHidManager::EvdevHidManager(const std::string& directory) : _directory(directory)
{
    while (_directory.size() > 1 && _directory.back() == '/')
        _directory.pop_back();
}

EvdevHidManager::~EvdevHidManager()
{
    close();
}

void EvdevHidManager::scheduleWithRunLoop(Application& application)
{
    application.addRunLoopSource(this);
}

void EvdevHidManager::unscheduleFromRunLoop(Application& application)
{
    application.removeRunLoopSource(this);
}

// Opening twice is harmless. A failure leaves _inotify at -1, so a later call can try again.
bool EvdevHidManager::open()
{
    if (_inotify >= 0)
        return true;
    // Must not block, because readNotifications reads until nothing is left.
    _inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_inotify < 0)
    {
        if (firstUnavailability())
            GP_WARN("Gamepad detection is unavailable: cannot watch %s (%s).", _directory.c_str(), std::strerror(errno));
        return false;
    }
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
    if (inotify_add_watch(_inotify, _directory.c_str(), mask) < 0)
    {
        if (firstUnavailability())
            GP_WARN("Gamepad detection is unavailable: cannot watch %s (%s).", _directory.c_str(), std::strerror(errno));
        ::close(_inotify);
        _inotify = -1;
        return false;
    }
    // The watch is in place before the scan, so a file created in between is not missed. If both
    // find it, add() skips the second.
    scan(true);
    return true;
}

// Drops the devices without reporting their removal. Location ids keep counting and the logged
// flag stays set, so reopening neither reuses an id nor logs again.
void EvdevHidManager::close()
{
    if (_inotify >= 0)
        ::close(_inotify);
    _inotify = -1;
    _devices.clear();
    _denied.clear();
}

void EvdevHidManager::perform()
{
    if (_inotify < 0)
        return;
    // Comes first, so that a device just plugged in is read in this same pass.
    readNotifications();
    // A callback may change the list.
    const std::vector<std::shared_ptr<EvdevHidDevice>> devices = _devices;
    for (const std::shared_ptr<EvdevHidDevice>& device : devices)
    {
        // Cuts the folder and slash off the path to get the name remove() expects. A delete
        // notification arriving later for the same file finds nothing to do.
        if (!device->readEvents())
            remove(device->path().substr(_directory.size() + 1));
    }
}

void EvdevHidManager::scan(bool initial)
{
    DIR* dir = opendir(_directory.c_str());
    if (!dir)
    {
        if (firstUnavailability())
            GP_WARN("Gamepad detection is unavailable: cannot read %s (%s).", _directory.c_str(), std::strerror(errno));
        return;
    }
    std::vector<std::pair<long, std::string>> names;
    while (dirent* entry = readdir(dir))
    {
        const long number = eventNumber(entry->d_name);
        if (number >= 0)
            names.emplace_back(number, entry->d_name);
    }
    closedir(dir);
    // Sorted by number, so event2 comes before event10 and location ids follow that order; readdir
    // promises none.
    std::sort(names.begin(), names.end());

    size_t denied = 0;
    size_t readable = 0;
    for (const auto& name : names)
    {
        const AddResult result = add(name.second);
        if (result == DENIED)
            ++denied;
        else
            ++readable;
    }
    // One file that was not refused is enough to keep quiet. Later scans don't warn, since access
    // may still be granted.
    if (initial && denied > 0 && readable == 0 && firstUnavailability())
        GP_WARN("Gamepad detection is unavailable: no permission to read the event devices in %s.", _directory.c_str());
}

// Tries one file and reports it if it matches. It may be called repeatedly for a name, from a scan
// or a notification; a file already in use is skipped.
EvdevHidManager::AddResult EvdevHidManager::add(const std::string& name)
{
    const std::string path = _directory + "/" + name;
    for (const std::shared_ptr<EvdevHidDevice>& device : _devices)
    {
        if (device->path() == path)
            return SKIPPED;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == EACCES || errno == EPERM)
        {
            // Remembered so that a change of the file's attributes makes readNotifications try
            // again.
            _denied.insert(name);
            return DENIED;
        }
        return SKIPPED;
    }
    _denied.erase(name);
    EvdevCapabilities capabilities;
    // No device owns the descriptor yet, so it has to be closed by hand here. Once the device
    // below exists, its destructor does that, also when it fails to match.
    if (!EvdevCapabilities::probe(fd, &capabilities))
    {
        ::close(fd);
        return SKIPPED;
    }
    std::shared_ptr<EvdevHidDevice> device =
        std::make_shared<EvdevHidDevice>(fd, capabilities, _nextLocationId, path);
    // Keyboards, mice and the like are let go at once.
    if (!matches(*device))
        return SKIPPED;
    // Only matched devices use up an id: with a keyboard on event0 and a pad on event3, the pad
    // gets 1.
    ++_nextLocationId;
    _devices.push_back(device);
    reportMatched(device);
    return ADDED;
}

void EvdevHidManager::remove(const std::string& name)
{
    const std::string path = _directory + "/" + name;
    _denied.erase(name);
    for (auto it = _devices.begin(); it != _devices.end(); ++it)
    {
        if ((*it)->path() == path)
        {
            // This copy keeps the device alive through the report after the list has let go of it.
            // Erasing invalidates the iterator, hence the return straight after.
            const std::shared_ptr<EvdevHidDevice> device = *it;
            _devices.erase(it);
            reportRemoved(device);
            return;
        }
    }
}

void EvdevHidManager::readNotifications()
{
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(_inotify, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= count;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof(event));
            const char* nameStart = buffer + offset + sizeof(inotify_event);
            // The name is padded with zero bytes up to event.len, which strnlen cuts off.
            const std::string name(nameStart, strnlen(nameStart, event.len));
            // Records vary in length, so the step includes the name. It is taken before the checks
            // below, whose continue would otherwise loop on the same record.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);

            // Notifications were lost, so the folder is read again for new files. Devices that
            // vanished meanwhile are noticed when perform() fails to read them.
            if (event.mask & IN_Q_OVERFLOW)
            {
                scan(false);
                continue;
            }
            if (eventNumber(name) < 0)
                continue;
            // An attribute change matters only for files refused earlier, as access may have been
            // granted since.
            if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                remove(name);
            else if (event.mask & (IN_CREATE | IN_MOVED_TO))
                add(name);
            else if ((event.mask & IN_ATTRIB) && _denied.count(name))
                add(name);
        }
    }
}

// Asking also sets the flag, so call it only when the warning will really be logged; scan() tests
// it last for that reason.
bool EvdevHidManager::firstUnavailability()
{
    const bool first = !_reportedUnavailable;
    _reportedUnavailable = true;
    return first;
}

}
}
