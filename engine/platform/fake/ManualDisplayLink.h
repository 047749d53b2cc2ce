#ifndef GAMEPLAY_PLATFORM_MANUALDISPLAYLINK_H_
#define GAMEPLAY_PLATFORM_MANUALDISPLAYLINK_H_

#include "DisplayLink.h"

namespace gameplay
{
namespace platform
{

class FakeApplication;

/** A display link for tests: it calls back only when the test calls tick(), on the test's thread. */
class ManualDisplayLink : public DisplayLink
{
public:
    /** application may be null; otherwise it forgets this link when the link goes. */
    ManualDisplayLink(FakeApplication* application, double rateHz, Callback callback);
    ~ManualDisplayLink() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override;

    /** Calls back once if running; returns whether it did. */
    bool tick();

    /** Callbacks made so far. */
    int tickCount() const { return _ticks; }

    /** Called by the application as it goes. */
    void detachApplication() { _application = nullptr; }

    /** The rate it was made for: the display's, or 60 Hz when that is unknown. */
    double rate() const { return _rate; }

private:
    FakeApplication* _application;
    double _rate;
    Callback _callback;
    bool _running = false;
    int _ticks = 0;
};

}
}

#endif
