/*
 * Runs one race from loading to finish. enter builds the level through build and loadMap, and a
 * failure on the way ends in refuse, after which update does nothing. Otherwise update cuts the
 * frame into steps, and raceStep measures each car against the track line, slows those that
 * strayed, recolours the line for the player, ticks the countdown and only then updates the
 * children. render draws the scene and lays the text over it.
 */
#include "LevelBase.h"

#include "Bot.h"
#include "Geometry.h"
#include "LevelMap.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

#include <cmath>
#include <cstdio>

using namespace gameplay;

namespace
{
const char* const TEMPLATE_SCENE = "res/StaticObjects.scene";
const float MAX_TRACK_DISTANCE = 6.0f;
// Must match the size of _trackCopies in the header and the top index 4 in showTrack.
const int TRACK_COLOURS = 5;
}

LevelBase::LevelBase(MainGame* game, int levelIndex)
    : GameScreen(game), _finishedCount(0), _music(AudioSource::create("res/LevelSong.ogg")), _levelIndex(levelIndex),
      _shownTrack(4), _countdown(3), _templates(nullptr), _player(nullptr), _refused(false)
{
    if (_music)
        _music->setLooped(true);
    _countdownTimer.start();
}

// Only the music and the template scene are released here. The level scene and the children went
// to GameScreen through setScene and getChildren.
LevelBase::~LevelBase()
{
    if (_music)
        _music->release();
    if (_templates)
        _templates->release();
}

void LevelBase::enter()
{
    if (!build())
        return;
    if (_music)
        _music->play();
    static const char* const SKY = "Sky";
    if (_templates->findNode(SKY, true, true))
        getChildren().push_back(new StaticObject(getGame(), SKY, Vector2::zero(), 0.0f, false));
    else
        GP_WARN("Template scene '%s' has no node '%s': the level has no sky.", TEMPLATE_SCENE, SKY);
    GameScreen::enter();
}

// The result is always false, so a caller can report and leave in one statement. _refused is set
// before the exit is requested and keeps update idle should that call return.
bool LevelBase::refuse(const std::string& message)
{
    GP_ERROR("%s The race cannot be run.", message.c_str());
    _refused = true;
    Platform::exitProcess(1);
    return false;
}

bool LevelBase::build()
{
    _templates = Scene::load(TEMPLATE_SCENE);
    if (!_templates)
        return refuse(std::string("Template scene '") + TEMPLATE_SCENE + "' could not be loaded.");
    // Checked before any Bot is created, so a missing node ends in a refusal that names it.
    for (const char* name : {"BotRed", "BotBlue"})
    {
        if (!_templates->findNode(name, true, true))
            return refuse(std::string("Template scene '") + TEMPLATE_SCENE + "' has no node '" + name + "'.");
    }
    const std::string k = std::to_string(_levelIndex + 1);
    const std::string scenePath = std::string(FileSystem::getResourcePath()) + "res/L" + k + "/L" + k + ".scene";
    Scene* scene = Scene::load(scenePath.c_str());
    if (!scene)
        return refuse("Level scene '" + scenePath + "' could not be loaded.");
    setScene(scene);

    MainGame* game = getGame();
    _player = new Bot(game, 0);
    getChildren().push_back(_player);
    for (int index = 1; index <= 2; ++index)
    {
        Bot* opponent = new Bot(game, index);
        _opponents.push_back(opponent);
        getChildren().push_back(opponent);
    }
    return loadMap();
}

bool LevelBase::loadMap()
{
    const std::string k = std::to_string(_levelIndex + 1);
    const std::string path = std::string(FileSystem::getResourcePath()) + "res/L" + k + "/L" + k + "Map.tmx";
    // The map is read here and freed on return: only what the race needs is kept.
    LevelMap map;
    if (!map.load(path))
        return refuse(map.getError());
    _mapBounds.set(map.getLeft(), map.getTop(), map.getWidth(), map.getHeight());

    MainGame* game = getGame();
    for (const std::vector<LevelMap::Point>& line : map.getTracks())
    {
        std::vector<Vector2> points;
        for (const LevelMap::Point& p : line)
            points.emplace_back(p.x, p.y);
        // Each line gets one copy per colour, all with the same points, so showTrack recolours it
        // by switching copies. Two lines make ten Track objects, two in each list.
        for (int i = 0; i < TRACK_COLOURS; ++i)
        {
            Track* track = new Track(game, points, i);
            _trackCopies[i].push_back(track);
            getChildren().push_back(track);
        }
    }

    // The player comes first and so takes the grid's first point. The grid has one point per car,
    // which lets one index serve both.
    std::vector<Bot*> cars = {_player};
    cars.insert(cars.end(), _opponents.begin(), _opponents.end());
    const LevelMap::Item& start = map.getStart();
    const std::vector<LevelMap::Point> grid = LevelMap::startingGrid(start.origin, static_cast<int>(cars.size()));
    for (size_t i = 0; i < cars.size(); ++i)
    {
        cars[i]->setPosition(Vector2(grid[i].x, grid[i].y));
        cars[i]->rotateHeading(start.rotation);
    }

    for (const LevelMap::Item& item : map.getObjects())
    {
        if (!_templates->findNode(item.name.c_str(), true, true))
        {
            GP_WARN("Map '%s' places '%s', which template scene '%s' does not have: skipped.", path.c_str(),
                    item.name.c_str(), TEMPLATE_SCENE);
            continue;
        }
        StaticObject* object = new StaticObject(game, item.name.c_str(), Vector2(item.origin.x, item.origin.y),
                                                item.rotation, item.name == "WIND");
        _scenery.push_back(object);
        getChildren().push_back(object);
    }
    return true;
}

const float LevelBase::MAX_STEP_MS = 50.0f;
const float LevelBase::MAX_FRAME_MS = 1000.0f;

// 120 ms gives ceil(2.4) = 3 steps of 40 ms, while 50 ms is still one step. Above 1000 ms the
// answer stays at 20 steps of 50 ms. The negated comparison also sends NaN to the single step,
// away from the casts.
LevelBase::Steps LevelBase::stepsOf(float elapsedTime)
{
    if (!(elapsedTime > MAX_STEP_MS))
        return {1, elapsedTime};
    if (elapsedTime > MAX_FRAME_MS)
        return {static_cast<int>(MAX_FRAME_MS / MAX_STEP_MS), MAX_STEP_MS};
    const int count = static_cast<int>(std::ceil(elapsedTime / MAX_STEP_MS));
    return {count, elapsedTime / static_cast<float>(count)};
}

void LevelBase::update(float elapsedTime)
{
    if (_refused)
        return;
    const Steps steps = stepsOf(elapsedTime);
    // Each step as the frame it stands for: the children's second update of the step before (a
    // frame's render makes it), then this step's. The player's finish ends the frame, where the
    // game would have replaced the screen.
    raceStep(steps.ms);
    for (int i = 1; i < steps.count && !isFinished(); ++i)
    {
        GameScreen::update(steps.ms);
        raceStep(steps.ms);
    }
}

void LevelBase::raceStep(float elapsedTime)
{
    // The records are rebuilt before the children update, so getTrackProximity answers them with
    // this step's distances. They then last until the next step clears them.
    _proximities.clear();
    if (_player)
    {
        const TrackProximity record = findTrackProximity(_player);
        _proximities.push_back(record);
        if (record.distance > MAX_TRACK_DISTANCE)
            _player->slowDown(elapsedTime);
        showTrack(trackIndexForDistance(record.distance));
    }
    for (Bot* opponent : _opponents)
    {
        const TrackProximity record = findTrackProximity(opponent);
        _proximities.push_back(record);
        if (record.distance > MAX_TRACK_DISTANCE)
            opponent->slowDown(elapsedTime);
    }
    // Ticks before the children update, so on the step that reaches 0 they already find
    // isRaceStarted true.
    tickCountdown();
    GameScreen::update(elapsedTime);
}

// The copies of colour 0 are enough, as the other colours repeat their points. The initial -1 lets
// the first track in; after that only a strictly nearer one replaces it, so a tie keeps the
// earlier line.
TrackProximity LevelBase::findTrackProximity(Bot* car) const
{
    TrackProximity record = {car, nullptr, -1.0f, 0, 0};
    for (Track* track : _trackCopies[0])
    {
        int start = 0;
        int end = 0;
        const float distance = nearestSegment(track->getPoints(), car->getPosition(), &start, &end);
        if (record.distance < 0.0f || record.distance > distance)
            record = {car, track, distance, start, end};
    }
    return record;
}

// Distance 0 gives 5, which showTrack lowers to 4; 3 gives 3, 6 gives 1 and 9 gives -1. The cast
// cuts toward zero, so distances between 6 and 9 give 0.
int LevelBase::trackIndexForDistance(float distance)
{
    return static_cast<int>(distance * 4.0f / -6.0f + 4.0f + 1.0f);
}

void LevelBase::showTrack(int colourIndex)
{
    // A negative index is kept as it is: it equals no i, so every copy is hidden.
    _shownTrack = colourIndex > 4 ? 4 : colourIndex;
    for (int i = 0; i < TRACK_COLOURS; ++i)
    {
        for (Track* track : _trackCopies[i])
            track->setActive(i == _shownTrack);
    }
}

void LevelBase::tickCountdown()
{
    // Each tick restarts the timer, so a frame of several steps still cannot count down faster
    // than once a second. At -1 the guard ends the count.
    if (_countdown < 0 || !_countdownTimer.hasElapsed(1000.0))
        return;
    --_countdown;
    _countdownTimer.start();
    if (_countdown == 0)
        _raceTimer.start();
}

void LevelBase::render(float elapsedTime)
{
    // For the same elapsed time stepsOf returns the step length update used, so both updates of
    // the children cover equal time.
    GameScreen::render(stepsOf(elapsedTime).ms);
    if (_refused)
        return;
    const Rectangle& viewport = getGame()->getViewport();
    drawLines(layout(_countdown, getRaceTime(), viewport.width, viewport.height));
}

// At 1280 by 720 the large text has size 128 and y = 360 - 102.86, cut to 257. The time line stays
// after START is gone at -1.
std::vector<ScreenText> LevelBase::layout(int countdown, double raceTime, float w, float h)
{
    std::vector<ScreenText> lines;
    const int middle = static_cast<int>(h * 0.5f + h / -7.0f);
    const unsigned int large = static_cast<unsigned int>(w / 10.0f);
    if (countdown <= 0)
    {
        char time[32];
        std::snprintf(time, sizeof(time), "%g", raceTime);
        lines.push_back({std::string("TIME: ") + time, 0xff00ffff, 10, 10, 40});
        if (countdown == 0)
            lines.push_back({"START", 0xff0000ff, static_cast<int>(w / 3.7), middle, large});
    }
    else
    {
        lines.push_back({std::to_string(countdown), 0xff0000ff, static_cast<int>(w / 2.2), middle, large});
    }
    return lines;
}

void LevelBase::onFinished()
{
    _raceTimer.stop();
    if (_music)
        _music->stop();
}

bool LevelBase::isRaceStarted() const
{
    return _countdown <= 0;
}

void LevelBase::registerFinish(Bot* car)
{
    // A repeated call must not use up a place, or the cars behind would be ranked too low.
    if (_places.count(car))
        return;
    _places[car] = ++_finishedCount;
}

int LevelBase::getPlace(const Bot* car) const
{
    const auto found = _places.find(car);
    return found == _places.end() ? 0 : found->second;
}

int LevelBase::getPlayerPlace() const
{
    return getPlace(_player);
}

TrackProximity LevelBase::getTrackProximity(Bot* car) const
{
    for (const TrackProximity& record : _proximities)
    {
        if (record.car == car)
            return record;
    }
    return {car, nullptr, -1.0f, 0, 0};
}

float LevelBase::getMaxTrackDistance() const
{
    return MAX_TRACK_DISTANCE;
}

Rectangle LevelBase::getMapBounds() const
{
    return _mapBounds;
}

Scene* LevelBase::getTemplateScene() const
{
    return _templates;
}

const std::vector<StaticObject*>& LevelBase::getScenery() const
{
    return _scenery;
}

const std::vector<Bot*>& LevelBase::getOpponents() const
{
    return _opponents;
}

Bot* LevelBase::getPlayer() const
{
    return _player;
}

double LevelBase::getRaceTime() const
{
    return _raceTimer.elapsed();
}

int LevelBase::getCountdown() const
{
    return _countdown;
}

int LevelBase::getShownTrack() const
{
    return _shownTrack;
}

// colourIndex must be 0 to 4; getShownTrack can be negative, so test its value before passing it
// here.
const std::vector<Track*>& LevelBase::getTrackCopies(int colourIndex) const
{
    return _trackCopies[colourIndex];
}

int LevelBase::getLevelIndex() const
{
    return _levelIndex;
}

AudioSource* LevelBase::getMusic() const
{
    return _music;
}

bool LevelBase::isRefused() const
{
    return _refused;
}

std::vector<std::string> LevelBase::splitString(const std::string& text, const std::string& delimiters)
{
    return LevelMap::splitString(text, delimiters);
}
