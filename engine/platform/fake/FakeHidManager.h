#ifndef GAMEPLAY_PLATFORM_FAKEHIDMANAGER_H_
#define GAMEPLAY_PLATFORM_FAKEHIDMANAGER_H_

#include "HidManager.h"

#include <memory>
#include <vector>

namespace gameplay
{
namespace platform
{

class FakeApplication;

/**
 * A HID manager for tests: the test plugs devices in and pulls them out, and
 * the manager reports those that match, at once, on the test's thread.
 */
class FakeHidManager : public HidManager
{
public:
    /** application may be null; otherwise it forgets this manager when the manager goes. */
    explicit FakeHidManager(FakeApplication* application = nullptr);
    ~FakeHidManager() override;

    void scheduleWithRunLoop(Application& application) override;
    void unscheduleFromRunLoop(Application& application) override;

    /** Reports the plugged-in devices that match. */
    bool open() override;
    void close() override;

    bool isOpen() const { return _open; }
    bool isScheduled() const { return _scheduled; }

    /** Plugs device in: reported now when the manager is open and the device matches. */
    void connect(const std::shared_ptr<HidDevice>& device);

    /** Pulls device out: its removal is reported when its arrival was. */
    void disconnect(const std::shared_ptr<HidDevice>& device);

    /** Called by the application as it goes. */
    void detachApplication() { _application = nullptr; }

private:
    void reportIfMatching(const std::shared_ptr<HidDevice>& device);

    FakeApplication* _application;
    bool _open = false;
    bool _scheduled = false;
    std::vector<std::shared_ptr<HidDevice>> _plugged;
    std::vector<std::shared_ptr<HidDevice>> _reported;
};

}
}

#endif
