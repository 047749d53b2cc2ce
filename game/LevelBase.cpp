#include "LevelBase.h"

#include "MainGame.h"

#include <string>

using namespace gameplay;

LevelBase::LevelBase(MainGame* game, int levelIndex)
    : GameScreen(game), _levelIndex(levelIndex), _playerPlace(0), _music(AudioSource::create("res/LevelSong.ogg"))
{
    if (_music)
        _music->setLooped(true);
}

LevelBase::~LevelBase()
{
    if (_music)
        _music->release();
}

void LevelBase::enter()
{
    getGame()->setMouseCaptured(true);
    if (_music)
        _music->play();
    GameScreen::enter();
}

void LevelBase::onFinished()
{
    if (_music)
        _music->stop();
}

void LevelBase::keyEvent(Keyboard::KeyEvent evt, int key)
{
    GameScreen::keyEvent(evt, key);
    if (evt == Keyboard::KEY_PRESS && key >= '1' && key <= '3')
    {
        setPlayerPlace(key - '0');
        setFinished();
    }
}

void LevelBase::render(float elapsedTime)
{
    GameScreen::render(elapsedTime);
    const Rectangle& viewport = getGame()->getViewport();
    drawLines(layout(_levelIndex, viewport.width, viewport.height));
}

std::vector<ScreenText> LevelBase::layout(int levelIndex, float w, float h)
{
    return {
        {"RACE " + std::to_string(levelIndex + 1), 0xffff00ff, static_cast<int>(w / 3),
         static_cast<int>(h * 0.5f - h / 5), static_cast<unsigned int>(w / 10)},
        {"PRESS 1 TO WIN, 2 TO LOSE", 0xffffffff, static_cast<int>(w / 4), static_cast<int>(h * 0.5f + h / 10),
         static_cast<unsigned int>(w / 40)},
    };
}

int LevelBase::getPlayerPlace() const
{
    return _playerPlace;
}

void LevelBase::setPlayerPlace(int place)
{
    _playerPlace = place;
}

int LevelBase::getLevelIndex() const
{
    return _levelIndex;
}

AudioSource* LevelBase::getMusic() const
{
    return _music;
}
