// The racing game's one game object. The engine's main finds it through
// Game::getInstance, so it is built before main runs.
#include "MainGame.h"

static MainGame game;
