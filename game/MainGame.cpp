/*
 * Owns the current screen and the font, passes frames and input to the screen, and decides which
 * screen follows. Pressed keys and touches are recorded before the screen hears of an event, so
 * its handler can already query them. A screen only marks itself finished; advanceScreen picks the
 * successor after the update, and setScreen makes the exchange. The level index outlives the
 * screens and carries the progress from race to race.
 */
#include "MainGame.h"

#include "GameScreen.h"
#include "LevelBase.h"
#include "LostScreen.h"
#include "MainMenu.h"
#include "WinScreen.h"

using namespace gameplay;

static LevelBase* createLevel(MainGame* game, int levelIndex)
{
    return new LevelBase(game, levelIndex);
}

MainGame::MainGame()
    : _levelIndex(0), _screenKind(SCREEN_MENU), _screen(nullptr), _font(nullptr), _scene(nullptr),
      _levelFactory(&createLevel)
{
}

MainGame::~MainGame()
{
}

void MainGame::initialize()
{
    _font = Font::create("res/Font.gpb");
    if (!_font)
        GP_ERROR("No font in 'res/Font.gpb': the screens show no text.");
    setVsync(true);
    Platform::setMultiTouch(true);
    setScreen(SCREEN_MENU);
}

void MainGame::finalize()
{
    // The screen goes first, while the font is still there for it.
    deleteScreen();
    if (_font)
        _font->release();
    _font = nullptr;
}

void MainGame::update(float elapsedTime)
{
    if (_screen)
        _screen->update(elapsedTime);
    // Runs after the screen's update has returned, so a screen is never deleted inside its own
    // update. The same frame's render then draws the new one.
    advanceScreen();
}

void MainGame::render(float elapsedTime)
{
    if (_screen)
        _screen->render(elapsedTime);
}

void MainGame::keyEvent(Keyboard::KeyEvent evt, int key)
{
    switch (evt)
    {
    case Keyboard::KEY_RELEASE:
        _pressedKeys.erase(key);
        break;
    case Keyboard::KEY_PRESS:
        // Escape is neither recorded as pressed nor passed to the screen.
        if (key == Keyboard::KEY_ESCAPE)
        {
            exit();
            // Reached only when a test routes the exit away.
            return;
        }
        _pressedKeys.insert(key);
        break;
    case Keyboard::KEY_CHAR:
        break;
    }
    if (_screen)
        _screen->keyEvent(evt, key);
}

void MainGame::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    // The contact index is used as an index into _touchPositions, so larger ones are dropped
    // before any access.
    if (contactIndex >= MAX_TOUCHES)
        return;
    switch (evt)
    {
    case Touch::TOUCH_MOVE:
        _touchPositions[contactIndex].set(static_cast<float>(x), static_cast<float>(y));
        break;
    case Touch::TOUCH_RELEASE:
        _touches.erase(contactIndex);
        break;
    case Touch::TOUCH_PRESS:
        _touches.insert(contactIndex);
        _touchPositions[contactIndex].set(static_cast<float>(x), static_cast<float>(y));
        break;
    }
    if (_screen)
        _screen->touchEvent(evt, x, y, contactIndex);
}

bool MainGame::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    if (_screen)
        _screen->mouseEvent(evt, x, y, wheelDelta);
    return true;
}

// The old screen is deleted before the new one is built, so the two never exist together. A level
// is built from _levelIndex, which must therefore be set before the call.
void MainGame::setScreen(ScreenKind kind)
{
    deleteScreen();
    _screenKind = kind;
    switch (kind)
    {
    case SCREEN_MENU:
        _screen = new MainMenu(this);
        break;
    case SCREEN_LEVEL:
        _screen = _levelFactory(this, _levelIndex);
        break;
    case SCREEN_LOST:
        _screen = new LostScreen(this);
        break;
    case SCREEN_WON_RACE:
        _screen = new WinScreen(this, false);
        break;
    case SCREEN_WON_GAME:
        _screen = new WinScreen(this, true);
        break;
    }
    if (_screen)
        _screen->enter();
}

void MainGame::advanceScreen()
{
    if (!_screen || !_screen->isFinished())
        return;
    ScreenKind next = SCREEN_MENU;
    switch (_screenKind)
    {
    case SCREEN_MENU:
        next = SCREEN_LEVEL;
        break;
    case SCREEN_LEVEL:
    {
        // Only first place wins: 0 means the player never reached the finish.
        LevelBase* level = getLevel();
        next = level && level->getPlayerPlace() == 1 ? SCREEN_WON_RACE : SCREEN_LOST;
        break;
    }
    case SCREEN_LOST:
        // _levelIndex is left alone, so a lost race is run again.
        next = SCREEN_LEVEL;
        break;
    case SCREEN_WON_RACE:
        // With LEVEL_COUNT levels the last index is LEVEL_COUNT - 1. Winning there resets the
        // index, so the next game from the menu starts at the first level.
        if (_levelIndex < LEVEL_COUNT - 1)
        {
            ++_levelIndex;
            next = SCREEN_LEVEL;
        }
        else
        {
            _levelIndex = 0;
            next = SCREEN_WON_GAME;
        }
        break;
    case SCREEN_WON_GAME:
        next = SCREEN_MENU;
        break;
    }
    setScreen(next);
}

bool MainGame::isKeyPressed(int key) const
{
    return _pressedKeys.count(key) != 0;
}

bool MainGame::isTouchInside(const Rectangle& area) const
{
    // Only contacts that are down count; a released one leaves its old position in the array.
    for (unsigned int contact : _touches)
    {
        const Vector2& position = _touchPositions[contact];
        if (area.contains(position.x, position.y))
            return true;
    }
    return false;
}

Font* MainGame::getFont() const
{
    return _font;
}

Scene* MainGame::getScene() const
{
    return _scene;
}

void MainGame::setScene(Scene* scene)
{
    _scene = scene;
}

GameScreen* MainGame::getScreen() const
{
    return _screen;
}

// Null while the current screen is not a level, so callers must test the result.
LevelBase* MainGame::getLevel() const
{
    return dynamic_cast<LevelBase*>(_screen);
}

void MainGame::deleteScreen()
{
    delete _screen;
    _screen = nullptr;
}

MainGame::ScreenKind MainGame::getScreenKind() const
{
    return _screenKind;
}

int MainGame::getLevelIndex() const
{
    return _levelIndex;
}

void MainGame::setLevelFactory(LevelFactory factory)
{
    // An empty factory restores the default, so setScreen has one to call.
    _levelFactory = factory ? std::move(factory) : LevelFactory(&createLevel);
}
