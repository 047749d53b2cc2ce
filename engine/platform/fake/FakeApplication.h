#ifndef GAMEPLAY_PLATFORM_FAKEAPPLICATION_H_
#define GAMEPLAY_PLATFORM_FAKEAPPLICATION_H_

#include "Application.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gameplay
{
namespace platform
{

class FakeHidManager;
class FakeWindow;
class ManualDisplayLink;

/**
 * An application for headless tests of the platform logic: events come from
 * the test, pixel formats are accepted or refused by a scripted rule, and
 * cursor, URL and file-panel requests are recorded instead of performed.
 *
 *     FakeApplication app;
 *     app.setPixelFormatPolicy(FakeApplication::refuseSamplesAbove(2));
 *     app.pushEvent(keyDown);
 *     app.run(handler);          // delivers keyDown, then returns
 *     app.displayLink()->tick(); // one frame
 *
 * HID managers are fakes too (FakeHidManager) unless a test installs a
 * factory for another kind.
 */
class FakeApplication : public Application
{
public:
    /** Decides whether a pixel format is accepted. */
    typedef std::function<bool(const PixelFormat&)> PixelFormatPolicy;

    /** Makes the HID managers createHidManager returns. */
    typedef std::function<std::unique_ptr<HidManager>()> HidManagerFactory;

    struct CursorCall
    {
        enum Kind
        {
            SHOW,
            HIDE,
            WARP
        };
        Kind kind;
        float x;
        float y;
    };

    /** A rule that refuses formats with more than maxSamples samples. */
    static PixelFormatPolicy refuseSamplesAbove(int maxSamples);

    /** A 1920 x 1080 main screen at 60 Hz that accepts every pixel format. */
    FakeApplication();
    ~FakeApplication() override;

    Frame getMainScreenFrame() const override;
    double getDisplayRefreshRate() const override;
    /** Records the attempt; a refused format logs a warning and gives null, as a real system would. */
    std::unique_ptr<Window> createWindow(const WindowSettings& settings) override;
    std::unique_ptr<DisplayLink> createDisplayLink(DisplayLink::Callback callback) override;
    std::unique_ptr<DisplayLink> createUnpacedDisplayLink(DisplayLink::Callback callback) override;
    /** A FakeHidManager, or what the installed factory makes. */
    std::unique_ptr<HidManager> createHidManager() override;
    void addRunLoopSource(RunLoopSource* source) override;
    void removeRunLoopSource(RunLoopSource* source) override;
    /**
     * Delivers pushed events in order, including those pushed meanwhile,
     * performing the run-loop sources after each; returns when none is left
     * (or, with setWaitsForEvents, waits for more) or on terminate().
     */
    void run(EventHandler& handler) override;
    void terminate() override;
    void setCursorVisible(bool visible) override;
    void warpCursor(float x, float y) override;
    bool openURL(const char* url) override;
    std::string showFilePanel(const FilePanelRequest& request) override;
    std::string getResourceDirectory() const override;

    void setMainScreenFrame(const Frame& frame) { _screen = frame; }
    void setDisplayRefreshRate(double hz) { _refreshRate = hz; }
    void setPixelFormatPolicy(PixelFormatPolicy policy) { _policy = std::move(policy); }
    void setOpenURLResult(bool result) { _openURLResult = result; }
    void setFilePanelResult(const std::string& path) { _filePanelResult = path; }
    void setResourceDirectory(const std::string& directory) { _resourceDirectory = directory; }
    void setHidManagerFactory(HidManagerFactory factory) { _hidManagerFactory = std::move(factory); }
    /** Makes run() wait for events until terminate(), as a real event loop does, for frames on another thread. */
    void setWaitsForEvents(bool waits) { _waitsForEvents = waits; }

    /** Performs every run-loop source once, in the order they were added. */
    void performRunLoopSources();
    const std::vector<RunLoopSource*>& runLoopSources() const { return _sources.list(); }

    /** Queues an event for run(); any thread may push. */
    void pushEvent(const Event& event);
    size_t pendingEventCount() const;

    /** Every pixel format createWindow was asked for, accepted or not, in order. */
    const std::vector<PixelFormat>& pixelFormatsTried() const { return _formatsTried; }
    const std::vector<CursorCall>& cursorCalls() const { return _cursorCalls; }
    const std::vector<std::string>& openedURLs() const { return _openedURLs; }
    const std::vector<FilePanelRequest>& filePanelRequests() const { return _filePanelRequests; }
    bool isTerminated() const { return _terminated; }

    /** The window created last, while it exists; null otherwise. */
    FakeWindow* window() const { return _window; }
    /** The display link created last, while it exists; null otherwise. */
    ManualDisplayLink* displayLink() const { return _displayLink; }
    /** The fake HID manager created last, while it exists; null otherwise. */
    FakeHidManager* hidManager() const { return _hidManager; }

    void windowDestroyed(FakeWindow* window);
    void displayLinkDestroyed(ManualDisplayLink* link);
    void hidManagerDestroyed(FakeHidManager* manager);

private:
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    Frame _screen;
    double _refreshRate = 60.0;
    PixelFormatPolicy _policy;
    bool _openURLResult = true;
    std::string _filePanelResult;
    std::string _resourceDirectory = "/fake/resources/";
    HidManagerFactory _hidManagerFactory;
    RunLoopSources _sources;

    mutable std::mutex _eventMutex;
    std::condition_variable _eventPushed;
    std::deque<Event> _events;
    std::atomic<bool> _terminated{false};
    bool _waitsForEvents = false;

    std::vector<PixelFormat> _formatsTried;
    std::vector<CursorCall> _cursorCalls;
    std::vector<std::string> _openedURLs;
    std::vector<FilePanelRequest> _filePanelRequests;
    FakeWindow* _window = nullptr;
    ManualDisplayLink* _displayLink = nullptr;
    FakeHidManager* _hidManager = nullptr;
    // Everything made here that still exists, told when we go.
    std::vector<FakeWindow*> _liveWindows;
    std::vector<ManualDisplayLink*> _liveLinks;
    std::vector<FakeHidManager*> _liveHidManagers;
};

}
}

#endif
