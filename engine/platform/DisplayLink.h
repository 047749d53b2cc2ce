#ifndef GAMEPLAY_PLATFORM_DISPLAYLINK_H_
#define GAMEPLAY_PLATFORM_DISPLAYLINK_H_

#include <functional>

namespace gameplay
{
namespace platform
{

/**
 * The frame clock: calls its callback once per display refresh on a thread of
 * its own (the frame thread) while it runs.
 *
 * stop() never waits for the callback, so it may be called from inside the
 * callback or while holding a lock the callback takes; once it returns, at
 * most the callback already under way runs, and no further one begins.
 * Destroying the link does wait for a callback under way, so do not destroy
 * it while holding a lock the callback takes.
 */
class DisplayLink
{
public:
    typedef std::function<void()> Callback;

    virtual ~DisplayLink() = default;

    /** Starts calling back; true when running afterwards (also when it already was). */
    virtual bool start() = 0;

    virtual void stop() = 0;

    virtual bool isRunning() const = 0;
};

}
}

#endif
