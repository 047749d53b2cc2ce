#ifndef GAMEPLAY_GAME_H_
#define GAMEPLAY_GAME_H_

namespace gameplay
{

class ScriptController;

/**
 * The game object: the single instance every game derives from.
 *
 * This is the first form of the class: it only registers the instance and
 * owns the script controller, which the logger reaches through it.
 */
class Game
{
public:
    virtual ~Game();

    /** Returns the single game instance, or null when none exists. */
    static Game* getInstance();

    /** Returns the script controller, or null before start-up and after shutdown. */
    ScriptController* getScriptController() const;

protected:
    Game();

private:
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    ScriptController* _scriptController;
};

}

#endif
