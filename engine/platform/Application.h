#ifndef GAMEPLAY_PLATFORM_APPLICATION_H_
#define GAMEPLAY_PLATFORM_APPLICATION_H_

#include "DisplayLink.h"
#include "EventHandler.h"
#include "FilePanelRequest.h"
#include "Frame.h"
#include "HidManager.h"
#include "RunLoopSource.h"
#include "Window.h"
#include "WindowSettings.h"

#include <memory>
#include <string>

namespace gameplay
{
namespace platform
{

/**
 * The process's connection to the windowing system: screens, windows, the
 * event loop, the cursor and a few desktop services.
 *
 * One application exists at a time. Its methods run on the thread that
 * created it (the main thread), except terminate(), setCursorVisible() and
 * warpCursor().
 */
class Application
{
public:
    virtual ~Application() = default;

    /** The main screen in screen points; an empty frame when there is no screen. */
    virtual Frame getMainScreenFrame() const = 0;

    /** The main screen's refresh rate in Hz; 0 when unknown. */
    virtual double getDisplayRefreshRate() const = 0;

    /**
     * Creates a window with an OpenGL context of the given pixel format; the
     * context is current on the calling thread when this returns. Returns null
     * and logs a warning when the system refuses the pixel format (the caller
     * may retry with fewer samples), or an error for any other failure.
     */
    virtual std::unique_ptr<Window> createWindow(const WindowSettings& settings) = 0;

    /**
     * Creates a stopped frame clock at the display's refresh rate (60 Hz when
     * unknown). Returns null and logs when callback is empty.
     */
    virtual std::unique_ptr<DisplayLink> createDisplayLink(DisplayLink::Callback callback) = 0;

    /**
     * Creates a stopped frame clock that calls back again as soon as each
     * callback returns, for runs whose game time does not follow the wall
     * clock. Returns null and logs when callback is empty.
     */
    virtual std::unique_ptr<DisplayLink> createUnpacedDisplayLink(DisplayLink::Callback callback) = 0;

    /** Delivers events to handler until terminate() is called or the system asks the process to quit. */
    virtual void run(EventHandler& handler) = 0;

    /** Makes run() return after the event being handled; any thread may call it, without waiting. */
    virtual void terminate() = 0;

    /**
     * Any thread may ask for the cursor's changes (the game captures the
     * mouse from its frames): off the main thread a request is handed to the
     * event loop, which applies the requests in order between events.
     */
    virtual void setCursorVisible(bool visible) = 0;

    /**
     * Moves the pointer to a point in screen coordinates without reporting a
     * mouse move for the jump. Any thread, as setCursorVisible.
     */
    virtual void warpCursor(float x, float y) = 0;

    /** Opens url with the desktop's default application. Returns false (logging) when it cannot. */
    virtual bool openURL(const char* url) = 0;

    /** Asks the user for a file and returns its absolute path; "" when cancelled or when no panel can be shown. */
    virtual std::string showFilePanel(const FilePanelRequest& request) = 0;

    /** The folder the game's resources are read from, ending with "/". */
    virtual std::string getResourceDirectory() const = 0;

    /** A new, closed manager of the system's game pads and joysticks. */
    virtual std::unique_ptr<HidManager> createHidManager() = 0;

    /** run() calls source's perform() while source is added; adding it twice adds it once. */
    virtual void addRunLoopSource(RunLoopSource* source) = 0;
    virtual void removeRunLoopSource(RunLoopSource* source) = 0;
};

}
}

#endif
