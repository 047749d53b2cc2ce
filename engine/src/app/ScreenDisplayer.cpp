// Keeps a script-drawn splash or loading screen up for at least a given time.
#include "app/ScreenDisplayer.h"

#include "app/Game.h"
#include "app/Platform.h"

namespace gameplay
{

static ScreenDisplayer* __displayer = nullptr;

ScreenDisplayer::ScreenDisplayer() : _time(0), _startTime(0.0)
{
}

ScreenDisplayer::~ScreenDisplayer()
{
    // Signed: a finish after the minimum time must not wrap round to a wait of days.
    const long long elapsed = static_cast<long long>(Game::getGameTime() - _startTime);
    const long long remaining = static_cast<long long>(_time) - elapsed;
    if (remaining > 0)
        Platform::sleep(static_cast<long>(remaining));
}

void ScreenDisplayer::start(const char* function, unsigned long time)
{
    if (!__displayer)
        __displayer = new ScreenDisplayer();
    __displayer->_time = time;
    if (Game* game = Game::getInstance())
        game->renderOnce(function);
    // Taken after drawing, so the drawing does not count against the time shown. The drawing function may
    // have finished the screen already, or shut the game down.
    if (__displayer)
        __displayer->_startTime = Game::getGameTime();
}

void ScreenDisplayer::finish()
{
    ScreenDisplayer* displayer = __displayer;
    __displayer = nullptr;
    delete displayer;
}

void ScreenDisplayer::discard()
{
    ScreenDisplayer* displayer = __displayer;
    __displayer = nullptr;
    if (!displayer)
        return;
    displayer->_time = 0;
    delete displayer;
}

}
