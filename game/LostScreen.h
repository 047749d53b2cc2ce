#ifndef LOSTSCREEN_H_
#define LOSTSCREEN_H_

#include "TextScreen.h"

/**
 * The screen after a lost race. It stays at least one second: input given at
 * any time is remembered, and the screen finishes at the first update after
 * the second is over.
 */
class LostScreen : public TextScreen
{
public:
    /** The shortest time the screen stays, in milliseconds. */
    static constexpr double INPUT_DELAY_MS = 1000.0;

    explicit LostScreen(MainGame* game);

    /** Finishes once input was seen and the delay is over. */
    void update(float elapsedTime) override;

    /** The screen's lines for a viewport of width w and height h. */
    static std::vector<ScreenText> layout(float w, float h);

protected:
    void onInput() override;
    std::vector<ScreenText> lines(float w, float h) const override;

private:
    bool _inputSeen;
};

#endif
