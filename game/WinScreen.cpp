/*
 * Shows one of two messages, chosen by a flag fixed at construction, above a prompt, and finishes
 * on input after a short delay.
 */
#include "WinScreen.h"

using namespace gameplay;

WinScreen::WinScreen(MainGame* game, bool gameWon) : TextScreen(game), _gameWon(gameWon)
{
}

void WinScreen::onInput()
{
    // Input before the delay is over is forgotten, so another event is needed.
    if (inputDelay().hasElapsed(INPUT_DELAY_MS))
        setFinished();
}

std::vector<ScreenText> WinScreen::lines(float w, float h) const
{
    return layout(_gameWon, w, h);
}

std::vector<ScreenText> WinScreen::layout(bool gameWon, float w, float h)
{
    // Both messages share this prompt; at 1000 x 500 it stands at x 357, y 275, below the message
    // at y 200.
    const ScreenText pressAnyKey = {"PRESS ANY KEY", gameWon ? 0xff00ffffu : 0x00c0c0ffu, static_cast<int>(w / 2.8),
                                    static_cast<int>(h * 0.5f + h / 20), static_cast<unsigned int>(w / 40)};
    if (gameWon)
        return {{"YOU WON THIS GAME.", 0xff00ffff, static_cast<int>(w / 10), static_cast<int>(h * 0.5f - h / 10),
                 static_cast<unsigned int>(w / 18)},
                pressAnyKey};
    return {{"YOU WON THIS RACE.", 0x00ffffff, static_cast<int>(w / 6), static_cast<int>(h * 0.5f + h / -10),
             static_cast<unsigned int>(w / 20)},
            pressAnyKey};
}

bool WinScreen::isGameWon() const
{
    return _gameWon;
}
