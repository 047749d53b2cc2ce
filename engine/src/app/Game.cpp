// The game object, in this order: time events and their script listener; construction, the instance
// and the clocks; run, the controllers' creation, startup, shutdown and teardown; the frame (its steps,
// pause, resume, exit); viewport and clearing; the configuration and the controllers' getters; time
// events scheduled and fired; single render and update calls; the forwards to the platform (gestures,
// mouse, cursor, sensors, gamepads); the empty input event hooks a game overrides.
#include "app/Game.h"

#include "ai/AIController.h"
#include "animation/AnimationController.h"
#include "audio/AudioController.h"
#include "audio/AudioListener.h"
#include "ui/ControlFactory.h"
#include "core/FileSystem.h"
#include "ui/Form.h"
#include "graphics/FrameBuffer.h"
#include "core/Logger.h"
#include "physics/PhysicsController.h"
#include "app/Platform.h"
#include "app/ScreenDisplayer.h"
#include "core/Properties.h"
#include "graphics/RenderState.h"
#include "core/Url.h"
#include "script/ScriptController.h"
#include "ui/Theme.h"
#include "graphics/gl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace gameplay
{

static Game* __gameInstance = nullptr;

// The game clock's pause bookkeeping lives beside the class because
// getGameTime() is static. A new game starts it afresh.
static double __pausedTimeLast = 0.0;
static double __pausedTimeTotal = 0.0;

Game::TimeEvent::TimeEvent(double time, TimeListener* listener, void* cookie, unsigned long long serial)
    : time(time), listener(listener), cookie(cookie), serial(serial)
{
}

bool Game::TimeEvent::operator<(const TimeEvent& other) const
{
    return time > other.time;
}

Game::ScriptListener::ScriptListener(const std::string& function) : _function(function)
{
}

void Game::ScriptListener::timeEvent(long timeDiff, void*)
{
    ScriptController* scripts = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr;
    const ScriptController::Event event(scripts, "timeEvent");
    if (scripts)
        scripts->executeFunction<void>(_function.c_str(), "l", timeDiff);
}

Game::Game()
    : _initialized(false), _state(UNINITIALIZED), _pausedCount(0), _frameLastFPS(0.0), _frameCount(0),
      _frameRate(0), _width(0), _height(0), _viewport(), _clearColor(), _clearDepth(1.0f), _clearStencil(0),
      _properties(nullptr), _animationController(nullptr), _audioController(nullptr),
      _physicsController(nullptr), _aiController(nullptr), _audioListener(nullptr),
      _timeEvents(new std::priority_queue<TimeEvent, std::vector<TimeEvent>>()), _timeEventsScheduled(0),
      _scriptController(nullptr),
      _scriptListeners(nullptr), _previousFrameTime(0.0), _framesStarted(false), _previousUpdateOnceTime(0.0),
      _updateOnceStarted(false), _shutdownBegun(false), _steps(0), _shutdownPending(false)
{
    __gameInstance = this;
    __pausedTimeLast = 0.0;
    __pausedTimeTotal = 0.0;
}

Game::~Game()
{
    // The controllers are released by shutdown(); exit() skips it, and the
    // process ends anyway. The configuration and the script listeners are
    // plain memory that a game which never ran (or never shut down) still owns.
    // A finalizer run as the script state closes may ask for a frame: the
    // game being destroyed has none to give.
    _shutdownBegun = true;
    if (_scriptListeners)
    {
        for (ScriptListener* listener : *_scriptListeners)
            delete listener;
        delete _scriptListeners;
    }
    // Closed first: its finalizers may still reach what is freed below.
    delete _scriptController;
    // A script that ran on after a shutdown begun outside any frame may have
    // asked again for what the shutdown freed (the listener, the default
    // theme, the configuration, a started screen): made anew on demand, it
    // goes with the game.
    delete _audioListener;
    ControlFactory::finalize();
    Theme::finalizeDefault();
    ScreenDisplayer::discard();
    FrameBuffer::releaseDefaultFrameBuffer();
    RenderState::releaseDefaultStateBlock();
    delete _properties;
    delete _timeEvents;
    if (__gameInstance == this)
        __gameInstance = nullptr;
}

Game* Game::getInstance()
{
    return __gameInstance;
}

double Game::getAbsoluteTime()
{
    return Platform::getAbsoluteTime();
}

double Game::getGameTime()
{
    return Platform::getAbsoluteTime() - __pausedTimeTotal;
}

void Game::setVsync(bool enable)
{
    Platform::setVsync(enable);
}

bool Game::isVsync()
{
    return Platform::isVsync();
}

int Game::run()
{
    // A shutdown begun by a native call from a running script closes that
    // script's state only when the script returns: a run started before then
    // would keep the state that is about to close, and be left with none. A
    // run from a finalizer of the closing state would start scripts that get
    // no objects, in a state made while the old one goes.
    if (_scriptController && _scriptController->isClosing())
    {
        GP_ERROR("The game cannot start while its script state is closing.");
        return -3;
    }
    if (_scriptController && _scriptController->isClosePending())
    {
        GP_ERROR("The game cannot start again before the script that shut it down has returned.");
        return -3;
    }
    if (_state != UNINITIALIZED)
        return -1;
    // Only start-up has a script state while the game is not running.
    if (_scriptController && _scriptController->getLuaState())
    {
        GP_ERROR("The game is starting: its start-up scripts cannot start it again.");
        return -1;
    }

    loadConfig();

    _width = Platform::getDisplayWidth();
    _height = Platform::getDisplayHeight();

    if (!startup())
    {
        shutdown();
        return -2;
    }
    return 0;
}

AnimationController* Game::createAnimationController()
{
    return new AnimationController();
}

AudioController* Game::createAudioController()
{
    return new AudioController();
}

PhysicsController* Game::createPhysicsController()
{
    return new PhysicsController();
}

AIController* Game::createAIController()
{
    return new AIController();
}

bool Game::startup()
{
    if (_state != UNINITIALIZED)
        return false;
    _shutdownBegun = false;

    setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height)));
    RenderState::createDefaultStateBlock();
    FrameBuffer::createDefaultFrameBuffer();

    // Each controller is stored before it initialises, so it can find its siblings through the game.
    _animationController = createAnimationController();
    _animationController->initialize();
    _audioController = createAudioController();
    _audioController->initialize();
    _physicsController = createPhysicsController();
    _physicsController->initialize();
    _aiController = createAIController();
    _aiController->initialize();
    // Started again after a shutdown, the game keeps the controller the shutdown finalized: a new one
    // would leave it behind.
    if (!_scriptController)
        _scriptController = new ScriptController();
    _scriptController->initialize();

    // Virtual gamepads: every top-level "gamepads" or "gamepad" namespace with a form, in file order.
    if (_properties)
    {
        _properties->rewind();
        while (Properties* space = _properties->getNextNamespace())
        {
            if ((std::strcmp(space->getNamespace(), "gamepads") == 0 ||
                 std::strcmp(space->getNamespace(), "gamepad") == 0) &&
                space->exists("form"))
            {
                Gamepad::add(space->getString("form"));
            }
        }
    }

    // Script callbacks: event name = "file#function". A bad entry is reported and
    // skipped, so one typo does not cost the game its other callbacks.
    if (_properties)
    {
        if (Properties* scripts = _properties->getNamespace("scripts", true))
        {
            scripts->rewind();
            while (const char* name = scripts->getNextProperty())
            {
                const std::string url = scripts->getString();
                std::string file;
                std::string function;
                splitUrl(url, &file, &function);
                if (file.empty() || function.empty())
                {
                    // A bare function name is the usual slip: show the form that works.
                    GP_ERROR("Invalid %s script callback function '%s'. Expected 'file#function', such as "
                             "'game.lua#%s'.",
                             name, url.c_str(), name);
                    continue;
                }
                _scriptController->loadScript(file.c_str(), false);
                _scriptController->registerCallback(name, function.c_str());
            }
        }
    }

    _state = RUNNING;
    return true;
}

void Game::shutdown()
{
    // Once only, also when something the shutdown calls asks for it again.
    if (_state == UNINITIALIZED || _shutdownBegun)
        return;
    // From here on frames do nothing: the game finalizes and its controllers
    // go, while "finalize" functions and the finalizers of the closing script
    // state may still ask for frames.
    _shutdownBegun = true;
    // A controller or list that a step is walking must outlive the walk.
    if (_steps > 0)
    {
        _shutdownPending = true;
        return;
    }
    tearDown();
}

void Game::tearDown()
{
    _shutdownPending = false;
    // Whatever call caused the teardown, its script calls are the teardown's: one that raises is logged,
    // and neither ends the others nor becomes that call's error.
    const ScriptController::CallsApart apart(_scriptController);
    Platform::signalShutdown();

    finalize();
    _scriptController->runFinalizeCallbacks();

    if (_scriptListeners)
    {
        // Their time events go with them: a restarted game must not fire them.
        std::priority_queue<TimeEvent, std::vector<TimeEvent>> kept;
        for (; !_timeEvents->empty(); _timeEvents->pop())
        {
            const TimeEvent& event = _timeEvents->top();
            if (std::find(_scriptListeners->begin(), _scriptListeners->end(), event.listener) ==
                _scriptListeners->end())
                kept.push(event);
        }
        _timeEvents->swap(kept);
        for (ScriptListener* listener : *_scriptListeners)
            delete listener;
        delete _scriptListeners;
        _scriptListeners = nullptr;
    }

    _scriptController->finalize();

    Gamepad::clear();

    // Each is taken from the game before it goes: what its destructor reaches
    // never gets it from the game.
    _animationController->finalize();
    delete std::exchange(_animationController, nullptr);
    _audioController->finalize();
    delete std::exchange(_audioController, nullptr);
    _physicsController->finalize();
    delete std::exchange(_physicsController, nullptr);
    _aiController->finalize();
    delete std::exchange(_aiController, nullptr);

    ControlFactory::finalize();
    Theme::finalizeDefault();
    // A screen a script started and never finished has nothing left to be shown before.
    ScreenDisplayer::discard();

    delete std::exchange(_audioListener, nullptr);

    FrameBuffer::releaseDefaultFrameBuffer();
    RenderState::releaseDefaultStateBlock();

    delete std::exchange(_properties, nullptr);

    // A game run again is a first run again: its first frame initializes, from an elapsed time of 0.
    _initialized = false;
    _framesStarted = false;
    _updateOnceStarted = false;
    _state = UNINITIALIZED;
}

// Runs the steps of a frame in order, each only while no shutdown has begun
// (a step may begin one: a script, a listener, a time event); false when one
// stopped it.
template <typename... Steps>
static bool runSteps(const bool& shutdownBegun, const Steps&... steps)
{
    return ((!shutdownBegun && (steps(), true)) && ...);
}

Game::Step::Step(Game* game) : _game(game)
{
    if (_game)
        ++_game->_steps;
}

Game::Step::~Step()
{
    if (_game && --_game->_steps == 0 && _game->_shutdownPending)
        _game->tearDown();
}

void Game::frame()
{
    const Step step(this);
    if (!_initialized)
    {
        // The size has not changed, so only the forms hear of it.
        if (!runSteps(
                _shutdownBegun, [this] { initialize(); },
                [this] {
                    if (_scriptController)
                        _scriptController->runInitializeCallbacks();
                    _initialized = true;
                },
                [this] { Platform::resizeEventInternal(_width, _height); }))
            return;
    }

    if (!_framesStarted)
    {
        _framesStarted = true;
        _previousFrameTime = getGameTime();
    }

    const double frameTime = getGameTime();
    if (!runSteps(_shutdownBegun, [this, frameTime] { fireTimeEvents(frameTime); }))
        return;

    if (_state == PAUSED)
    {
        runSteps(
            _shutdownBegun, [] { Gamepad::updateInternal(0.0f); }, [this] { update(0.0f); },
            [] { Form::updateAll(0.0f); }, [this] { _scriptController->runUpdateCallbacks(0.0f); },
            [this] { render(0.0f); }, [this] { _scriptController->runRenderCallbacks(0.0f); });
    }
    else if (_state == RUNNING)
    {
        const float elapsedTime = static_cast<float>(frameTime - _previousFrameTime);
        _previousFrameTime = frameTime;

        if (!runSteps(
                _shutdownBegun, [this, elapsedTime] { _animationController->update(elapsedTime); },
                [this, elapsedTime] { _physicsController->update(elapsedTime); },
                [this, elapsedTime] { _aiController->update(elapsedTime); },
                [elapsedTime] { Gamepad::updateInternal(elapsedTime); }, [this, elapsedTime] { update(elapsedTime); },
                [elapsedTime] { Form::updateAll(elapsedTime); },
                [this, elapsedTime] { _scriptController->runUpdateCallbacks(elapsedTime); },
                [this, elapsedTime] { _audioController->update(elapsedTime); },
                [this, elapsedTime] { render(elapsedTime); },
                [this, elapsedTime] { _scriptController->runRenderCallbacks(elapsedTime); }))
            return;

        // The first second reads a rate of 1: the last rate time starts at 0.
        ++_frameCount;
        if (getGameTime() - _frameLastFPS >= 1000.0)
        {
            _frameRate = _frameCount;
            _frameCount = 0;
            _frameLastFPS = getGameTime();
        }
    }
}

void Game::pause()
{
    if (_state == RUNNING)
    {
        _state = PAUSED;
        __pausedTimeLast = Platform::getAbsoluteTime();
        _animationController->pause();
        _audioController->pause();
        _physicsController->pause();
        _aiController->pause();
    }
    ++_pausedCount;
}

void Game::resume()
{
    if (_state != PAUSED)
        return;

    --_pausedCount;
    if (_pausedCount == 0)
    {
        _state = RUNNING;
        __pausedTimeTotal += Platform::getAbsoluteTime() - __pausedTimeLast;
        _animationController->resume();
        _audioController->resume();
        _physicsController->resume();
        _aiController->resume();
    }
}

void Game::exit()
{
    Platform::exitProcess(0);
}

Game::State Game::getState() const
{
    return _state;
}

bool Game::isInitialized() const
{
    return _initialized;
}

bool Game::canExit() const
{
    return Platform::canExit();
}

unsigned int Game::getWidth() const
{
    return _width;
}

unsigned int Game::getHeight() const
{
    return _height;
}

float Game::getAspectRatio() const
{
    return static_cast<float>(_width) / static_cast<float>(_height);
}

const Rectangle& Game::getViewport() const
{
    return _viewport;
}

void Game::setViewport(const Rectangle& viewport)
{
    _viewport = viewport;
    // Called every frame by many games: no error read afterwards.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
}

void Game::clear(ClearFlags flags, const Vector4& clearColor, float clearDepth, int clearStencil)
{
    GLbitfield bits = 0;
    if (flags & CLEAR_COLOR)
    {
        // Written as "not equal" so a NaN always counts as a change.
        if (clearColor.x != _clearColor.x || clearColor.y != _clearColor.y || clearColor.z != _clearColor.z ||
            clearColor.w != _clearColor.w)
        {
            glClearColor(clearColor.x, clearColor.y, clearColor.z, clearColor.w);
            _clearColor = clearColor;
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }

    if (flags & CLEAR_DEPTH)
    {
        if (clearDepth != _clearDepth)
        {
            glClearDepth(clearDepth);
            _clearDepth = clearDepth;
        }
        // A material may have left depth writes off, which would mask the clear.
        RenderState::StateBlock::enableDepthWrite();
        bits |= GL_DEPTH_BUFFER_BIT;
    }

    if (flags & CLEAR_STENCIL)
    {
        if (clearStencil != _clearStencil)
        {
            glClearStencil(clearStencil);
            _clearStencil = clearStencil;
        }
        bits |= GL_STENCIL_BUFFER_BIT;
    }

    glClear(bits);
}

void Game::clear(ClearFlags flags, float red, float green, float blue, float alpha, float clearDepth,
                 int clearStencil)
{
    clear(flags, Vector4(red, green, blue, alpha), clearDepth, clearStencil);
}

unsigned int Game::getFrameRate() const
{
    return _frameRate;
}

Properties* Game::getConfig() const
{
    if (!_properties)
        loadConfig();
    return _properties;
}

void Game::loadConfig() const
{
    if (_properties)
        return;

    if (FileSystem::fileExists("game.config"))
    {
        // A file that does not load leaves the configuration null, so the next call tries again.
        _properties = Properties::create("game.config");
        if (_properties)
        {
            if (Properties* aliases = _properties->getNamespace("aliases", true))
                FileSystem::loadResourceAliases(aliases);
        }
    }
    else
    {
        _properties = new Properties();
    }
}

AnimationController* Game::getAnimationController() const
{
    return _animationController;
}

AudioController* Game::getAudioController() const
{
    return _audioController;
}

PhysicsController* Game::getPhysicsController() const
{
    return _physicsController;
}

AIController* Game::getAIController() const
{
    return _aiController;
}

ScriptController* Game::getScriptController() const
{
    return _scriptController;
}

AudioListener* Game::getAudioListener()
{
    if (!_audioListener)
        _audioListener = new AudioListener();
    return _audioListener;
}

void Game::schedule(float timeOffset, TimeListener* listener, void* cookie)
{
    // NaN has no place in the queue's order, and neither it nor an infinity has a time to fire at.
    if (!std::isfinite(timeOffset))
    {
        GP_ERROR("Time offset %f is not a finite number.", static_cast<double>(timeOffset));
        return;
    }
    _timeEvents->push(
        TimeEvent(getGameTime() + static_cast<double>(timeOffset), listener, cookie, ++_timeEventsScheduled));
}

void Game::schedule(float timeOffset, const char* function)
{
    if (!std::isfinite(timeOffset))
    {
        GP_ERROR("Time offset %f is not a finite number.", static_cast<double>(timeOffset));
        return;
    }
    if (!_scriptController)
    {
        GP_ERROR("No script controller before start-up to call '%s'.", function ? function : "");
        return;
    }
    // Loading the url's file runs it, and it may shut the game down: the time events of its scripts go then.
    const std::string name = _scriptController->loadUrl(function);
    if (_shutdownBegun)
    {
        GP_ERROR("The game is shutting down; '%s' is not scheduled.", name.c_str());
        return;
    }
    if (!_scriptListeners)
        _scriptListeners = new std::vector<ScriptListener*>();
    ScriptListener* listener = new ScriptListener(name);
    _scriptListeners->push_back(listener);
    schedule(timeOffset, listener, nullptr);
}

void Game::fireTimeEvents(double frameTime)
{
    // The events due when the pass began, each once: a listener may schedule
    // more, and those wait for the next frame however soon they are due, or a
    // listener that schedules itself at once would keep the pass going for
    // ever. An event a script function has not been handed because one
    // before it raised under the call that runs this frame stays queued too.
    const unsigned long long firstNew = _timeEventsScheduled + 1;
    std::vector<TimeEvent> waiting;
    while (!_timeEvents->empty())
    {
        const TimeEvent event = _timeEvents->top();
        if (event.time > frameTime || (_scriptController && _scriptController->errorPending()))
            break;
        _timeEvents->pop();
        if (event.serial >= firstNew)
        {
            waiting.push_back(event);
            continue;
        }
        if (!event.listener)
            continue;
        // A far negative offset is due at once but lies further back than a long reaches.
        const double late = frameTime - event.time;
        event.listener->timeEvent(late < static_cast<double>(LONG_MAX) ? static_cast<long>(late) : LONG_MAX,
                                  event.cookie);
    }
    for (const TimeEvent& event : waiting)
        _timeEvents->push(event);
}

void Game::renderOnce(const char* function)
{
    const Step step(this);
    runSteps(
        _shutdownBegun,
        [this, function] {
            if (_scriptController)
                _scriptController->executeFunction<void>(function);
        },
        [] { Platform::swapBuffers(); });
}

void Game::updateOnce()
{
    if (!_updateOnceStarted)
    {
        _updateOnceStarted = true;
        _previousUpdateOnceTime = getGameTime();
    }
    const double now = getGameTime();
    const float elapsedTime = static_cast<float>(now - _previousUpdateOnceTime);
    _previousUpdateOnceTime = now;

    if (_state == UNINITIALIZED)
        return;
    const Step step(this);
    runSteps(
        _shutdownBegun, [this, elapsedTime] { _animationController->update(elapsedTime); },
        [this, elapsedTime] { _physicsController->update(elapsedTime); },
        [this, elapsedTime] { _aiController->update(elapsedTime); },
        [this, elapsedTime] { _audioController->update(elapsedTime); },
        [this, elapsedTime] { _scriptController->runUpdateCallbacks(elapsedTime); });
}

void Game::getArguments(int* argc, char*** argv) const
{
    Platform::getArguments(argc, argv);
}

bool Game::isGestureSupported(Gesture::GestureEvent evt)
{
    return Platform::isGestureSupported(evt);
}

void Game::registerGesture(Gesture::GestureEvent evt)
{
    Platform::registerGesture(evt);
}

void Game::unregisterGesture(Gesture::GestureEvent evt)
{
    Platform::unregisterGesture(evt);
}

bool Game::isGestureRegistered(Gesture::GestureEvent evt)
{
    return Platform::isGestureRegistered(evt);
}

bool Game::hasMouse()
{
    return Platform::hasMouse();
}

bool Game::isMouseCaptured()
{
    return Platform::isMouseCaptured();
}

void Game::setMouseCaptured(bool captured)
{
    Platform::setMouseCaptured(captured);
}

bool Game::isCursorVisible()
{
    return Platform::isCursorVisible();
}

void Game::setCursorVisible(bool visible)
{
    Platform::setCursorVisible(visible);
}

bool Game::isMultiTouch() const
{
    return Platform::isMultiTouch();
}

void Game::setMultiTouch(bool enabled)
{
    Platform::setMultiTouch(enabled);
}

bool Game::isMultiSampling() const
{
    return Platform::isMultiSampling();
}

void Game::setMultiSampling(bool enabled)
{
    Platform::setMultiSampling(enabled);
}

bool Game::hasAccelerometer() const
{
    return Platform::hasAccelerometer();
}

void Game::getAccelerometerValues(float* pitch, float* roll)
{
    Platform::getAccelerometerValues(pitch, roll);
}

void Game::getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY,
                           float* gyroZ)
{
    Platform::getSensorValues(accelX, accelY, accelZ, gyroX, gyroY, gyroZ);
}

void Game::displayKeyboard(bool display)
{
    Platform::displayKeyboard(display);
}

bool Game::launchURL(const char* url) const
{
    return Platform::launchURL(url);
}

unsigned int Game::getGamepadCount() const
{
    return Gamepad::getGamepadCount();
}

Gamepad* Game::getGamepad(unsigned int index, bool preferPhysical) const
{
    return Gamepad::getGamepad(index, preferPhysical);
}

void Game::keyEvent(Keyboard::KeyEvent, int)
{
}

void Game::touchEvent(Touch::TouchEvent, int, int, unsigned int)
{
}

bool Game::mouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}

void Game::resizeEvent(unsigned int, unsigned int)
{
}

void Game::gestureSwipeEvent(int, int, int)
{
}

void Game::gesturePinchEvent(int, int, float)
{
}

void Game::gestureLongTapEvent(int, int, float)
{
}

void Game::gestureTapEvent(int, int)
{
}

void Game::gestureDragEvent(int, int)
{
}

void Game::gestureDropEvent(int, int)
{
}

void Game::gamepadEvent(Gamepad::GamepadEvent, Gamepad*)
{
}

}
