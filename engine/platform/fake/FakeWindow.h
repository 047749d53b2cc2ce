#ifndef GAMEPLAY_PLATFORM_FAKEWINDOW_H_
#define GAMEPLAY_PLATFORM_FAKEWINDOW_H_

#include "ContextOwner.h"
#include "Window.h"
#include "WindowSettings.h"

#include <mutex>
#include <string>

namespace gameplay
{
namespace platform
{

class FakeApplication;

/**
 * A window for tests: draws nothing and records what is asked of it.
 * Its context follows the same thread rules as a real one (current on one
 * thread at a time, flush only where current), so a test can catch misuse.
 */
class FakeWindow : public Window
{
public:
    /** application may be null; otherwise it forgets this window when the window goes. The context starts current here. */
    FakeWindow(FakeApplication* application, const WindowSettings& settings);
    ~FakeWindow() override;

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

    /** The settings it was created with. */
    const WindowSettings& settings() const { return _settings; }

    /** Flushes made with the context current on the calling thread. */
    int flushCount() const;
    /** The last swap interval set; -1 before any. */
    int swapInterval() const;
    std::string title() const;
    int raiseCount() const;
    bool isCurrentOnCallingThread() const { return _owner.isHeldByCallingThread(); }
    /** How deeply the context lock is held; 0 when free. */
    int contextLockDepth() const;

    /** Called by the application as it goes. */
    void detachApplication() { _application = nullptr; }

    /** Moves or resizes the window as the user would; the drawable follows the size. */
    void setFrame(const Frame& frame);

private:
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    FakeApplication* _application;
    WindowSettings _settings;
    ContextOwner _owner;
    std::recursive_mutex _contextLock;
    mutable std::mutex _mutex;
    Frame _frame;
    Frame _windowedFrame;
    bool _fullScreen;
    std::string _title;
    int _flushes = 0;
    int _swapInterval = -1;
    int _raises = 0;
    int _lockDepth = 0;
};

}
}

#endif
