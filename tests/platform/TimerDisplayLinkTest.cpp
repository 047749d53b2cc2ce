/*
 * Checks when TimerDisplayLink calls back, on which thread, and how stop() behaves inside the
 * callback or while the callback is blocked. Callbacks raise a mutex-guarded count and the test
 * thread waits on it with a bound, so no test depends on a fixed sleep. The last two tests check
 * their totals after the link's scope has closed, when its thread is joined and no tick can still
 * arrive.
 */
#include "TimerDisplayLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using gameplay::platform::DisplayLink;
using gameplay::platform::TimerDisplayLink;

namespace
{

/** Counts callbacks and lets the test wait for a number of them. */
class TickCounter
{
public:
    void tick()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_ticks;
        _thread = std::this_thread::get_id();
        _changed.notify_all();
    }

    bool waitFor(int ticks)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The condition is tested before the first wait too, so ticks that came before this call
        // count.
        return _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _ticks >= ticks; });
    }

    int ticks()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _ticks;
    }

    std::thread::id thread()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _thread;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _ticks = 0;
    std::thread::id _thread;
};

}

TEST(TimerDisplayLink, CallsBackOnAThreadOfItsOwnOnlyWhileRunning)
{
    TickCounter counter;
    TimerDisplayLink link(500.0, [&] { counter.tick(); });
    EXPECT_FALSE(link.isRunning());
    EXPECT_TRUE(link.start());
    EXPECT_TRUE(link.isRunning());
    ASSERT_TRUE(counter.waitFor(3));
    EXPECT_NE(std::this_thread::get_id(), counter.thread());

    link.stop();
    EXPECT_FALSE(link.isRunning());
    const int afterStop = counter.ticks();
    EXPECT_TRUE(link.start());
    ASSERT_TRUE(counter.waitFor(afterStop + 3)) << "a stopped link starts again";
}

TEST(TimerDisplayLink, StopFromInsideTheCallbackEndsTheTicks)
{
    TickCounter counter;
    // The callback needs the link it is being passed to, so it goes through a pointer that is set
    // before start().
    DisplayLink* self = nullptr;
    {
        TimerDisplayLink link(1000.0, [&] {
            counter.tick();
            self->stop();
        });
        self = &link;
        link.start();
        ASSERT_TRUE(counter.waitFor(1));
    } // joins the thread
    EXPECT_EQ(1, counter.ticks());
}

TEST(TimerDisplayLink, StopDoesNotWaitForACallbackBlockedOnTheCallersLock)
{
    // The frame thread takes the game lock in its callback; the main thread
    // stops the link while holding that lock.
    std::mutex gameLock;
    // Raised before the callback asks for gameLock, so the test can tell that a callback is under
    // way.
    TickCounter entered;
    int frames = 0;
    {
        TimerDisplayLink link(1000.0, [&] {
            entered.tick();
            std::lock_guard<std::mutex> lock(gameLock);
            ++frames;
        });
        {
            // This inner scope frees gameLock before the link is destroyed; otherwise the join
            // would wait for a callback that can never get the lock.
            std::lock_guard<std::mutex> lock(gameLock);
            link.start();
            ASSERT_TRUE(entered.waitFor(1));
            link.stop(); // must return although the callback waits for gameLock
        }
    }
    EXPECT_EQ(1, frames) << "the callback under way finishes; no other begins";
}
