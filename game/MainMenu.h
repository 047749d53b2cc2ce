#ifndef MAINMENU_H_
#define MAINMENU_H_

#include "TextScreen.h"

/**
 * The title screen, shown at start and after the won-game screen: the game's
 * name and a hint, with the menu music looping. Input finishes it once it has
 * been shown for 500 ms.
 */
class MainMenu : public TextScreen
{
public:
    /** Ignored input, in milliseconds after the screen appears. */
    static constexpr double INPUT_DELAY_MS = 500.0;

    explicit MainMenu(MainGame* game);

    ~MainMenu() override;

    /** Starts the input delay, then the music. */
    void enter() override;

    /** Stops the music. */
    void onFinished() override;

    /** The title's lines for a viewport of width w and height h. */
    static std::vector<ScreenText> layout(float w, float h);

    /** Null when "res/MenuSong.ogg" could not be played (no audio device, no file): the title is silent. */
    gameplay::AudioSource* getMusic() const;

protected:
    void onInput() override;
    std::vector<ScreenText> lines(float w, float h) const override;

private:
    gameplay::AudioSource* _music;
};

#endif
