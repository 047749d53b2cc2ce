#ifndef GAMECOMPONENT_H_
#define GAMECOMPONENT_H_

#include "gameplay.h"

#include <vector>

class LevelBase;
class MainGame;

/**
 * The base of everything the game shows or moves: a node in the game's small
 * component tree, which passes frames and input on to its children.
 *
 * A component does not own its children; a screen (GameScreen) does. The
 * owner appends children to getChildren() directly.
 */
class GameComponent
{
public:
    /** game is the owning game and must not be null. */
    explicit GameComponent(MainGame* game);

    /** Frees the list only: the children are the owner's to delete. */
    virtual ~GameComponent();

    /** Calls enter on every child, in order. */
    virtual void enter();

    /** Calls update on every child with the same time, in order; elapsedTime in milliseconds. */
    virtual void update(float elapsedTime);

    /** Does nothing. */
    virtual void render(float elapsedTime);

    /** Forwards to every child. */
    virtual void keyEvent(gameplay::Keyboard::KeyEvent evt, int key);

    /** Forwards to every child. */
    virtual void touchEvent(gameplay::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Forwards to every child and reports the event as handled, whatever they answer. */
    virtual bool mouseEvent(gameplay::Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    /** Called by setActive after the children have changed; does nothing. */
    virtual void activeChanged(bool active);

    MainGame* getGame() const;

    /** The game's current screen when it is a race, else null. */
    LevelBase* getLevel() const;

    /** The game's current scene. */
    gameplay::Scene* getScene() const;

    bool isActive() const;

    /** Nothing when unchanged; else stores the flag, sets it on every child, then calls activeChanged. */
    void setActive(bool active);

    std::vector<GameComponent*>& getChildren();

private:
    GameComponent(const GameComponent&) = delete;
    GameComponent& operator=(const GameComponent&) = delete;

    MainGame* _game;
    std::vector<GameComponent*> _children;
    bool _active;
};

#endif
