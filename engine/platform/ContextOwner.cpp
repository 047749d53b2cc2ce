// Which thread holds a GL context current, so a second thread is refused before GLX ends the process.
#include "ContextOwner.h"

#include "core/Logger.h"

namespace gameplay
{
namespace platform
{

// Claiming again from the owning thread succeeds but is not counted, so a single release() gives
// the context up.
bool ContextOwner::claim()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const std::thread::id self = std::this_thread::get_id();
    // A default-constructed id stands for no owner; it never equals a running thread's id.
    if (_owner != std::thread::id() && _owner != self)
    {
        GP_ERROR("The OpenGL context is current on another thread; release it there first.");
        return false;
    }
    _owner = self;
    return true;
}

bool ContextOwner::release()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Also refuses when no thread holds the context, so a second release() returns false.
    if (_owner != std::this_thread::get_id())
        return false;
    _owner = std::thread::id();
    return true;
}

bool ContextOwner::isHeldByCallingThread() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _owner == std::this_thread::get_id();
}

bool ContextOwner::isHeld() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _owner != std::thread::id();
}

}
}
