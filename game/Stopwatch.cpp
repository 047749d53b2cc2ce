/*
 * Measures time by subtracting a stored start from the game clock.
 */
#include "Stopwatch.h"

#include "gameplay.h"

using gameplay::Game;

Stopwatch::Stopwatch() : _startTime(-1.0), _frozen(-1.0), _running(true)
{
}

void Stopwatch::start()
{
    _frozen = -1.0;
    _running = true;
    _startTime = Game::getGameTime();
}

void Stopwatch::stop()
{
    // Must come before the flag is cleared: elapsed() would otherwise return the old _frozen.
    _frozen = elapsed();
    _running = false;
}

double Stopwatch::elapsed() const
{
    return _running ? Game::getGameTime() - _startTime : _frozen;
}

bool Stopwatch::hasElapsed(double milliseconds) const
{
    return elapsed() >= milliseconds;
}
