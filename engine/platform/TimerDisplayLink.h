#ifndef GAMEPLAY_PLATFORM_TIMERDISPLAYLINK_H_
#define GAMEPLAY_PLATFORM_TIMERDISPLAYLINK_H_

#include "DisplayLink.h"
#include "FramePacer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace gameplay
{
namespace platform
{

/**
 * A display link driven by a timer at the refresh rate instead of the
 * display's retrace, which a virtual display (Xvfb) does not have. Late
 * ticks are skipped, not made up.
 *
 * An unpaced link (unpaced()) calls back again as soon as a callback returns:
 * for runs on a fixed clock, where game time does not follow the wall clock
 * and waiting for a refresh would only make them slower.
 *
 * Its thread starts with the first start() and lives until the link is
 * destroyed, so stop() and start() never create or join threads.
 */
class TimerDisplayLink : public DisplayLink
{
public:
    TimerDisplayLink(double rateHz, Callback callback);
    ~TimerDisplayLink() override;

    /** A link whose callbacks follow each other without a wait; null, logged, when callback is empty. */
    static std::unique_ptr<TimerDisplayLink> unpaced(Callback callback);

    bool start() override;
    void stop() override;
    bool isRunning() const override;

private:
    TimerDisplayLink(const TimerDisplayLink&) = delete;
    TimerDisplayLink& operator=(const TimerDisplayLink&) = delete;

    void threadMain();

    Callback _callback;
    FramePacer _pacer;
    bool _paced = true;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
    bool _running = false;
    bool _quitting = false;
};

}
}

#endif
