// An SDL window with its compatibility-profile GL context: making it current, the context lock, swaps.
#include "SdlWindow.h"

#include "core/Logger.h"
#include "SdlApplication.h"

#include <SDL.h>

namespace gameplay
{
namespace platform
{

// The context is already current here, and claiming it records that. The other methods ask _owner
// rather than SDL, so without the claim flush and setSwapInterval would refuse to work.
SdlWindow::SdlWindow(SdlApplication* application, SDL_Window* window, void* context)
    : _application(application), _window(window), _context(context)
{
    _owner.claim();
}

SdlWindow::~SdlWindow()
{
    if (_owner.isHeld() && !_owner.isHeldByCallingThread())
        GP_ERROR("Window destroyed while its OpenGL context is current on another thread.");
    // Does nothing unless this thread holds the context. The order matters: detach, delete the
    // context, then destroy the window it was used with.
    releaseCurrent();
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    _application->windowDestroyed(this);
}

bool SdlWindow::makeCurrent()
{
    // Ownership is settled before SDL is called, so a thread that is refused never touches the
    // context.
    if (!_owner.claim())
        return false;
    if (SDL_GL_MakeCurrent(_window, _context) != 0)
    {
        // Gives the claim back, or a failed attempt would keep other threads out.
        _owner.release();
        GP_ERROR("Cannot make the OpenGL context current: %s", SDL_GetError());
        return false;
    }
    return true;
}

void SdlWindow::releaseCurrent()
{
    if (!_owner.isHeldByCallingThread())
        return;
    // Detach in GLX before another thread may claim it.
    SDL_GL_MakeCurrent(_window, nullptr);
    _owner.release();
}

// This lock is separate from _owner: taking it does not make the context current. The mutex is
// recursive, so each lock needs its own unlock on the same thread.
void SdlWindow::lockContext()
{
    _contextLock.lock();
}

void SdlWindow::unlockContext()
{
    _contextLock.unlock();
}

void SdlWindow::flush()
{
    if (!_owner.isHeldByCallingThread())
    {
        GP_ERROR("The OpenGL context is not current on this thread; nothing to present.");
        return;
    }
    SDL_GL_SwapWindow(_window);
}

bool SdlWindow::setSwapInterval(int interval)
{
    if (!_owner.isHeldByCallingThread())
    {
        GP_ERROR("The OpenGL context is not current on this thread.");
        return false;
    }
    if (SDL_GL_SetSwapInterval(interval) != 0)
    {
        // Virtual displays have no swap control at all; saying so once is enough.
        if (!_swapIntervalRefused)
            GP_WARN("Swap interval %d refused: %s", interval, SDL_GetError());
        // Never cleared, so later refusals return false silently, even for another interval.
        _swapIntervalRefused = true;
        return false;
    }
    return true;
}

// Either pointer may be null when only one dimension is wanted.
void SdlWindow::getDrawableSize(int* width, int* height) const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void SdlWindow::setTitle(const char* title)
{
    SDL_SetWindowTitle(_window, title ? title : "");
}

Frame SdlWindow::getFrame() const
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    SDL_GetWindowSize(_window, &w, &h);
    Frame frame;
    frame.x = static_cast<float>(x);
    frame.y = static_cast<float>(y);
    frame.width = static_cast<float>(w);
    frame.height = static_cast<float>(h);
    return frame;
}

bool SdlWindow::setFullScreen(bool fullScreen)
{
    if (SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    {
        GP_ERROR("Cannot %s full screen: %s", fullScreen ? "enter" : "leave", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlWindow::isFullScreen() const
{
    // The desktop value consists of the plain full-screen bit plus another, so the whole mask is
    // compared; a test for non-zero would also accept a window in exclusive full screen.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::raise()
{
    SDL_RaiseWindow(_window);
}

}
}
