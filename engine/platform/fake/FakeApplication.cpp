// The headless tests' application: events pushed by the test, pixel formats by a scripted rule,
// cursor, URL and file-panel requests recorded.
#include "FakeApplication.h"

#include "FakeHidManager.h"
#include "FakeWindow.h"
#include "core/Logger.h"
#include "ManualDisplayLink.h"
#include "TimerDisplayLink.h"

namespace gameplay
{
namespace platform
{

// Scripts the platform for headless tests: run() drains the queue filled by pushEvent() and
// performs the run-loop sources after each event. Windows, manual display links and fake HID
// managers are owned by the caller; only raw pointers stay here, the latest of each kind for the
// test and a list of those still alive. Such an object reports its own destruction through
// windowDestroyed() and its siblings, and the destructor here detaches those left, so either side
// may go first. The mutex covers the event queue, which other threads may fill.
FakeApplication::PixelFormatPolicy FakeApplication::refuseSamplesAbove(int maxSamples)
{
    return [maxSamples](const PixelFormat& format) { return format.samples <= maxSamples; };
}

FakeApplication::FakeApplication()
{
    _screen.width = 1920.0f;
    _screen.height = 1080.0f;
}

FakeApplication::~FakeApplication()
{
    // Windows and links may outlive us in a test; they must not call back.
    for (FakeWindow* window : _liveWindows)
        window->detachApplication();
    for (ManualDisplayLink* link : _liveLinks)
        link->detachApplication();
    for (FakeHidManager* manager : _liveHidManagers)
        manager->detachApplication();
}

Frame FakeApplication::getMainScreenFrame() const
{
    return _screen;
}

double FakeApplication::getDisplayRefreshRate() const
{
    return _refreshRate;
}

std::unique_ptr<Window> FakeApplication::createWindow(const WindowSettings& settings)
{
    // Recorded before the rule runs: with refuseSamplesAbove(2), asking for 4 and then 2 samples
    // records both but makes one window.
    _formatsTried.push_back(settings.pixelFormat);
    // An unset rule accepts everything; it is tested first because calling an empty std::function
    // throws.
    if (_policy && !_policy(settings.pixelFormat))
    {
        GP_WARN("Pixel format with %d samples refused.", settings.pixelFormat.samples);
        return nullptr;
    }
    std::unique_ptr<FakeWindow> window(new FakeWindow(this, settings));
    _window = window.get();
    _liveWindows.push_back(_window);
    return window;
}

std::unique_ptr<DisplayLink> FakeApplication::createDisplayLink(DisplayLink::Callback callback)
{
    // Refused here because ManualDisplayLink::tick() calls the callback without testing it.
    if (!callback)
    {
        GP_ERROR("A display link needs a callback.");
        return nullptr;
    }
    std::unique_ptr<ManualDisplayLink> link(new ManualDisplayLink(this, _refreshRate, std::move(callback)));
    _displayLink = link.get();
    _liveLinks.push_back(_displayLink);
    return link;
}

std::unique_ptr<DisplayLink> FakeApplication::createUnpacedDisplayLink(DisplayLink::Callback callback)
{
    // This link is not tracked, so displayLink() keeps its value and the destructor does not
    // detach it.
    return TimerDisplayLink::unpaced(std::move(callback));
}

void FakeApplication::run(EventHandler& handler)
{
    while (!_terminated)
    {
        Event event;
        {
            std::unique_lock<std::mutex> lock(_eventMutex);
            // The condition is tested under the lock before sleeping and after each wake-up, so an
            // event pushed earlier or a spurious wake-up does no harm.
            if (_waitsForEvents)
                _eventPushed.wait(lock, [this] { return !_events.empty() || _terminated; });
            // Reached with an empty queue when run() does not wait, or when terminate() ended the
            // wait. If terminate() comes after the loop test with events queued, one more event is
            // still delivered.
            if (_events.empty())
                return;
            event = _events.front();
            _events.pop_front();
        }
        // The lock is already released, so the handler may call pushEvent() or terminate(), which
        // take the same non-recursive mutex.
        handler.handleEvent(event);
        performRunLoopSources();
    }
}

std::unique_ptr<HidManager> FakeApplication::createHidManager()
{
    // A manager from the factory is not tracked: hidManager() does not change.
    if (_hidManagerFactory)
        return _hidManagerFactory();
    std::unique_ptr<FakeHidManager> manager(new FakeHidManager(this));
    _hidManager = manager.get();
    _liveHidManagers.push_back(_hidManager);
    return manager;
}

void FakeApplication::addRunLoopSource(RunLoopSource* source)
{
    _sources.add(source);
}

void FakeApplication::removeRunLoopSource(RunLoopSource* source)
{
    _sources.remove(source);
}

void FakeApplication::performRunLoopSources()
{
    _sources.performAll();
}

void FakeApplication::terminate()
{
    {
        // The flag is atomic but still set under the mutex. Otherwise it could change between the
        // waiting thread's test and its sleep, and the notification would be lost.
        std::lock_guard<std::mutex> lock(_eventMutex);
        _terminated = true;
    }
    _eventPushed.notify_all();
}

void FakeApplication::setCursorVisible(bool visible)
{
    _cursorCalls.push_back({visible ? CursorCall::SHOW : CursorCall::HIDE, 0.0f, 0.0f});
}

void FakeApplication::warpCursor(float x, float y)
{
    _cursorCalls.push_back({CursorCall::WARP, x, y});
}

bool FakeApplication::openURL(const char* url)
{
    // A null or empty URL fails without being recorded; any other is recorded and gets the
    // scripted result.
    if (!url || !*url)
    {
        GP_ERROR("No URL given.");
        return false;
    }
    _openedURLs.push_back(url);
    return _openURLResult;
}

std::string FakeApplication::showFilePanel(const FilePanelRequest& request)
{
    _filePanelRequests.push_back(request);
    return _filePanelResult;
}

std::string FakeApplication::getResourceDirectory() const
{
    return _resourceDirectory;
}

void FakeApplication::pushEvent(const Event& event)
{
    {
        std::lock_guard<std::mutex> lock(_eventMutex);
        _events.push_back(event);
    }
    _eventPushed.notify_all();
}

size_t FakeApplication::pendingEventCount() const
{
    std::lock_guard<std::mutex> lock(_eventMutex);
    return _events.size();
}

void FakeApplication::windowDestroyed(FakeWindow* window)
{
    // Only the latest window clears the pointer. With A made before B, destroying A leaves
    // window() at B, while destroying B gives null, not A.
    if (_window == window)
        _window = nullptr;
    _liveWindows.erase(std::remove(_liveWindows.begin(), _liveWindows.end(), window), _liveWindows.end());
}

void FakeApplication::hidManagerDestroyed(FakeHidManager* manager)
{
    if (_hidManager == manager)
        _hidManager = nullptr;
    _liveHidManagers.erase(std::remove(_liveHidManagers.begin(), _liveHidManagers.end(), manager),
                           _liveHidManagers.end());
}

void FakeApplication::displayLinkDestroyed(ManualDisplayLink* link)
{
    if (_displayLink == link)
        _displayLink = nullptr;
    _liveLinks.erase(std::remove(_liveLinks.begin(), _liveLinks.end(), link), _liveLinks.end());
}

}
}
