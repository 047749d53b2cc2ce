// A window that draws nothing, records what is asked of it and keeps a real context's thread rules.
#include "FakeWindow.h"

#include "FakeApplication.h"
#include "core/Logger.h"

namespace gameplay
{
namespace platform
{

// Models a window as plain state under two locks: _contextLock is the one clients hold around
// context use, and _mutex briefly guards the frame, title and counters. _owner tracks the thread
// the context is current on, which starts as the creating one; flush() and setSwapInterval() fail
// elsewhere. A window created full screen takes the main screen's frame and keeps the requested
// one for its return to windowed mode.
FakeWindow::FakeWindow(FakeApplication* application, const WindowSettings& settings)
    : _application(application), _settings(settings), _frame(settings.frame), _windowedFrame(settings.frame),
      _fullScreen(settings.fullScreen), _title(settings.title)
{
    if (_fullScreen && _application)
        _frame = _application->getMainScreenFrame();
    _owner.claim();
}

FakeWindow::~FakeWindow()
{
    if (_owner.isHeld() && !_owner.isHeldByCallingThread())
        GP_ERROR("Window destroyed while its OpenGL context is current on another thread.");
    if (_application)
        _application->windowDestroyed(this);
}

bool FakeWindow::makeCurrent()
{
    return _owner.claim();
}

void FakeWindow::releaseCurrent()
{
    _owner.release();
}

void FakeWindow::lockContext()
{
    // Taken before _mutex: a thread waiting here with _mutex held would block unlockContext(),
    // which needs _mutex to lower the depth, and both would hang.
    _contextLock.lock();
    std::lock_guard<std::mutex> lock(_mutex);
    ++_lockDepth;
}

void FakeWindow::unlockContext()
{
    {
        // Lowered before the context lock is released, so the next thread to lock does not add to
        // this one's count. Nested locks count too: two by one thread give 2.
        std::lock_guard<std::mutex> lock(_mutex);
        --_lockDepth;
    }
    _contextLock.unlock();
}

void FakeWindow::flush()
{
    if (!_owner.isHeldByCallingThread())
    {
        GP_ERROR("The OpenGL context is not current on this thread; nothing to present.");
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    ++_flushes;
}

bool FakeWindow::setSwapInterval(int interval)
{
    if (!_owner.isHeldByCallingThread())
    {
        GP_ERROR("The OpenGL context is not current on this thread.");
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _swapInterval = interval;
    return true;
}

void FakeWindow::getDrawableSize(int* width, int* height) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Either pointer may be null. The cast drops fractions, so a width of 800.9 gives 800.
    if (width)
        *width = static_cast<int>(_frame.width);
    if (height)
        *height = static_cast<int>(_frame.height);
}

void FakeWindow::setTitle(const char* title)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Null becomes an empty title, since a std::string cannot be assigned from a null pointer.
    _title = title ? title : "";
}

Frame FakeWindow::getFrame() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frame;
}

bool FakeWindow::setFullScreen(bool fullScreen)
{
    // Read before _mutex is taken, so the application is not called with the window's lock held.
    const Frame screen = _application ? _application->getMainScreenFrame() : Frame();
    std::lock_guard<std::mutex> lock(_mutex);
    // A repeated request must stop here, or it would save the screen's frame as the windowed one.
    // An 800 x 600 window goes to 1920 x 1080 and back to 800 x 600 even if full screen is
    // requested twice.
    if (fullScreen == _fullScreen)
        return true;
    if (fullScreen)
    {
        _windowedFrame = _frame;
        _frame = screen;
    }
    else
    {
        _frame = _windowedFrame;
    }
    _fullScreen = fullScreen;
    return true;
}

bool FakeWindow::isFullScreen() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _fullScreen;
}

void FakeWindow::raise()
{
    std::lock_guard<std::mutex> lock(_mutex);
    ++_raises;
}

int FakeWindow::flushCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _flushes;
}

int FakeWindow::swapInterval() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _swapInterval;
}

std::string FakeWindow::title() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _title;
}

int FakeWindow::raiseCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _raises;
}

int FakeWindow::contextLockDepth() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lockDepth;
}

void FakeWindow::setFrame(const Frame& frame)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // In full screen this leaves _windowedFrame alone, so the change is dropped on return to
    // windowed mode.
    _frame = frame;
}

}
}
