#ifndef GAMEPLAY_SCREENDISPLAYER_H_
#define GAMEPLAY_SCREENDISPLAYER_H_

namespace gameplay
{

/**
 * Keeps a screen drawn by a script function (a splash or loading screen)
 * visible for at least a given time: start draws it once and notes when;
 * finish, once the work it covered is done, waits out the rest of the time.
 *
 *     ScreenDisplayer::start("drawSplash", 2000);
 *     loadLevel();
 *     ScreenDisplayer::finish();  // returns no sooner than 2 s after the splash was drawn
 *
 * The wait blocks the calling thread (normally the frame thread), and with
 * it the frames and the input waiting for them.
 */
class ScreenDisplayer
{
public:
    ScreenDisplayer();

    /** Sleeps whatever is left of the minimum time; nothing when it has passed. */
    ~ScreenDisplayer();

    /**
     * Draws one frame with the script function and starts the minimum time of
     * time milliseconds. A second start before finish restarts the same screen.
     */
    static void start(const char* function, unsigned long time);

    /** Waits out the screen's minimum time and forgets it; nothing without a start. */
    static void finish();

    /** Forgets a screen started and not finished, without waiting: the game goes. */
    static void discard();

private:
    ScreenDisplayer(const ScreenDisplayer&) = delete;
    ScreenDisplayer& operator=(const ScreenDisplayer&) = delete;

    unsigned long _time;
    double _startTime;
};

}

#endif
