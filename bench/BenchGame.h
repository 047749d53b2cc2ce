#ifndef GAMEPLAY_BENCH_BENCHGAME_H_
#define GAMEPLAY_BENCH_BENCHGAME_H_

#include "app/Game.h"
#include "physics/PhysicsController.h"

#include <cstdlib>

namespace gameplay
{
namespace bench
{

/**
 * A headless game that is made on first use and kept for the whole process
 * (OpenAL's null driver, no window).
 */
inline Game* headlessGame()
{
    class Headless : public Game
    {
    protected:
        void initialize() override {}
        void finalize() override {}
        void update(float) override {}
        void render(float) override {}
    };
    static Headless* game = nullptr;
    if (!game)
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        game = new Headless();
        game->run();
    }
    return game;
}

/** The physics controller of the headless game. */
inline PhysicsController* physics()
{
    return headlessGame()->getPhysicsController();
}

}
}

#endif
