// A stand-in game until the racing game exists: it opens the window, clears
// it to a colour that pulses slowly with time, writes its name small and large
// with the game's font, and ends on Escape.
#include "gameplay.h"

#include <cmath>

using namespace gameplay;

class PulseGame : public Game
{
protected:
    void initialize() override
    {
        _font = Font::create("res/Font.gpb");
    }

    void finalize() override
    {
        if (_font)
            _font->release();
        _font = nullptr;
    }

    void update(float) override
    {
    }

    void render(float) override
    {
        const double seconds = getGameTime() / 1000.0;
        const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(seconds * 2.0));
        clear(CLEAR_COLOR_DEPTH, 0.1f, 0.2f + 0.3f * pulse, 0.4f, 1.0f, 1.0f, 0);

        if (!_font)
            return;
        _font->start();
        _font->drawText("gameplay racer: the race is still being built", 20, 20, Vector4(1, 1, 1, 1), 25);
        _font->drawText("RACER", 20, 80, Vector4(1, 0.8f, 0.2f, 1), 213);
        _font->finish();
    }

public:
    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        if (evt == Keyboard::KEY_PRESS && key == Keyboard::KEY_ESCAPE)
            exit();
    }

private:
    Font* _font = nullptr;
};

// The engine's main finds the game through Game::getInstance.
static PulseGame game;
