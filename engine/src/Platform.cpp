/*
 * Answers platform queries from file-level variables and passes input events on to the forms, the
 * game and the scripts. Touch, key, mouse and gamepad events stop at the first form that consumes
 * them, while gestures go straight to the game. The game instance is looked up afresh for each
 * event, so events that arrive without a game are dropped once the forms have had their turn. Only
 * mouse events report back whether they were consumed. The setters mostly just store a value for
 * the matching getter, with no locking of their own.
 */
#include "Platform.h"

#include "Form.h"
#include "Game.h"
#include "ScriptController.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace gameplay
{

// The first form keeps the platform state here; the window layer will own
// most of it (size, cursor, gestures) once it exists.
static Platform::ClockFunction __clock = nullptr;
// Null means that exitProcess really ends the process.
static Platform::ExitFunction __exitFunction = nullptr;
static unsigned int __displayWidth = 1280;
static unsigned int __displayHeight = 720;
static bool __vsync = true;
static bool __multiSampling = false;
static bool __mouseCaptured = false;
static bool __cursorVisible = true;
// The registered gesture values, ORed together.
static int __gestureEvents = 0;
static int __argc = 0;
// Points at the caller's array, which is not copied and so must outlive its use through
// getArguments.
static char** __argv = nullptr;

double Platform::getAbsoluteTime()
{
    if (__clock)
        return __clock();
    using Clock = std::chrono::steady_clock;
    // The steady clock never goes backwards, so differences are never negative. Converting to a
    // double keeps fractions of a millisecond: 1.5 seconds after the epoch reads as 1500.0.
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void Platform::setAbsoluteTime(double)
{
}

void Platform::setClockForTesting(ClockFunction clock)
{
    __clock = clock;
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
}

void Platform::swapBuffers()
{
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
    return __mouseCaptured;
}

void Platform::setMouseCaptured(bool captured)
{
    __mouseCaptured = captured;
}

bool Platform::isCursorVisible()
{
    return __cursorVisible;
}

void Platform::setCursorVisible(bool visible)
{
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
    // Registering the same gesture twice changes nothing, as OR does not count; a single
    // unregisterGesture is then enough to clear it.
    __gestureEvents |= evt;
}

void Platform::unregisterGesture(Gesture::GestureEvent evt)
{
    // Clears every bit of evt, including bits that another registered value might share with it.
    __gestureEvents &= ~evt;
}

bool Platform::isGestureRegistered(Gesture::GestureEvent evt)
{
    // Comparing with evt, not with 0, demands all of its bits: with 0x1 registered, a value of 0x3
    // is not registered. A value of 0 always passes.
    return (__gestureEvents & evt) == evt;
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

bool Platform::launchURL(const char*)
{
    return false;
}

bool Platform::canExit()
{
    return true;
}

void Platform::signalShutdown()
{
    // No frame clock runs and no application loop waits without a view.
}

void Platform::shutdownInternal()
{
    // Does nothing when no game is registered.
    if (Game* game = Game::getInstance())
        game->shutdown();
}

void Platform::exitProcess(int status)
{
    // An installed function may return, and exitProcess then returns to its caller too. std::exit
    // never returns: it runs atexit handlers and static destructors but does not unwind the stack,
    // so local objects of the callers are not destroyed.
    if (__exitFunction)
        __exitFunction(status);
    else
        std::exit(status);
}

void Platform::setExitFunctionForTesting(ExitFunction function)
{
    __exitFunction = function;
}

std::string Platform::showFileDialog(size_t, const char*, const char*, const char*, const char*)
{
    // No windowing system is attached yet, so there is no dialog to show.
    return "";
}

// --- Event dispatch ---------------------------------------------------------

void Platform::touchEventInternal(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex,
                                  bool actuallyMouse)
{
    // The order of the test matters: for a touch made from a mouse action the forms are not called
    // at all, so they do not handle one action twice.
    if (!actuallyMouse && Form::dispatchTouchEvent(evt, x, y, contactIndex))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->touchEvent(evt, x, y, contactIndex);
    // The game's touch hook returns nothing that is checked here, so it cannot keep the event from
    // the scripts. The controller is fetched after the hook has run and may be null.
    if (ScriptController* sc = game->getScriptController())
        sc->touchEvent(evt, x, y, contactIndex);
}

void Platform::keyEventInternal(Keyboard::KeyEvent evt, int key)
{
    // A key that a form consumes reaches neither the game nor the scripts.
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
    // The first taker ends the chain. If the forms decline and the game returns true, the scripts
    // never see the event and the caller gets true.
    if (Form::dispatchMouseEvent(evt, x, y, wheelDelta))
        return true;
    Game* game = Game::getInstance();
    if (!game)
        return false;
    if (game->mouseEvent(evt, x, y, wheelDelta))
        return true;
    ScriptController* sc = game->getScriptController();
    // Without a script controller the event counts as not consumed.
    return sc && sc->mouseEvent(evt, x, y, wheelDelta);
}

void Platform::gestureSwipeEventInternal(int x, int y, int direction)
{
    // No form is asked about a swipe; the game and then the scripts both receive it.
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gestureSwipeEvent(x, y, direction);
    if (ScriptController* sc = game->getScriptController())
        sc->gestureSwipeEvent(x, y, direction);
}

void Platform::gesturePinchEventInternal(int x, int y, float scale)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gesturePinchEvent(x, y, scale);
    if (ScriptController* sc = game->getScriptController())
        sc->gesturePinchEvent(x, y, scale);
}

void Platform::gestureTapEventInternal(int x, int y)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->gestureTapEvent(x, y);
    if (ScriptController* sc = game->getScriptController())
        sc->gestureTapEvent(x, y);
}

void Platform::gestureLongTapEventInternal(int x, int y, float duration)
{
    if (Game* game = Game::getInstance())
        game->gestureLongTapEvent(x, y, duration);
}

void Platform::gestureDragEventInternal(int x, int y)
{
    if (Game* game = Game::getInstance())
        game->gestureDragEvent(x, y);
}

void Platform::gestureDropEventInternal(int x, int y)
{
    if (Game* game = Game::getInstance())
        game->gestureDropEvent(x, y);
}

void Platform::resizeEventInternal(unsigned int width, unsigned int height)
{
    Game* game = Game::getInstance();
    // Compares with the size kept in the game, not with the display size that setDisplaySize
    // stores; this method leaves the latter unchanged.
    if (game && (width != game->_width || height != game->_height))
    {
        // The new size is stored before the hooks run, so they see it, and a nested dispatch of
        // the same size does not notify the game again. Going from 1280 by 720 to 1280 by 800
        // notifies once, and repeating 1280 by 800 reaches only the forms.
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
    if (Form::dispatchGamepadEvent(evt, gamepad, analogIndex))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    // analogIndex goes to the forms only; neither the game nor the scripts receive it.
    game->gamepadEvent(evt, gamepad);
    if (ScriptController* sc = game->getScriptController())
        sc->gamepadEvent(evt, gamepad);
}

void Platform::gamepadEventConnectedInternal(unsigned int handle, unsigned int buttonCount,
                                             unsigned int joystickCount, unsigned int triggerCount,
                                             unsigned int vendorId, unsigned int productId,
                                             const char* vendorString, const char* productString)
{
    Gamepad::add(handle, buttonCount, joystickCount, triggerCount, vendorId, productId, vendorString,
                 productString);
}

void Platform::gamepadEventDisconnectedInternal(unsigned int handle)
{
    Gamepad::remove(handle);
}

void print(const char* format, ...)
{
    va_list args;
    // The va_list must be started from the last named parameter and closed with va_end before
    // returning.
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

int strcmpnocase(const char* a, const char* b)
{
    // Both strings must be non-null and null-terminated. Only the sign of the result has meaning,
    // not its size.
    return strcasecmp(a, b);
}

}
