#include "GameScreen.h"

#include "MainGame.h"

#include "scene/Model.h"

using namespace gameplay;

GameScreen::GameScreen(MainGame* game) : GameComponent(game), _finished(false), _scene(nullptr)
{
}

GameScreen::~GameScreen()
{
    std::vector<GameComponent*>& children = getChildren();
    for (GameComponent* child : children)
        delete child;
    children.clear();
    getGame()->setScene(nullptr);
    if (_scene)
        _scene->release();
}

void GameScreen::render(float elapsedTime)
{
    getGame()->clear(Game::CLEAR_COLOR_DEPTH, Vector4::zero(), 1.0f, 0);
    if (!_scene)
        return;
    _scene->visit(this, &GameScreen::drawNode);
    // Children were updated by update already; each moves twice a frame.
    for (GameComponent* child : getChildren())
        child->update(elapsedTime);
}

bool GameScreen::drawNode(Node* node)
{
    // Only the node's own flag counts: an inactive parent does not hide its active children.
    if (node->isActive() && node->getModel())
        node->getModel()->draw(false);
    return true;
}

void GameScreen::onFinished()
{
}

void GameScreen::setScene(Scene* scene)
{
    if (_scene)
        _scene->release();
    _scene = scene;
    getGame()->setScene(scene);
}

void GameScreen::setFinished()
{
    _finished = true;
    onFinished();
}

bool GameScreen::isFinished() const
{
    return _finished;
}

void GameScreen::drawLines(const std::vector<ScreenText>& lines) const
{
    // Without a font the game stays playable, silently: MainGame reported it once.
    Font* font = getGame()->getFont();
    if (!font)
        return;
    font->start();
    for (const ScreenText& line : lines)
        font->drawText(line.text.c_str(), line.x, line.y, Vector4::fromColor(line.colour), line.size, false);
    font->finish();
}
