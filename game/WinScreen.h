#ifndef WINSCREEN_H_
#define WINSCREEN_H_

#include "TextScreen.h"

/**
 * The screen after a won race, or with the game-won text after the fourth.
 * Input finishes it once it has been shown for 500 ms.
 */
class WinScreen : public TextScreen
{
public:
    /** Ignored input, in milliseconds after the screen appears. */
    static constexpr double INPUT_DELAY_MS = 500.0;

    /** gameWon: false after a race, true after the last one. */
    WinScreen(MainGame* game, bool gameWon);

    /** The screen's lines for a viewport of width w and height h. */
    static std::vector<ScreenText> layout(bool gameWon, float w, float h);

    bool isGameWon() const;

protected:
    void onInput() override;
    std::vector<ScreenText> lines(float w, float h) const override;

private:
    bool _gameWon;
};

#endif
