/*
 * Plays looping music behind four lines of text and finishes on the first input that arrives 500
 * ms or more after entry. The constructor loads the music and the destructor releases it, and each
 * use checks for null.
 */
#include "MainMenu.h"

using namespace gameplay;

MainMenu::MainMenu(MainGame* game) : TextScreen(game), _music(AudioSource::create("res/MenuSong.ogg"))
{
    if (_music)
        _music->setLooped(true);
}

MainMenu::~MainMenu()
{
    if (_music)
        _music->release();
}

void MainMenu::enter()
{
    TextScreen::enter();
    if (_music)
        _music->play();
}

void MainMenu::onFinished()
{
    if (_music)
        _music->stop();
}

void MainMenu::onInput()
{
    // Earlier input is dropped, not kept for later: a key at 499 ms does nothing, one at 500 ms
    // finishes the screen.
    if (inputDelay().hasElapsed(INPUT_DELAY_MS))
        setFinished();
}

std::vector<ScreenText> MainMenu::lines(float w, float h) const
{
    return layout(w, h);
}

std::vector<ScreenText> MainMenu::layout(float w, float h)
{
    // Fractions of the viewport, cut to whole pixels: at 1280 x 720 the first line stands at x
    // 182, y 120 with size 58.
    return {
        {"KORVELINE", 0xff00ffff, static_cast<int>(w / 7), static_cast<int>(h * 0.5f + h / -3),
         static_cast<unsigned int>(w / 22)},
        {"VROMMEL", 0xff00ffff, static_cast<int>(w * 0.125f), static_cast<int>(h * 0.5f + -0.25f * h),
         static_cast<unsigned int>(w / 6)},
        {"USE ARROW KEYS", 0x800080ff, static_cast<int>(w * 0.25f), static_cast<int>(h * 0.5f + 0.125f * h),
         static_cast<unsigned int>(w / 25)},
        {"BY ODRANEK FOR TAVRO", 0x00c0c0ff, static_cast<int>(w / 3.6), static_cast<int>(h * 0.5f + h / 3),
         static_cast<unsigned int>(w / 50)},
    };
}

AudioSource* MainMenu::getMusic() const
{
    return _music;
}
