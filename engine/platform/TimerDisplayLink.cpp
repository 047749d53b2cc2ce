// A display link ticked by a timer thread at the refresh rate (or unpaced), for displays without a retrace.
#include "TimerDisplayLink.h"

#include "core/Logger.h"

#include <chrono>

namespace gameplay
{
namespace platform
{

namespace
{

// A monotonic clock, so setting the system time neither delays nor hurries ticks.
typedef std::chrono::steady_clock Clock;

std::int64_t nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

Clock::time_point toTimePoint(std::int64_t nanoseconds)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

}

TimerDisplayLink::TimerDisplayLink(double rateHz, Callback callback)
    : _callback(std::move(callback)), _pacer(rateHz)
{
}

std::unique_ptr<TimerDisplayLink> TimerDisplayLink::unpaced(Callback callback)
{
    if (!callback)
    {
        GP_ERROR("A display link needs a callback.");
        return nullptr;
    }
    std::unique_ptr<TimerDisplayLink> link(new TimerDisplayLink(0.0, std::move(callback)));
    // Set before any thread exists, so no lock is needed. It makes threadMain skip the pacer's
    // deadlines, so the rate of 0 is never waited on.
    link->_paced = false;
    return link;
}

TimerDisplayLink::~TimerDisplayLink()
{
    {
        // Changing the flags under the mutex keeps the thread from missing the wake-up between
        // testing them and going to sleep.
        std::lock_guard<std::mutex> lock(_mutex);
        _quitting = true;
        _running = false;
    }
    _wake.notify_all();
    if (!_thread.joinable())
        return;
    if (_thread.get_id() == std::this_thread::get_id())
    {
        // Joining itself would never return; the thread ends after this callback.
        GP_ERROR("Display link destroyed from its own callback; its thread is left to end by itself.");
        _thread.detach();
        return;
    }
    _thread.join();
}

bool TimerDisplayLink::start()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_running)
        return true;
    _running = true;
    // Starts the schedule afresh, so time spent stopped is not taken for lateness.
    _pacer.reset(nowNanoseconds());
    if (!_thread.joinable())
        _thread = std::thread(&TimerDisplayLink::threadMain, this);
    else
        _wake.notify_all();
    return true;
}

// Does not wait for the thread: a callback already under way may still be running when this
// returns.
void TimerDisplayLink::stop()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _running = false;
    }
    _wake.notify_all();
}

bool TimerDisplayLink::isRunning() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _running;
}

// Holds the mutex except while waiting and during the callback, so the callback may itself call
// start, stop or isRunning.
void TimerDisplayLink::threadMain()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quitting)
    {
        if (!_running)
        {
            _wake.wait(lock, [this] { return _running || _quitting; });
            continue;
        }
        if (_paced)
        {
            // Waking early (start, stop, spurious) just goes round again.
            if (_wake.wait_until(lock, toTimePoint(_pacer.nextDeadline())) != std::cv_status::timeout)
                continue;
            // The deadline can pass just as stop or the destructor changes the flags, so they are
            // tested again before ticking.
            if (!_running || _quitting)
                continue;
            _pacer.tick(nowNanoseconds());
        }
        lock.unlock();
        _callback();
        lock.lock();
    }
}

}
}
