#ifndef GAMEPLAY_TIMELISTENER_H_
#define GAMEPLAY_TIMELISTENER_H_

namespace gameplay
{

/**
 * Receives the time events scheduled with Game::schedule.
 *
 * The game never owns or deletes a listener it is given, so the destructor
 * is protected rather than virtual: nobody deletes through this base.
 */
class TimeListener
{
public:
    /**
     * Called once, in the first frame whose game time reaches the event's
     * time. timeDiff is how many whole milliseconds late that frame is.
     */
    virtual void timeEvent(long timeDiff, void* cookie) = 0;

protected:
    ~TimeListener() = default;
};

}

#endif
