// The platform: a game run in a window (finding the resource folder, the message pump), the static
// services that work headless too (clock, sleep, display, cursor, gestures, gamepads) and the
// dispatch of input events to the forms, the game and the scripts.
#include "app/Platform.h"

#include "Application.h"
#include "core/FileSystem.h"
#include "ui/Form.h"
#include "app/Game.h"
#include "app/GamepadDevices.h"
#include "core/Logger.h"
#include "script/ScriptController.h"
#include "app/TestHooks.h"
#include "app/View.h"
#include "app/ViewInput.h"
#include "app/WindowConfig.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace gameplay
{

// Process-wide platform state. None of it has a destructor that could run
// under a thread still using it when exit() is called.
static Platform::ClockFunction __clock = nullptr;
static Platform::ExitFunction __exitFunction = nullptr;
static Platform::SleepFunction __sleepFunction = nullptr;
static unsigned int __displayWidth = 1280;
static unsigned int __displayHeight = 720;
static bool __vsync = true;
static bool __fullScreen = false;
static bool __multiSampling = false;
static bool __cursorVisible = true;
static int __argc = 0;
static char** __argv = nullptr;
static platform::Application* __application = nullptr;
static Platform* __platform = nullptr;
static View* __view = nullptr;
static GamepadDevices* __gamepadDevices = nullptr;

// A process that ends without the orderly shutdown still closes the game's
// script state before its static objects go: closed by the game's
// destructor, during static destruction, the state would release what its
// scripts hold (forms, scenes) into engine lists that are already gone.
// From inside a running script it stays open: the script's own state cannot
// go from under it.
static void closeScripts()
{
    Game* game = Game::getInstance();
    if (ScriptController* scripts = game ? game->getScriptController() : nullptr)
        scripts->finalize();
}

// Input state (capture, gestures, held keys) lives as long as the process,
// so the flags work before the view exists and in headless runs.
static ViewInput& viewInput()
{
    static ViewInput* input = new ViewInput(nullptr, nullptr);
    return *input;
}

Platform::Platform(Game* game, platform::Application& application)
    : _game(game), _application(application), _gamepadDevices(new GamepadDevices(application))
{
    __gamepadDevices = _gamepadDevices.get();
}

Platform* Platform::create(Game* game, platform::Application& application)
{
    __application = &application;
    viewInput().setApplication(&application);
    __platform = new Platform(game, application);
    return __platform;
}

Platform::~Platform()
{
    if (__gamepadDevices == _gamepadDevices.get())
        __gamepadDevices = nullptr;
    // A newer platform may have taken over already.
    if (__platform != this)
        return;
    viewInput().setApplication(nullptr);
    __application = nullptr;
    __platform = nullptr;
}

// The folders a resource root is looked for in, nearest first: start and every folder above it.
static std::vector<std::string> resourceRootCandidates(const std::string& start)
{
    std::string dir = start;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    std::vector<std::string> candidates;
    for (std::string candidate = dir;;)
    {
        candidates.push_back(candidate);
        if (candidate.size() <= 1)
            break;
        // Up one folder: drop the trailing '/' and the last name.
        const size_t slash = candidate.find_last_of('/', candidate.size() - 2);
        if (slash == std::string::npos)
            break;
        candidate.erase(slash + 1);
    }
    return candidates;
}

static bool holdsRes(const std::string& folder)
{
    struct stat info;
    const std::string res = folder + "res";
    return stat(res.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Platform::findResourceRoot(const std::string& start)
{
    const std::vector<std::string> candidates = resourceRootCandidates(start);
    for (const std::string& candidate : candidates)
    {
        if (holdsRes(candidate))
            return candidate;
    }
    return candidates.front();
}

// The resource folder of a run: the configured one (GAMEPLAY_RESOURCE_PATH) when
// given, else the nearest folder at or above start that holds "res". Without
// either, a game would start on a blank window with no word why, so the
// folders searched are named; a folder without "game.config" is named too.
static std::string locateResources(const std::string& configured, const std::string& start)
{
    std::string folder = configured;
    if (folder.empty())
    {
        folder = Platform::findResourceRoot(start);
        // The fallback when no candidate holds "res".
        if (!holdsRes(folder))
        {
            std::string searched;
            for (const std::string& candidate : resourceRootCandidates(start))
                searched += (searched.empty() ? "'" : ", '") + candidate + "'";
            GP_WARN("No resource folder: none of %s holds a 'res' folder and GAMEPLAY_RESOURCE_PATH is not set, "
                    "so resources and 'game.config' are looked for in '%s'.",
                    searched.c_str(), folder.c_str());
        }
    }
    struct stat info;
    if (stat((folder + "game.config").c_str(), &info) != 0)
    {
        GP_REPORT_AS(Logger::LEVEL_INFO, __func__,
                     "No 'game.config' in the resource folder '%s': the game starts with an empty configuration.",
                     folder.c_str());
    }
    return folder;
}

// "%20" and the like back to the bytes they stand for.
static std::string decodeURLPath(const std::string& text)
{
    std::string path;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
        {
            path += text[i];
        }
    }
    return path;
}

int Platform::enterMessagePump()
{
    platform::Application& application = _application;
    const TestHooks hooks = TestHooks::fromEnvironment();

    const std::string resources = locateResources(hooks.resourcePath, application.getResourceDirectory());
    FileSystem::setResourcePath(resources.c_str());
    hooks.installClock();

    const platform::Frame screen = application.getMainScreenFrame();
    const WindowConfig config = WindowConfig::read(_game ? _game->getConfig() : nullptr, screen.width, screen.height);
    __fullScreen = config.fullScreen;
    setDisplaySize(static_cast<unsigned int>(config.width), static_cast<unsigned int>(config.height));

    View* view = View::create(application, config, viewInput(), _game);
    if (!view)
    {
        GP_ERROR("Failed to create view: exiting.");
        return 1;
    }
    __view = view;
    // The system may give another size than asked (full screen, high density): draw for what there is.
    int width = 0;
    int height = 0;
    view->getDrawableSize(&width, &height);
    if (width > 0 && height > 0)
        setDisplaySize(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    view->setTestHooks(hooks);

    view->prepareOpenGL();
    application.run(*view);

    // An orderly end (signalShutdown): the frame thread is joined before the window goes.
    view->stopFrameThread();
    closeScripts();
    __view = nullptr;
    delete view;
    return 0;
}

double Platform::getAbsoluteTime()
{
    if (__clock)
        return __clock();
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void Platform::setAbsoluteTime(double)
{
}

void Platform::setClockForTesting(ClockFunction clock)
{
    __clock = clock;
}

void Platform::sleep(long ms)
{
    if (__sleepFunction)
        __sleepFunction(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Platform::setSleepFunctionForTesting(SleepFunction function)
{
    __sleepFunction = function;
}

unsigned int Platform::getDisplayWidth()
{
    return __displayWidth;
}

unsigned int Platform::getDisplayHeight()
{
    return __displayHeight;
}

void Platform::setDisplaySize(unsigned int width, unsigned int height)
{
    __displayWidth = width;
    __displayHeight = height;
}

bool Platform::isVsync()
{
    return __vsync;
}

void Platform::setVsync(bool enable)
{
    __vsync = enable;
    if (__view)
        __view->setSwapInterval(enable ? 1 : 0);
}

void Platform::swapBuffers()
{
    if (__view)
        __view->flush();
}

bool Platform::isMultiSampling()
{
    return __multiSampling;
}

void Platform::setMultiSampling(bool enabled)
{
    __multiSampling = enabled;
}

bool Platform::isMultiTouch()
{
    return true;
}

void Platform::setMultiTouch(bool)
{
}

bool Platform::hasAccelerometer()
{
    return false;
}

void Platform::getAccelerometerValues(float* pitch, float* roll)
{
    if (pitch)
        *pitch = 0.0f;
    if (roll)
        *roll = 0.0f;
}

void Platform::detectGamepads()
{
    if (__gamepadDevices)
        __gamepadDevices->detectGamepads();
}

void Platform::pollGamepadState(Gamepad* gamepad)
{
    if (__gamepadDevices)
        __gamepadDevices->pollGamepadState(gamepad);
}

void Platform::getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY,
                               float* gyroZ)
{
    for (float* out : {accelX, accelY, accelZ, gyroX, gyroY, gyroZ})
    {
        if (out)
            *out = 0.0f;
    }
}

bool Platform::hasMouse()
{
    return true;
}

bool Platform::isMouseCaptured()
{
    return viewInput().isMouseCaptured();
}

void Platform::setMouseCaptured(bool captured)
{
    ViewInput& input = viewInput();
    if (captured == input.isMouseCaptured())
        return;
    // Capturing also drops the next move: the warp below would report one.
    input.setMouseCaptured(captured);
    if (!__application)
        return;
    __application->setCursorVisible(!captured);
    // The window's frame and the warp share the screen's space, so the centre lands inside the window.
    float x = 0.0f;
    float y = 0.0f;
    if (__view)
    {
        const platform::Frame frame = __view->getFrame();
        x = frame.x + frame.width / 2;
        y = frame.y + frame.height / 2;
    }
    __application->warpCursor(x, y);
}

bool Platform::isCursorVisible()
{
    return __cursorVisible;
}

void Platform::setCursorVisible(bool visible)
{
    if (visible == __cursorVisible)
        return;
    if (__application)
        __application->setCursorVisible(visible);
    __cursorVisible = visible;
}

void Platform::displayKeyboard(bool)
{
}

bool Platform::isGestureSupported(Gesture::GestureEvent evt)
{
    return evt == Gesture::GESTURE_PINCH;
}

void Platform::registerGesture(Gesture::GestureEvent evt)
{
    viewInput().registerGesture(evt);
}

void Platform::unregisterGesture(Gesture::GestureEvent evt)
{
    viewInput().unregisterGesture(evt);
}

bool Platform::isGestureRegistered(Gesture::GestureEvent evt)
{
    return viewInput().isGestureRegistered(evt);
}

void Platform::setArguments(int argc, char** argv)
{
    __argc = argc;
    __argv = argv;
}

void Platform::getArguments(int* argc, char*** argv)
{
    if (argc)
        *argc = __argc;
    if (argv)
        *argv = __argv;
}

bool Platform::launchURL(const char* url)
{
    if (!url || !*url || !__application)
        return false;
    return __application->openURL(url);
}

bool Platform::canExit()
{
    return true;
}

void Platform::signalShutdown()
{
    if (__view)
        __view->haltDisplayRenderer();
    if (__application)
        __application->terminate();
}

void Platform::shutdownInternal()
{
    if (Game* game = Game::getInstance())
        game->shutdown();
}

void Platform::exitProcess(int status)
{
    if (__exitFunction)
    {
        __exitFunction(status);
        return;
    }
    closeScripts();
    std::exit(status);
}

void Platform::setExitFunctionForTesting(ExitFunction function)
{
    __exitFunction = function;
}

std::string Platform::showFileDialog(size_t mode, const char* title, const char*, const char* filterExtensions,
                                     const char* initialDirectory)
{
    if (!__application)
        return "";
    std::string resources = FileSystem::getResourcePath();
    while (resources.size() > 1 && resources.back() == '/')
        resources.pop_back();

    platform::FilePanelRequest request;
    request.mode = mode == 0 ? platform::FilePanelRequest::OPEN : platform::FilePanelRequest::SAVE;
    request.title = title ? title : "";
    request.allowedExtension = filterExtensions ? filterExtensions : "";
    if (!initialDirectory)
        request.directory = resources;
    else if (initialDirectory[0] == '\0' || initialDirectory[0] == '/')
        request.directory = initialDirectory;
    else
        request.directory = resources + "/" + initialDirectory;

    const std::string answer = __application->showFilePanel(request);
    // Some panels answer with a file URL; callers want a path.
    for (const char* prefix : {"file://localhost/", "file:///"})
    {
        const size_t length = std::char_traits<char>::length(prefix) - 1;
        if (answer.compare(0, length + 1, prefix) == 0)
            return decodeURLPath(answer.substr(length));
    }
    return answer;
}

// --- Event dispatch ---------------------------------------------------------
//
// Each event is a step of the game: a shutdown a handler asks for waits until
// the event has been handed round.

void Platform::touchEventInternal(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex,
                                  bool actuallyMouse)
{
    const Game::Step step(Game::getInstance());
    if (!actuallyMouse && Form::dispatchTouchEvent(evt, x, y, contactIndex))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->touchEvent(evt, x, y, contactIndex);
    if (ScriptController* sc = game->getScriptController())
        sc->touchEvent(evt, x, y, contactIndex);
}

void Platform::keyEventInternal(Keyboard::KeyEvent evt, int key)
{
    const Game::Step step(Game::getInstance());
    if (Form::dispatchKeyEvent(evt, key))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->keyEvent(evt, key);
    if (ScriptController* sc = game->getScriptController())
        sc->keyEvent(evt, key);
}

bool Platform::mouseEventInternal(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    const Game::Step step(Game::getInstance());
    if (Form::dispatchMouseEvent(evt, x, y, wheelDelta))
        return true;
    Game* game = Game::getInstance();
    if (!game)
        return false;
    if (game->mouseEvent(evt, x, y, wheelDelta))
        return true;
    ScriptController* sc = game->getScriptController();
    return sc && sc->mouseEvent(evt, x, y, wheelDelta);
}

void Platform::gestureSwipeEventInternal(int x, int y, int direction)
{
    const Game::Step step(Game::getInstance());
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gestureSwipeEvent(x, y, direction);
    if (ScriptController* sc = game->getScriptController())
        sc->gestureSwipeEvent(x, y, direction);
}

void Platform::gesturePinchEventInternal(int x, int y, float scale)
{
    const Game::Step step(Game::getInstance());
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gesturePinchEvent(x, y, scale);
    if (ScriptController* sc = game->getScriptController())
        sc->gesturePinchEvent(x, y, scale);
}

void Platform::gestureTapEventInternal(int x, int y)
{
    const Game::Step step(Game::getInstance());
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gestureTapEvent(x, y);
    if (ScriptController* sc = game->getScriptController())
        sc->gestureTapEvent(x, y);
}

void Platform::gestureLongTapEventInternal(int x, int y, float duration)
{
    const Game::Step step(Game::getInstance());
    if (Game* game = Game::getInstance())
        game->gestureLongTapEvent(x, y, duration);
}

void Platform::gestureDragEventInternal(int x, int y)
{
    const Game::Step step(Game::getInstance());
    if (Game* game = Game::getInstance())
        game->gestureDragEvent(x, y);
}

void Platform::gestureDropEventInternal(int x, int y)
{
    const Game::Step step(Game::getInstance());
    if (Game* game = Game::getInstance())
        game->gestureDropEvent(x, y);
}

void Platform::resizeEventInternal(unsigned int width, unsigned int height)
{
    const Game::Step step(Game::getInstance());
    Game* game = Game::getInstance();
    if (game && (width != game->_width || height != game->_height))
    {
        game->_width = width;
        game->_height = height;
        game->resizeEvent(width, height);
        if (ScriptController* sc = game->getScriptController())
            sc->resizeEvent(width, height);
    }
    // Layouts depend on the surface even when the game's size did not change.
    Form::dispatchResizeEvent(width, height);
}

void Platform::gamepadEventInternal(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex)
{
    const Game::Step step(Game::getInstance());
    if (Form::dispatchGamepadEvent(evt, gamepad, analogIndex))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gamepadEvent(evt, gamepad);
    if (ScriptController* sc = game->getScriptController())
        sc->gamepadEvent(evt, gamepad);
}

void Platform::gamepadEventConnectedInternal(unsigned int handle, unsigned int buttonCount,
                                             unsigned int joystickCount, unsigned int triggerCount,
                                             unsigned int vendorId, unsigned int productId,
                                             const char* vendorString, const char* productString)
{
    const Game::Step step(Game::getInstance());
    Gamepad::add(handle, buttonCount, joystickCount, triggerCount, vendorId, productId, vendorString,
                 productString);
}

void Platform::gamepadEventDisconnectedInternal(unsigned int handle)
{
    const Game::Step step(Game::getInstance());
    Gamepad::remove(handle);
}

void print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

int strcmpnocase(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

}
