/*
 * Registers the most recently constructed Game as the global instance and deletes the script
 * controller with its game.
 */
#include "Game.h"
#include "ScriptController.h"

namespace gameplay
{

static Game* __gameInstance = nullptr;

Game::Game() : _scriptController(nullptr)
{
    __gameInstance = this;
}

Game::~Game()
{
    delete _scriptController;
    // Destroying an older game leaves a newer registration alone.
    if (__gameInstance == this)
        __gameInstance = nullptr;
}

Game* Game::getInstance()
{
    return __gameInstance;
}

ScriptController* Game::getScriptController() const
{
    return _scriptController;
}

}
