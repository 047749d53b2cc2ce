#ifndef LEVELBASE_H_
#define LEVELBASE_H_

#include "GameScreen.h"
#include "Stopwatch.h"

#include <map>
#include <string>
#include <vector>

class Bot;
class StaticObject;
class Track;

/** How far a car is from the track line this update. */
struct TrackProximity
{
    Bot* car;
    /** The nearest copy of colour 0; null when the level has none. */
    Track* track;
    /** To the nearest segment; -1 without a track. */
    float distance;
    int segmentStart;
    int segmentEnd;
};

/**
 * The screen of one race: loads the level's scenes and map, builds the track
 * copies, the cars on their grid and the scenery, runs the countdown and
 * the race timer, keeps each car's distance from the track line, and gives
 * places in the order the cars reach the finish. The player's arrival
 * finishes the screen; MainGame then reads the player's place.
 *
 * Level k (levelIndex + 1) is "res/Lk/Lk.scene" with the map
 * "res/Lk/LkMap.tmx"; the cars and scenery are cloned from
 * "res/StaticObjects.scene". A level that cannot be built (a map, scene or
 * template missing) is refused: an error names the file and the missing
 * piece and the process ends with status 1.
 */
class LevelBase : public GameScreen
{
public:
    /**
     * The longest step the cars are moved in, in milliseconds: a frame at 20
     * frames a second, the longest their driving is known to follow. An
     * opponent finds its place on the line once a step, and steers at that
     * line point for both of the step's updates: in a longer step it passes the
     * point and turns back for it, off the line.
     */
    static const float MAX_STEP_MS;

    /**
     * The most race one frame holds, in milliseconds: a longer frame is a
     * stall, raced as this long, and the cars lose the rest of it alike (the
     * race timer, on the game's clock, runs on).
     */
    static const float MAX_FRAME_MS;

    /** Creates the looped race music and starts the countdown. */
    LevelBase(MainGame* game, int levelIndex);

    ~LevelBase() override;

    /** Loads and builds the level, starts the music and enters the children. */
    void enter() override;

    /**
     * Track distances, the countdown, then the children. A frame longer than
     * MAX_STEP_MS is raced as equal steps no longer than that, each as a
     * frame of its own, so that the race does not depend on the frame rate.
     */
    void update(float elapsedTime) override;

    /** The scene and the children's second update of the last step, then the countdown or the race time. */
    void render(float elapsedTime) override;

    /** Stops the race timer and the music. */
    void onFinished() override;

    /** From the end of the countdown on: the cars may move. */
    bool isRaceStarted() const;

    /** Gives the car the next place, unless it has one. */
    void registerFinish(Bot* car);

    /** The place a car finished in, from 1; 0 while it has not reached the finish. */
    int getPlace(const Bot* car) const;

    /** 1, 2 or 3; 0 while the player has none. */
    int getPlayerPlace() const;

    /** The car's record of this update; {car, null, -1, 0, 0} when it has none. */
    TrackProximity getTrackProximity(Bot* car) const;

    /** Beyond this distance from the track line a car is slowed down. */
    float getMaxTrackDistance() const;

    gameplay::Rectangle getMapBounds() const;
    gameplay::Scene* getTemplateScene() const;
    const std::vector<StaticObject*>& getScenery() const;
    const std::vector<Bot*>& getOpponents() const;
    Bot* getPlayer() const;

    /** Milliseconds since the race started; frozen once the player finished. */
    double getRaceTime() const;

    /** 3, 2, 1, then 0 ("START") for a second, then -1. */
    int getCountdown() const;

    /** The colour index of the visible track copies; none visible when above 4 or below 0. */
    int getShownTrack() const;

    /** The copies of one colour index. */
    const std::vector<Track*>& getTrackCopies(int colourIndex) const;

    int getLevelIndex() const;

    /** Null when "res/LevelSong.ogg" could not be played: the race is silent. */
    gameplay::AudioSource* getMusic() const;

    /** Whether enter refused the level. */
    bool isRefused() const;

    /** The pieces of text between delimiters, without empty ones; an empty text gives one empty piece. */
    static std::vector<std::string> splitString(const std::string& text, const std::string& delimiters);

    /** The colour index the player's distance from the track shows: 4 near the line, 0 far off, below 0 for none. */
    static int trackIndexForDistance(float distance);

    /** The race's text for a viewport of width w and height h. */
    static std::vector<ScreenText> layout(int countdown, double raceTime, float w, float h);

private:
    /** One frame's worth of race: how many steps, and each one's milliseconds. */
    struct Steps
    {
        int count;
        float ms;
    };

    /** A frame of up to MAX_STEP_MS (a paused one's 0 too) is one step of it. */
    static Steps stepsOf(float elapsedTime);

    /** What a frame does before it draws: track distances, the countdown, the children. */
    void raceStep(float elapsedTime);

    bool build();
    bool refuse(const std::string& message);
    bool loadMap();
    TrackProximity findTrackProximity(Bot* car) const;
    void showTrack(int colourIndex);
    void tickCountdown();

    int _finishedCount;
    std::map<const Bot*, int> _places;
    std::vector<TrackProximity> _proximities;
    gameplay::Rectangle _mapBounds;
    gameplay::AudioSource* _music;
    Stopwatch _raceTimer;
    Stopwatch _countdownTimer;
    int _levelIndex;
    int _shownTrack;
    int _countdown;
    gameplay::Scene* _templates;
    Bot* _player;
    std::vector<Bot*> _opponents;
    std::vector<Track*> _trackCopies[5];
    std::vector<StaticObject*> _scenery;
    bool _refused;
};

#endif
