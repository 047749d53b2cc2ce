#ifndef GAMEPLAY_BENCH_BENCHGAME_H_
#define GAMEPLAY_BENCH_BENCHGAME_H_

#include "app/Game.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"
#include "physics/PhysicsController.h"
#include "ui/Theme.h"

#include "GLBenchWorld.h"

#include <cstdlib>
#include <memory>

namespace gameplay
{
namespace bench
{

/** A game that does nothing of its own: the engine's controllers are what a benchmark measures. */
class HeadlessGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

/**
 * A headless game that is made on first use and kept for the whole process
 * (OpenAL's null driver, no window).
 */
inline Game* headlessGame()
{
    static HeadlessGame* game = nullptr;
    if (!game)
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        game = new HeadlessGame();
        game->run();
    }
    return game;
}

/**
 * The headless game while it is the game instance, through which the engine
 * reaches its controllers (a body is made in the instance's physics world, an
 * agent joins its AI controller, a clip plays on its animation controller);
 * null when another game has taken its place, so that a benchmark stops with
 * an error instead of measuring objects that were never made.
 */
inline Game* instanceGame()
{
    Game* game = headlessGame();
    return Game::getInstance() == game ? game : nullptr;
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

/**
 * What the user-interface benchmarks stand on: Mesa's software renderer on a
 * 64 x 64 off-screen context, the headless game's viewport at 64 x 64 and
 * the engine's theme, "res/ui/default.theme" (null when the context or the
 * file is missing). A world of a benchmark file derives from it, so its
 * controls go before the theme.
 */
struct ThemedWorld
{
    ThemedWorld()
    {
        if (!startGL())
            return;
        headlessGame()->setViewport(Rectangle(0, 0, 64, 64));
        theme = Theme::create("res/ui/default.theme");
    }

    ~ThemedWorld()
    {
        if (theme)
            theme->release();
    }

    Theme* theme = nullptr;
};

/**
 * The headless game's viewport (the projection forms draw with) at a size of
 * its own while one benchmark runs; 64 x 64, the frame's size, again after.
 */
struct ViewportScope
{
    ViewportScope(float width, float height) { headlessGame()->setViewport(Rectangle(0, 0, width, height)); }
    ~ViewportScope() { headlessGame()->setViewport(Rectangle(0, 0, 64, 64)); }
};

/** The physics controller of the headless game; null when it is not the game instance. */
inline PhysicsController* physics()
{
    Game* game = instanceGame();
    return game ? game->getPhysicsController() : nullptr;
}

}
}

#endif
