#ifndef GAMEPLAY_PLATFORM_EVENTHANDLER_H_
#define GAMEPLAY_PLATFORM_EVENTHANDLER_H_

#include "Event.h"

namespace gameplay
{
namespace platform
{

/** Receives the events of Application::run, one at a time, on the thread that runs the loop. */
class EventHandler
{
public:
    virtual ~EventHandler() = default;

    virtual void handleEvent(const Event& event) = 0;
};

}
}

#endif
