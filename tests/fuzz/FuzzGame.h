#ifndef GAMEPLAY_FUZZ_FUZZGAME_H_
#define GAMEPLAY_FUZZ_FUZZGAME_H_

// A game with nothing of its own: once run, it gives fuzz targets the
// engine's controllers without a window or a GL context.
#include "app/Game.h"

namespace gameplay
{
namespace fuzz
{

class FuzzGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

}
}

#endif
