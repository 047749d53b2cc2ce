// The application over SDL2: video start-up (X11 when DISPLAY is set), windows and display links,
// the event loop with its run loop sources, cursor requests, URLs and file panels.
#include "SdlApplication.h"

#include "core/Logger.h"
#include "EvdevHidManager.h"
#include "SdlWindow.h"
#include "TimerDisplayLink.h"
#include "ZenityFilePanel.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace gameplay
{
namespace platform
{

namespace
{

// Claimed in create(), given back on each failed start and at the end of the destructor, so a new
// application can follow an old one. Being atomic, it lets only one of two racing create() calls
// through.
std::atomic<bool> applicationExists{false};

// How long the loop waits for an event while sources need performing.
const int SOURCE_INTERVAL_MS = 4;

// SDL keeps these attributes globally and reads them while it creates the window and context, so
// createWindow calls this before both. The reset keeps settings of an earlier, refused format from
// carrying over.
void setPixelFormatAttributes(const PixelFormat& format)
{
    SDL_GL_ResetAttributes();
    int red = 8;
    int green = 8;
    int blue = 8;
    // Sizes 24 and 32 both keep 8 bits a channel. Below that, 16 gives 5, 6 and 5, while 15 gives
    // 5 each and 12 gives 4 each.
    if (format.colorSize < 24)
    {
        // 16 bits is 5-6-5; anything smaller splits evenly.
        red = blue = format.colorSize == 16 ? 5 : format.colorSize / 3;
        green = format.colorSize == 16 ? 6 : format.colorSize / 3;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphaSize);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthSize);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilSize);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.sampleBuffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
    // -1 leaves the choice to the system; 0 would insist on a software renderer.
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, format.accelerated ? 1 : -1);
    // The engine draws with fixed-function calls too; a core context would reject them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

bool startVideo()
{
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}

std::unique_ptr<SdlApplication> SdlApplication::create()
{
    // A refused connection comes back at once; the server gets a moment before the next.
    return create(Backoff(std::chrono::seconds(20), std::chrono::milliseconds(50), std::chrono::seconds(1)));
}

std::unique_ptr<SdlApplication> SdlApplication::create(const Backoff& connecting)
{
    // Tests and claims the flag in one step. From here on each failing return has to clear it, or
    // no later create() could succeed.
    if (applicationExists.exchange(true))
    {
        GP_ERROR("An application already exists; SDL serves one per process.");
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display)
        display = "";
    // SDL_VIDEODRIVER, from the environment or set by the program, is the user's choice.
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool chosen = requested && *requested;
    // Only an X11 start is retried below. A requested driver overrides DISPLAY: with "wayland"
    // requested and DISPLAY set to ":0", this is false and a failed start is final. An empty
    // DISPLAY counts as unset.
    const bool onX11 = chosen ? std::strcmp(requested, "x11") == 0 : *display != '\0';
    // Told for this start only, so SDL's settings stay as the user left them.
    if (!chosen && onX11)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    bool started = startVideo();
    const double patience = std::chrono::duration<double>(connecting.patience()).count();
    if (!started && onX11)
    {
        GP_WARN("Waiting up to %g s for the X display '%s': %s", patience, display, SDL_GetError());
        started = connecting.retry(&startVideo);
        if (!started)
            GP_ERROR("No connection to the X display '%s' in %g s: %s", display, patience, SDL_GetError());
    }
    else if (!started)
    {
        GP_ERROR("Cannot start SDL video: %s", SDL_GetError());
    }
    // Reached after success and failure alike, so the hint does not outlive this start.
    if (!chosen && onX11)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started)
    {
        applicationExists = false;
        return nullptr;
    }
    // The registered type lets run() tell the events pushed by wake() from real input. SDL returns
    // the largest Uint32 when its user event range is used up.
    const Uint32 wakeEventType = SDL_RegisterEvents(1);
    if (wakeEventType == static_cast<Uint32>(-1))
    {
        GP_ERROR("SDL has no user event type left.");
        // Video is already running at this point, so it is shut down before the flag lets another
        // create() in.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        applicationExists = false;
        return nullptr;
    }
    // Characters come from the keys themselves; an input method would only hold keys back.
    SDL_StopTextInput();
    return std::unique_ptr<SdlApplication>(new SdlApplication(wakeEventType));
}

// The constructing thread becomes the main thread. It has to be the one that calls run(), because
// request() carries out cursor changes directly on this thread and leaves them to the loop from
// others.
SdlApplication::SdlApplication(std::uint32_t wakeEventType)
    : _wakeEventType(wakeEventType), _mainThread(std::this_thread::get_id())
{
}

SdlApplication::~SdlApplication()
{
    if (_window)
        GP_WARN("Application destroyed before its window.");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    // Released last, so a create() on another thread cannot start SDL while it is still shutting
    // down.
    applicationExists = false;
}

// Display 0 stands for the main screen. Without a display, or when its bounds cannot be read, the
// frame stays all zero, which createWindow turns into a size of 1 x 1.
Frame SdlApplication::getMainScreenFrame() const
{
    Frame frame;
    SDL_Rect bounds;
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0)
        return frame;
    frame.x = static_cast<float>(bounds.x);
    frame.y = static_cast<float>(bounds.y);
    frame.width = static_cast<float>(bounds.w);
    frame.height = static_cast<float>(bounds.h);
    return frame;
}

// Returns 0.0 when the rate is unknown, a value FramePacer paces at 60 Hz.
double SdlApplication::getDisplayRefreshRate() const
{
    SDL_DisplayMode mode;
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetCurrentDisplayMode(0, &mode) != 0)
        return 0.0;
    return mode.refresh_rate > 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
}

// Sets the format attributes, then creates the window, then its context. A refused format gives
// null with just a warning, since the caller may try again with fewer samples.
std::unique_ptr<Window> SdlApplication::createWindow(const WindowSettings& settings)
{
    int x = static_cast<int>(settings.frame.x);
    int y = static_cast<int>(settings.frame.y);
    int width = static_cast<int>(settings.frame.width);
    int height = static_cast<int>(settings.frame.height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (settings.fullScreen)
    {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The size is the screen's; SDL still wants a valid one to start from.
        const Frame screen = getMainScreenFrame();
        x = static_cast<int>(screen.x);
        y = static_cast<int>(screen.y);
        width = screen.width > 0 ? static_cast<int>(screen.width) : 1;
        height = screen.height > 0 ? static_cast<int>(screen.height) : 1;
    }
    else
    {
        // Checked after the cut to whole numbers, so a width of 0.9 counts as 0 and is refused.
        if (width <= 0 || height <= 0)
        {
            GP_ERROR("Window size must be positive, got %d x %d.", width, height);
            return nullptr;
        }
        if (settings.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
    }

    const PixelFormat& format = settings.pixelFormat;
    setPixelFormatAttributes(format);
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags);
    if (!window)
    {
        GP_WARN("Pixel format (colour %d, alpha %d, depth %d, stencil %d, %d sample buffers, %d samples) refused: %s",
                format.colorSize, format.alphaSize, format.depthSize, format.stencilSize, format.sampleBuffers,
                format.samples, SDL_GetError());
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        GP_WARN("No OpenGL context for the pixel format (%d samples): %s", format.samples, SDL_GetError());
        // Nothing owns the SDL window yet, so it is destroyed by hand here.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<SdlWindow> result(new SdlWindow(this, window, context));
    // A plain pointer; the caller owns the window. It serves cursor warps and event translation
    // until windowDestroyed() clears it or a later window replaces it.
    _window = result.get();
    return result;
}

std::unique_ptr<DisplayLink> SdlApplication::createDisplayLink(DisplayLink::Callback callback)
{
    // Calling an empty std::function throws, so it is refused here rather than at the first tick.
    if (!callback)
    {
        GP_ERROR("A display link needs a callback.");
        return nullptr;
    }
    return std::unique_ptr<DisplayLink>(new TimerDisplayLink(getDisplayRefreshRate(), std::move(callback)));
}

std::unique_ptr<DisplayLink> SdlApplication::createUnpacedDisplayLink(DisplayLink::Callback callback)
{
    return TimerDisplayLink::unpaced(std::move(callback));
}

// Runs until terminate(), a quit event or a failed wait. If terminate() has already been called,
// it returns without waiting.
void SdlApplication::run(EventHandler& handler)
{
    SDL_Event sdlEvent;
    while (!_terminating)
    {
        // Done before each wait, so a request queued by another thread is carried out once its
        // wake() has ended the previous wait.
        applyCursorRequests();
        if (!_sources.empty())
        {
            const int received = SDL_WaitEventTimeout(&sdlEvent, SOURCE_INTERVAL_MS);
            // Performed whether or not an event came, so a steady stream of events cannot starve
            // the sources.
            _sources.performAll();
            // On a timeout sdlEvent was not filled in and must not be read.
            if (!received)
                continue;
        }
        else if (!SDL_WaitEvent(&sdlEvent))
        {
            GP_ERROR("Waiting for events failed: %s", SDL_GetError());
            return;
        }
        if (sdlEvent.type == SDL_QUIT)
            return;
        // A wake event has done its work by ending the wait; the next pass looks at _terminating
        // and the cursor requests.
        if (sdlEvent.type == _wakeEventType)
            continue;
        Event event;
        if (_translator.translate(sdlEvent, windowHeight(), &event))
            handler.handleEvent(event);
    }
}

void SdlApplication::terminate()
{
    // Set before waking: the other way round, the loop could wake, still see false and block
    // again.
    _terminating = true;
    wake();
}

void SdlApplication::wake()
{
    // Wakes a run() blocked in SDL_WaitEvent; SDL_PushEvent may be called from any thread.
    SDL_Event event;
    SDL_zero(event);
    event.type = _wakeEventType;
    SDL_PushEvent(&event);
}

void SdlApplication::setCursorVisible(bool visible)
{
    request({false, visible, 0.0f, 0.0f});
}

void SdlApplication::warpCursor(float x, float y)
{
    request({true, false, x, y});
}

bool SdlApplication::onMainThread() const
{
    return std::this_thread::get_id() == _mainThread;
}

void SdlApplication::request(const CursorRequest& request)
{
    {
        // The lock ends with this block because applyCursorRequests() takes the same mutex, which
        // cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(_cursorRequestLock);
        _cursorRequests.push_back(request);
    }
    // On the main thread at once, after any request still waiting; elsewhere the loop does it soon.
    if (onMainThread())
        applyCursorRequests();
    else
        wake();
}

void SdlApplication::applyCursorRequests()
{
    std::vector<CursorRequest> requests;
    {
        std::lock_guard<std::mutex> lock(_cursorRequestLock);
        // The swap empties the shared list under the lock, and the SDL calls follow without it.
        // Requests posted meanwhile wait for the next call, and the order of posting is kept.
        requests.swap(_cursorRequests);
    }
    for (const CursorRequest& request : requests)
    {
        if (request.warp)
            warpCursorNow(request.x, request.y);
        else
            showCursor(request.visible);
    }
}

void SdlApplication::showCursor(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlApplication::warpCursorNow(float x, float y)
{
    if (!_window)
    {
        SDL_WarpMouseGlobal(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    // Warping inside the window lets us recognise the motion event the jump causes.
    const Frame frame = _window->getFrame();
    // From screen points to window points: with the frame at (100, 50), a warp to (400, 300)
    // becomes (300, 250).
    const int localX = static_cast<int>(x - frame.x);
    const int localY = static_cast<int>(y - frame.y);
    // Announced before the warp, so the translator knows the position by the time the resulting
    // motion event reaches it.
    _translator.expectWarp(localX, localY);
    SDL_WarpMouseInWindow(_window->sdlWindow(), localX, localY);
}

bool SdlApplication::openURL(const char* url)
{
    if (!url || !*url)
    {
        GP_ERROR("No URL given.");
        return false;
    }
    // Success means the URL was handed over, not that a page has opened.
    if (SDL_OpenURL(url) != 0)
    {
        GP_ERROR("Cannot open '%s': %s", url, SDL_GetError());
        return false;
    }
    return true;
}

std::string SdlApplication::showFilePanel(const FilePanelRequest& request)
{
    return ZenityFilePanel::show(request);
}

std::string SdlApplication::getResourceDirectory() const
{
    char* base = SDL_GetBasePath();
    if (!base)
    {
        GP_ERROR("The executable's folder is unknown: %s", SDL_GetError());
        return "";
    }
    std::string directory(base);
    // SDL allocated the path, so it goes back through SDL_free once copied.
    SDL_free(base);
    // The result ends in a slash, so a file name can be appended directly; only the failure above
    // returns an empty string.
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

std::unique_ptr<HidManager> SdlApplication::createHidManager()
{
    return std::unique_ptr<HidManager>(new EvdevHidManager("/dev/input"));
}

// The list has no lock, so add and remove sources on the loop's thread; doing so inside perform()
// works. The source is not owned and must be removed before it is destroyed.
void SdlApplication::addRunLoopSource(RunLoopSource* source)
{
    _sources.add(source);
}

void SdlApplication::removeRunLoopSource(RunLoopSource* source)
{
    _sources.remove(source);
}

void SdlApplication::windowDestroyed(SdlWindow* window)
{
    // Compared first, so the end of an older window does not clear a newer one.
    if (_window == window)
        _window = nullptr;
}

int SdlApplication::windowHeight() const
{
    return _window ? static_cast<int>(_window->getFrame().height) : 0;
}

}
}
