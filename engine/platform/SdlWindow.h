#ifndef GAMEPLAY_PLATFORM_SDLWINDOW_H_
#define GAMEPLAY_PLATFORM_SDLWINDOW_H_

#include "ContextOwner.h"
#include "Window.h"

#include <mutex>

struct SDL_Window;

namespace gameplay
{
namespace platform
{

class SdlApplication;

/** An SDL window with its compatibility-profile OpenGL context. Made by SdlApplication::createWindow. */
class SdlWindow : public Window
{
public:
    /** Takes ownership of window and context; the context is current on the calling thread. */
    SdlWindow(SdlApplication* application, SDL_Window* window, void* context);
    ~SdlWindow() override;

    bool makeCurrent() override;
    void releaseCurrent() override;
    void lockContext() override;
    void unlockContext() override;
    void flush() override;
    bool setSwapInterval(int interval) override;
    void getDrawableSize(int* width, int* height) const override;
    void setTitle(const char* title) override;
    Frame getFrame() const override;
    bool setFullScreen(bool fullScreen) override;
    bool isFullScreen() const override;
    void raise() override;

    SDL_Window* sdlWindow() const { return _window; }

private:
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlApplication* _application;
    SDL_Window* _window;
    void* _context;
    ContextOwner _owner;
    std::recursive_mutex _contextLock;
    bool _swapIntervalRefused = false;
};

}
}

#endif
