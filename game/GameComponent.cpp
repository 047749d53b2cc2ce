/*
 * Passes calls down the component tree: the base versions of enter, update and the input events
 * walk _children in order and do nothing else. An override that leaves out the base call therefore
 * cuts its children off from that call. The list must not change during a walk, since that could
 * invalidate the loop's iterator.
 */
#include "GameComponent.h"

#include "MainGame.h"

using namespace gameplay;

GameComponent::GameComponent(MainGame* game) : _game(game), _active(true)
{
}

GameComponent::~GameComponent()
{
}

void GameComponent::enter()
{
    for (GameComponent* child : _children)
        child->enter();
}

void GameComponent::update(float elapsedTime)
{
    for (GameComponent* child : _children)
        child->update(elapsedTime);
}

void GameComponent::render(float)
{
}

void GameComponent::keyEvent(Keyboard::KeyEvent evt, int key)
{
    for (GameComponent* child : _children)
        child->keyEvent(evt, key);
}

void GameComponent::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    for (GameComponent* child : _children)
        child->touchEvent(evt, x, y, contactIndex);
}

bool GameComponent::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    for (GameComponent* child : _children)
        child->mouseEvent(evt, x, y, wheelDelta);
    return true;
}

void GameComponent::activeChanged(bool)
{
}

MainGame* GameComponent::getGame() const
{
    return _game;
}

LevelBase* GameComponent::getLevel() const
{
    return _game->getLevel();
}

Scene* GameComponent::getScene() const
{
    return _game->getScene();
}

bool GameComponent::isActive() const
{
    return _active;
}

void GameComponent::setActive(bool active)
{
    // Stops here even if a child's own flag differs.
    if (active == _active)
        return;
    _active = active;
    // The own flag is already set, and the children run their activeChanged before this component
    // does.
    for (GameComponent* child : _children)
        child->setActive(active);
    activeChanged(active);
}

std::vector<GameComponent*>& GameComponent::getChildren()
{
    return _children;
}
