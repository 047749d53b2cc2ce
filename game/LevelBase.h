#ifndef LEVELBASE_H_
#define LEVELBASE_H_

#include "GameScreen.h"

/**
 * The screen of one race, made by MainGame's level factory for the level
 * index 0 to 3; MainGame reads the player's place once it has finished.
 *
 * The race itself is still to come: this stand-in names the race, loops the
 * race music and, as the player's car will, captures the mouse when it is
 * entered. Pressing 1, 2 or 3 ends the race with the player in that place.
 */
class LevelBase : public GameScreen
{
public:
    LevelBase(MainGame* game, int levelIndex);

    ~LevelBase() override;

    /** Starts the music and captures the mouse. */
    void enter() override;

    /** Stops the music. */
    void onFinished() override;

    /** A press of 1, 2 or 3 gives the player that place and finishes the race. */
    void keyEvent(gameplay::Keyboard::KeyEvent evt, int key) override;

    void render(float elapsedTime) override;

    /** The race's lines for a viewport of width w and height h. */
    static std::vector<ScreenText> layout(int levelIndex, float w, float h);

    /** The player's place, 1 for a win; 0 while the player has none. */
    int getPlayerPlace() const;

    void setPlayerPlace(int place);

    int getLevelIndex() const;

    /** Null when "res/LevelSong.ogg" could not be played: the race is silent. */
    gameplay::AudioSource* getMusic() const;

private:
    int _levelIndex;
    int _playerPlace;
    gameplay::AudioSource* _music;
};

#endif
