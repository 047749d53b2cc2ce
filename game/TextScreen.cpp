/*
 * Turns key, touch and mouse button events into calls of onInput(), each made after the base class
 * has handled the event, and draws lines computed anew for the viewport on each render.
 */
#include "TextScreen.h"

#include "MainGame.h"

using namespace gameplay;

TextScreen::TextScreen(MainGame* game) : GameScreen(game)
{
}

void TextScreen::enter()
{
    GameScreen::enter();
    _inputDelay.start();
}

void TextScreen::keyEvent(Keyboard::KeyEvent evt, int key)
{
    GameScreen::keyEvent(evt, key);
    onInput();
}

void TextScreen::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    GameScreen::touchEvent(evt, x, y, contactIndex);
    onInput();
}

bool TextScreen::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    GameScreen::mouseEvent(evt, x, y, wheelDelta);
    // Press and release both pass, so one click calls onInput() twice.
    if (evt != Mouse::MOUSE_MOVE && evt != Mouse::MOUSE_WHEEL)
        onInput();
    // Moves and the wheel are also reported as handled.
    return true;
}

void TextScreen::render(float elapsedTime)
{
    GameScreen::render(elapsedTime);
    const Rectangle& viewport = getGame()->getViewport();
    drawLines(lines(viewport.width, viewport.height));
}

const Stopwatch& TextScreen::inputDelay() const
{
    return _inputDelay;
}
