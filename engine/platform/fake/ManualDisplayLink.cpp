// A display link that calls back only when the test calls tick().
#include "ManualDisplayLink.h"

#include "FakeApplication.h"

namespace gameplay
{
namespace platform
{

// Lets the test pace frames: tick() runs the callback on the calling thread, and only between
// start() and stop(). A rate of zero or less becomes 60.
ManualDisplayLink::ManualDisplayLink(FakeApplication* application, double rateHz, Callback callback)
    : _application(application), _rate(rateHz > 0.0 ? rateHz : 60.0), _callback(std::move(callback))
{
}

ManualDisplayLink::~ManualDisplayLink()
{
    if (_application)
        _application->displayLinkDestroyed(this);
}

bool ManualDisplayLink::start()
{
    _running = true;
    return true;
}

void ManualDisplayLink::stop()
{
    _running = false;
}

bool ManualDisplayLink::isRunning() const
{
    return _running;
}

bool ManualDisplayLink::tick()
{
    if (!_running)
        return false;
    // Counted before the callback, so tickCount() read inside the first one gives 1.
    ++_ticks;
    _callback();
    return true;
}

}
}
