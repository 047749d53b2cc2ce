// The smallest game: everything it shows and does is in assets/game.lua, whose
// functions game.config hands to the engine. A game in C++ puts the same
// work in these four methods instead.
#include "gameplay.h"

class MyGame : public gameplay::Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

// The engine's main runs the game defined as a global object.
static MyGame game;
