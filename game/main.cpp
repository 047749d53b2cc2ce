// A stand-in game until the racing game exists: it opens the window, clears
// it to a colour that pulses slowly with time, and ends on Escape.
#include "Game.h"
#include "Keyboard.h"

#include <cmath>

using namespace gameplay;

class PulseGame : public Game
{
protected:
    void initialize() override
    {
    }

    void finalize() override
    {
    }

    void update(float) override
    {
    }

    void render(float) override
    {
        const double seconds = getGameTime() / 1000.0;
        const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(seconds * 2.0));
        clear(CLEAR_COLOR_DEPTH, 0.1f, 0.2f + 0.3f * pulse, 0.4f, 1.0f, 1.0f, 0);
    }

public:
    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        if (evt == Keyboard::KEY_PRESS && key == Keyboard::KEY_ESCAPE)
            exit();
    }
};

// The engine's main finds the game through Game::getInstance.
static PulseGame game;
