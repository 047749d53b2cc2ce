#ifndef GAMEPLAY_BENCH_BENCHGAME_H_
#define GAMEPLAY_BENCH_BENCHGAME_H_

#include "app/Game.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"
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

/** Starts batch with the headless game's viewport projection (pixels from the top left), as a form does. */
inline void startWithViewport(SpriteBatch* batch)
{
    const Rectangle& viewport = headlessGame()->getViewport();
    Matrix projection;
    Matrix::createOrthographicOffCenter(0.0f, viewport.width, viewport.height, 0.0f, 0.0f, 1.0f, &projection);
    batch->setProjectionMatrix(projection);
    batch->start();
}

/** The physics controller of the headless game. */
inline PhysicsController* physics()
{
    return headlessGame()->getPhysicsController();
}

}
}

#endif
