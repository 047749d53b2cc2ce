#ifndef GAMEPLAY_PLATFORM_SDLAPPLICATION_H_
#define GAMEPLAY_PLATFORM_SDLAPPLICATION_H_

#include "Application.h"
#include "Backoff.h"
#include "SdlEventTranslator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gameplay
{
namespace platform
{

class SdlWindow;

/**
 * The application over SDL2 (video only: game pads come from the event
 * devices, through an EvdevHidManager on "/dev/input").
 * Events are reported for the most recently created window. The file panel
 * needs the zenity program; without it showFilePanel returns "".
 *
 * With a display configured (DISPLAY set) the application runs on X11 only:
 * SDL would otherwise fall back to a driver that shows nothing anywhere when
 * a busy X server refuses the connection. A driver named in SDL_VIDEODRIVER
 * is used as asked.
 */
class SdlApplication : public Application
{
public:
    /**
     * Starts SDL's video subsystem; an X display that refuses the connection
     * is tried again for up to 20 seconds. Returns null and logs when it
     * cannot start, or when an application already exists.
     */
    static std::unique_ptr<SdlApplication> create();

    /** As create(), trying the X display again on the given schedule. */
    static std::unique_ptr<SdlApplication> create(const Backoff& connecting);

    ~SdlApplication() override;

    Frame getMainScreenFrame() const override;
    double getDisplayRefreshRate() const override;
    std::unique_ptr<Window> createWindow(const WindowSettings& settings) override;
    std::unique_ptr<DisplayLink> createDisplayLink(DisplayLink::Callback callback) override;
    std::unique_ptr<DisplayLink> createUnpacedDisplayLink(DisplayLink::Callback callback) override;
    void run(EventHandler& handler) override;
    void terminate() override;
    void setCursorVisible(bool visible) override;
    void warpCursor(float x, float y) override;
    bool openURL(const char* url) override;
    std::string showFilePanel(const FilePanelRequest& request) override;
    std::string getResourceDirectory() const override;
    std::unique_ptr<HidManager> createHidManager() override;
    void addRunLoopSource(RunLoopSource* source) override;
    void removeRunLoopSource(RunLoopSource* source) override;

    /** Called by a window as it goes. */
    void windowDestroyed(SdlWindow* window);

private:
    SdlApplication(std::uint32_t wakeEventType);
    SdlApplication(const SdlApplication&) = delete;
    SdlApplication& operator=(const SdlApplication&) = delete;

    // A cursor change asked for off the main thread, waiting for the event loop.
    struct CursorRequest
    {
        bool warp;
        bool visible;
        float x;
        float y;
    };

    int windowHeight() const;
    // SDL's cursor and the translator's expected warps belong to the main thread.
    bool onMainThread() const;
    void request(const CursorRequest& request);
    void applyCursorRequests();
    void showCursor(bool visible);
    void warpCursorNow(float x, float y);
    void wake();

    std::uint32_t _wakeEventType;
    std::thread::id _mainThread;
    std::mutex _cursorRequestLock;
    std::vector<CursorRequest> _cursorRequests;
    std::atomic<bool> _terminating{false};
    SdlWindow* _window = nullptr;
    SdlEventTranslator _translator;
    RunLoopSources _sources;
};

}
}

#endif
