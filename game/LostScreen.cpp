/*
 * Shows the defeat text and ends on remembered input: onInput only sets a flag, which update tests
 * together with the delay.
 */
#include "LostScreen.h"

using namespace gameplay;

LostScreen::LostScreen(MainGame* game) : TextScreen(game), _inputSeen(false)
{
}

void LostScreen::update(float elapsedTime)
{
    TextScreen::update(elapsedTime);
    if (_inputSeen && inputDelay().hasElapsed(INPUT_DELAY_MS))
        setFinished();
}

void LostScreen::onInput()
{
    _inputSeen = true;
}

std::vector<ScreenText> LostScreen::lines(float w, float h) const
{
    return layout(w, h);
}

std::vector<ScreenText> LostScreen::layout(float w, float h)
{
    // At 1000 by 600 the first line starts at (285, 240) in size 40.
    return {
        {"FAIL: YOU LOSE.", 0xff0000ff, static_cast<int>(w / 3.5), static_cast<int>(h * 0.5f + h / -10),
         static_cast<unsigned int>(w / 25)},
        {"PRESS ANY KEY", 0xff0000ff, static_cast<int>(w / 2.8), static_cast<int>(h * 0.5f + h / 20),
         static_cast<unsigned int>(w / 40)},
    };
}
