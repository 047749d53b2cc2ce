#ifndef MAINGAME_H_
#define MAINGAME_H_

#include "gameplay.h"

#include <functional>
#include <set>

class GameScreen;
class LevelBase;

/**
 * The racing game: owns the current screen and the font, keeps the held keys
 * and touches for the cars' controls, and moves the player from screen to
 * screen: title, race, won or lost, the next race, and after the fourth won
 * race the won-game screen, which leads back to the title.
 *
 * The program's one game object is a global (see main.cpp). Escape ends the
 * process at once.
 */
class MainGame : public gameplay::Game
{
public:
    enum ScreenKind
    {
        SCREEN_MENU = 0,
        SCREEN_LEVEL = 1,
        SCREEN_LOST = 2,
        SCREEN_WON_RACE = 3,
        SCREEN_WON_GAME = 4
    };

    /** Makes the screen of the race at levelIndex (0 to 3). */
    typedef std::function<LevelBase*(MainGame* game, int levelIndex)> LevelFactory;

    /** The number of races in a game. */
    static const int LEVEL_COUNT = 4;

    /** Contacts tracked at once: those with an index of MAX_TOUCHES or more are ignored. */
    static const unsigned int MAX_TOUCHES = 10;

    MainGame();
    ~MainGame() override;

    /** Escape ends the process before the screen sees it; other keys are tracked, then passed to the screen. */
    void keyEvent(gameplay::Keyboard::KeyEvent evt, int key) override;

    /** Tracks contacts below MAX_TOUCHES, then passes the event to the screen; other contacts are ignored. */
    void touchEvent(gameplay::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;

    /** Passes the event to the screen; always true, so the engine never repeats it as a touch. */
    bool mouseEvent(gameplay::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    /** Deletes the current screen, then makes, stores and enters the one of that kind. */
    void setScreen(ScreenKind kind);

    /** When the current screen has finished, moves on to the next one. */
    void advanceScreen();

    bool isKeyPressed(int key) const;

    /** Whether a contact that is down lies inside area (edges included). */
    bool isTouchInside(const gameplay::Rectangle& area) const;

    /** Null when "res/Font.gpb" did not load; the screens then draw no text. */
    gameplay::Font* getFont() const;

    gameplay::Scene* getScene() const;

    /** Not retained: the screen that owns the scene sets it. */
    void setScene(gameplay::Scene* scene);

    GameScreen* getScreen() const;

    /** The current screen when it is a race, else null. */
    LevelBase* getLevel() const;

    void deleteScreen();

    ScreenKind getScreenKind() const;

    int getLevelIndex() const;

    /** Replaces how races are made; an empty factory restores the game's own. */
    void setLevelFactory(LevelFactory factory);

protected:
    /** Loads the font and shows the title screen. */
    void initialize() override;

    /** Deletes the screen and releases the font. */
    void finalize() override;

    /** Updates the screen, then moves on when it finished. */
    void update(float elapsedTime) override;

    void render(float elapsedTime) override;

private:
    int _levelIndex;
    ScreenKind _screenKind;
    std::set<int> _pressedKeys;
    std::set<unsigned int> _touches;
    gameplay::Vector2 _touchPositions[MAX_TOUCHES];
    GameScreen* _screen;
    gameplay::Font* _font;
    gameplay::Scene* _scene;
    LevelFactory _levelFactory;
};

#endif
