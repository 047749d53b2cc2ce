#ifndef GAMEPLAY_PLATFORM_CONTEXTOWNER_H_
#define GAMEPLAY_PLATFORM_CONTEXTOWNER_H_

#include <mutex>
#include <thread>

namespace gameplay
{
namespace platform
{

/**
 * Remembers which thread an OpenGL context is current on. GLX refuses to make
 * a context current on a second thread (and reports it as an X error that
 * ends the process), so windows ask here first and refuse cleanly instead.
 */
class ContextOwner
{
public:
    /**
     * Claims the context for the calling thread. True when it was free or
     * already held here; false and an error logged when another thread holds it.
     */
    bool claim();

    /** Gives the context up if the calling thread holds it; returns whether it did. */
    bool release();

    bool isHeldByCallingThread() const;

    /** True when any thread holds the context. */
    bool isHeld() const;

private:
    mutable std::mutex _mutex;
    std::thread::id _owner;
};

}
}

#endif
