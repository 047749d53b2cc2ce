#ifndef GAMEPLAY_TEST_LOCKPROBE_H_
#define GAMEPLAY_TEST_LOCKPROBE_H_

#include <mutex>
#include <thread>

namespace gameplay
{
namespace test
{

/** Whether some thread holds lock, asked from another one (a recursive lock always gives itself to its holder). */
inline bool heldByAnotherThread(std::recursive_mutex& lock)
{
    bool held = false;
    std::thread([&]() {
        held = !lock.try_lock();
        if (!held)
            lock.unlock();
    }).join();
    return held;
}

}
}

#endif
