#ifndef STOPWATCH_H_
#define STOPWATCH_H_

/**
 * A stopwatch on the game clock (Game::getGameTime), in milliseconds: the
 * race timer, the countdown steps and the screens' input delays.
 *
 * A plain value: it runs from start() until stop() freezes it. One that was
 * never started counts from game time -1 ms; callers start theirs before
 * reading them.
 */
class Stopwatch
{
public:
    Stopwatch();

    /** Starts, or restarts, from the current game time. */
    void start();

    /** Freezes the elapsed time until the next start(); a second stop keeps the first value. */
    void stop();

    /** Milliseconds since start(), or the frozen value once stopped. */
    double elapsed() const;

    /** Whether at least milliseconds have elapsed. */
    bool hasElapsed(double milliseconds) const;

private:
    double _startTime;
    double _frozen;
    // Frozen at exactly 0 ms is still stopped, so the state is kept apart from the value.
    bool _running;
};

#endif
