// The racing game as `racer` plays it (the same MainGame, engine and test
// hooks) with an observer that reports on standard output what pictures do
// not show, one fact per line starting "observed <frame>":
//
//   observed 12 screen 1 level 0              the screen kind and level index it changed to
//   observed 12 built level 0 cars 3 tracks 5 scenery 23 collisions 23
//   observed 60 racing level 0                the first frame of the race (countdown at 0)
//   observed 700 finish level 0 car 1 place 1 time 33950
//   observed 0 error <message>                every error the engine logs
//   observed 931 exit                         the process ends
//
// Environment, for the tests only:
//   RACER_OBSERVED_TRACE=n    every n frames, where the cars are and how fast they go
//   RACER_OBSERVED_UNTIL_OPPONENTS=1  the run ends, as the frame limit ends it, once both opponents
//                             are through the finish: nothing is raced after that
//   RACER_OBSERVED_SHOTS=dir  the first racing frame of each level as dir/level-<k>.png (k from 1),
//                             the first frame of each other screen as dir/screen-<kind>.png
//   RACER_AUTOPILOT=file      the game drives the player itself and writes the keys it
//                             pressed to file, as an input script to replay with the hooks
//   RACER_AUTOPILOT_PLAN=lose the first race is lost on purpose (the car waits until both
//                             opponents are through), then the retry starts and Escape ends it
#include "Autopilot.h"
#include "Bot.h"
#include "LevelBase.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

#include "app/Platform.h"
#include "app/TestHooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace gameplay;

namespace
{

// Apple key codes, as input scripts name keys.
const int APPLE_A = 0;
const int APPLE_ESCAPE = 53;
const int APPLE_LEFT = 123;
const int APPLE_RIGHT = 124;
const int APPLE_DOWN = 125;
const int APPLE_UP = 126;

// Game time a text screen is left alone before a key: its input delay is half a second.
const double TEXT_SCREEN_MS = 600.0;
// When Escape ends the retry of a race lost on purpose: during its countdown.
const double RETRY_ESCAPE_MS = 1500.0;

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

unsigned int currentFrame = 0;

// Game::exit ends the process at once: this is the last word.
void reportExit()
{
    std::printf("observed %u exit\n", currentFrame);
    std::fflush(stdout);
}

void reportError(Logger::Level, const char* message)
{
    std::fprintf(stderr, "%s", message);
    std::string line(message);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::printf("observed %u error %s\n", currentFrame, line.c_str());
    std::fflush(stdout);
}

}

// A level that reports the places when the player's arrival ends it: the game deletes it in the same update.
class ObservedLevel : public LevelBase
{
public:
    ObservedLevel(MainGame* game, int levelIndex, std::function<void(LevelBase&)> finished)
        : LevelBase(game, levelIndex), _finished(std::move(finished))
    {
    }

    void onFinished() override
    {
        LevelBase::onFinished();
        _finished(*this);
    }

private:
    std::function<void(LevelBase&)> _finished;
};

class ObservedGame : public MainGame
{
protected:
    void initialize() override
    {
        Logger::set(Logger::LEVEL_ERROR, &reportError);
        std::atexit(&reportExit);
        setLevelFactory([this](MainGame* game, int levelIndex) {
            return new ObservedLevel(game, levelIndex, [this](LevelBase& level) { reportFinishes(level); });
        });
        if (const char* trace = environment("RACER_OBSERVED_TRACE"))
            _trace = static_cast<unsigned int>(std::atoi(trace));
        _untilOpponents = environment("RACER_OBSERVED_UNTIL_OPPONENTS") != nullptr;
        if (const char* shots = environment("RACER_OBSERVED_SHOTS"))
            _shots = std::string(shots) + "/";
        if (const char* script = environment("RACER_AUTOPILOT"))
        {
            _script.reset(new std::ofstream(script));
            const char* plan = environment("RACER_AUTOPILOT_PLAN");
            _loseFirstRace = plan && std::string(plan) == "lose";
        }
        MainGame::initialize();
    }

    void update(float elapsedTime) override
    {
        currentFrame = ++_frame;
        MainGame::update(elapsedTime);
        observe();
    }

    void render(float elapsedTime) override
    {
        MainGame::render(elapsedTime);
        // The race moves the cars in render too, so the keys for the next frame are chosen after it.
        if (_script)
            drive();
        LevelBase* level = getLevel();
        if (!_shots.empty() && level && _screenRacing && _shot.insert(level->getLevelIndex()).second)
            picture("level-" + std::to_string(level->getLevelIndex() + 1) + ".png");
        if (!_shots.empty() && !level && _screenEntered == _frame)
            picture("screen-" + std::to_string(getScreenKind()) + ".png");
    }

private:
    void picture(const std::string& name)
    {
        const std::string path = _shots + name;
        if (!TestHooks::writeBackBuffer(path, static_cast<int>(getWidth()), static_cast<int>(getHeight())))
            GP_ERROR("Picture '%s' not written.", path.c_str());
    }

    void report(const std::string& fact)
    {
        std::printf("observed %u %s\n", _frame, fact.c_str());
        std::fflush(stdout);
    }

    void observe()
    {
        _screenRacing = false;
        if (getScreen() != _screen)
        {
            _screen = getScreen();
            _screenEntered = _frame;
            _screenEnteredTime = getGameTime();
            _tapped = false;
            _racing = false;
            _finished.clear();
            report("screen " + std::to_string(getScreenKind()) + " level " + std::to_string(getLevelIndex()));
            if (LevelBase* level = getLevel())
                reportBuilt(*level);
        }
        LevelBase* level = getLevel();
        if (!level)
            return;
        if (!_racing && level->isRaceStarted())
        {
            _racing = true;
            _screenRacing = true;
            report("racing level " + std::to_string(level->getLevelIndex()));
        }
        reportFinishes(*level);
        if (_untilOpponents && !_ending && opponentsThrough(*level))
        {
            _ending = true;
            Platform::signalShutdown();
        }
        if (_trace > 0 && _frame % _trace == 0)
        {
            std::vector<Bot*> cars{level->getPlayer()};
            cars.insert(cars.end(), level->getOpponents().begin(), level->getOpponents().end());
            for (Bot* car : cars)
            {
                const Vector2 at = car->getPosition();
                char fact[128];
                std::snprintf(fact, sizeof(fact), "car %d at %.1f %.1f speed %.1f", car->getIndex(), at.x, at.y,
                              car->getMotion().velocity.length());
                report(fact);
            }
        }
    }

    void reportFinishes(LevelBase& level)
    {
        std::vector<Bot*> cars{level.getPlayer()};
        cars.insert(cars.end(), level.getOpponents().begin(), level.getOpponents().end());
        for (Bot* car : cars)
        {
            const int place = car ? level.getPlace(car) : 0;
            if (place > 0 && _finished.insert(car->getIndex()).second)
                report("finish level " + std::to_string(level.getLevelIndex()) + " car " +
                       std::to_string(car->getIndex()) + " place " + std::to_string(place) + " time " +
                       std::to_string(static_cast<long>(level.getRaceTime())));
        }
    }

    bool opponentsThrough(const LevelBase& level) const
    {
        for (const Bot* car : level.getOpponents())
        {
            if (!_finished.count(car->getIndex()))
                return false;
        }
        return !level.getOpponents().empty();
    }

    void reportBuilt(const LevelBase& level)
    {
        size_t tracks = 0;
        for (int i = 0; i < 5; ++i)
            tracks += level.getTrackCopies(i).size();
        size_t collisions = 0;
        for (StaticObject* object : level.getScenery())
            collisions += object->getCollisionObject() ? 1 : 0;
        const size_t cars = (level.getPlayer() ? 1 : 0) + level.getOpponents().size();
        report("built level " + std::to_string(level.getLevelIndex()) + " cars " + std::to_string(cars) + " tracks " +
               std::to_string(tracks) + " scenery " + std::to_string(level.getScenery().size()) + " collisions " +
               std::to_string(collisions) + (level.isRefused() ? " refused" : ""));
    }

    // Decides at the end of this frame what the player presses before the next one, presses it
    // now (nothing reads the keys before the next frame), and writes it down for that frame.
    void drive()
    {
        // Each screen gets its key once, when it has been shown long enough.
        const double onScreen = getGameTime() - _screenEnteredTime;
        if (_pendingTap)
        {
            _pendingTap = false;
            keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_A);
        }
        LevelBase* level = getLevel();
        _lostRace = _lostRace || getScreenKind() == SCREEN_LOST;
        if (!level)
        {
            _pilot.reset();
            releaseArrows();
            if (!_tapped && onScreen >= TEXT_SCREEN_MS)
            {
                _tapped = true;
                // Back on the title after the whole game: that is the end.
                const bool done = getScreenKind() == SCREEN_MENU && _wonGame;
                tap(done ? APPLE_ESCAPE : APPLE_A);
            }
            _wonGame = _wonGame || getScreenKind() == SCREEN_WON_GAME;
            return;
        }
        if (_loseFirstRace && _lostRace && !_tapped && onScreen >= RETRY_ESCAPE_MS)
        {
            _tapped = true;
            tap(APPLE_ESCAPE);
            return;
        }
        if (!_pilot)
        {
            const std::vector<Track*>& tracks = level->getTrackCopies(0);
            if (tracks.empty())
                return;
            _pilot.reset(new Autopilot(tracks.front()->getPoints()));
        }
        Bot* player = level->getPlayer();
        Autopilot::Keys keys;
        const bool waiting = _loseFirstRace && !_lostRace &&
                             (level->getPlace(level->getOpponents()[0]) == 0 ||
                              level->getPlace(level->getOpponents()[1]) == 0);
        if (level->isRaceStarted() && !waiting)
            keys = _pilot->decide(player->getPosition(), player->getMotion());
        hold(APPLE_UP, Keyboard::KEY_UP_ARROW, keys.up, &_held.up);
        hold(APPLE_DOWN, Keyboard::KEY_DOWN_ARROW, keys.down, &_held.down);
        hold(APPLE_LEFT, Keyboard::KEY_LEFT_ARROW, keys.left, &_held.left);
        hold(APPLE_RIGHT, Keyboard::KEY_RIGHT_ARROW, keys.right, &_held.right);
    }

    void releaseArrows()
    {
        hold(APPLE_UP, Keyboard::KEY_UP_ARROW, false, &_held.up);
        hold(APPLE_DOWN, Keyboard::KEY_DOWN_ARROW, false, &_held.down);
        hold(APPLE_LEFT, Keyboard::KEY_LEFT_ARROW, false, &_held.left);
        hold(APPLE_RIGHT, Keyboard::KEY_RIGHT_ARROW, false, &_held.right);
    }

    void hold(int appleCode, int key, bool down, bool* held)
    {
        if (down == *held)
            return;
        *held = down;
        record(appleCode, down);
        keyEvent(down ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE, key);
    }

    // A key pressed before the next frame and let go before the one after.
    void tap(int appleCode)
    {
        record(appleCode, true);
        *_script << _frame + 2 << " keyup " << appleCode << "\n";
        _script->flush();
        if (appleCode == APPLE_ESCAPE)
            keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_ESCAPE);
        else
        {
            keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
            _pendingTap = true;
        }
    }

    void record(int appleCode, bool down)
    {
        *_script << _frame + 1 << (down ? " keydown " : " keyup ") << appleCode << "\n";
        _script->flush();
    }

    unsigned int _frame = 0;
    unsigned int _trace = 0;
    bool _untilOpponents = false;
    bool _ending = false;
    GameScreen* _screen = nullptr;
    unsigned int _screenEntered = 0;
    double _screenEnteredTime = 0.0;
    bool _tapped = false;
    bool _racing = false;
    bool _screenRacing = false;
    std::set<int> _finished;
    std::string _shots;
    std::set<int> _shot;

    std::unique_ptr<std::ofstream> _script;
    std::unique_ptr<Autopilot> _pilot;
    Autopilot::Keys _held;
    bool _loseFirstRace = false;
    bool _lostRace = false;
    bool _wonGame = false;
    bool _pendingTap = false;
};

static ObservedGame game;
