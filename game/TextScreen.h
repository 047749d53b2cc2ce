#ifndef TEXTSCREEN_H_
#define TEXTSCREEN_H_

#include "GameScreen.h"
#include "Stopwatch.h"

/**
 * A screen of a few lines of text that waits for the player: the title, won
 * and lost screens. A key event (press, release or character), a touch, or a
 * mouse button pressed or released counts as input; moves and the wheel do
 * not. What input does, and how long it is held back, is the screen's own
 * (onInput, with the input delay started when the screen is entered).
 */
class TextScreen : public GameScreen
{
public:
    explicit TextScreen(MainGame* game);

    /** Forwards to the children, then starts the input delay. */
    void enter() override;

    void keyEvent(gameplay::Keyboard::KeyEvent evt, int key) override;
    void touchEvent(gameplay::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool mouseEvent(gameplay::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    /** Clears the frame, then draws the lines for the game's viewport. */
    void render(float elapsedTime) override;

protected:
    /** Called after the children have seen an event that counts as input. */
    virtual void onInput() = 0;

    /** The screen's lines for a viewport of width w and height h. */
    virtual std::vector<ScreenText> lines(float w, float h) const = 0;

    /** Time since the screen was entered. */
    const Stopwatch& inputDelay() const;

private:
    Stopwatch _inputDelay;
};

#endif
