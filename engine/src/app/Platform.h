#ifndef GAMEPLAY_PLATFORM_H_
#define GAMEPLAY_PLATFORM_H_

#include "input/Gamepad.h"
#include "input/Gesture.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include <cstddef>
#include <memory>
#include <string>

namespace gameplay
{

namespace platform
{
class Application;
}

class Game;
class GamepadDevices;

/**
 * Services the engine asks of the operating system, and the dispatch of
 * input events to the forms, the game and the scripts.
 *
 * A Platform object runs a game in a window: main makes one over the
 * windowing system's application and enters its message pump. Everything
 * else is static and works without one too, so a game runs headless in
 * tests: the flags are kept, and the cursor, dialogs and URLs do nothing.
 *
 * The platform object also looks for physical game pads through the
 * application's HID manager, from its construction to its destruction.
 */
class Platform
{
public:
    /** A clock in milliseconds; only differences of its values matter. */
    typedef double (*ClockFunction)();

    /** Ends the process with a status. */
    typedef void (*ExitFunction)(int status);

    /** Suspends the calling thread for ms milliseconds. */
    typedef void (*SleepFunction)(long ms);

    // --- Window and message pump ------------------------------------------

    /**
     * Makes the platform that runs game in a window of application, which
     * must outlive it, and starts looking for game pads. One platform exists
     * at a time.
     */
    static Platform* create(Game* game, platform::Application& application);

    ~Platform();

    /**
     * Finds the resources (GAMEPLAY_RESOURCE_PATH, else findResourceRoot from
     * the executable's folder: a warning names the folders searched when none
     * holds "res", and an info line says when the folder has no "game.config"),
     * opens the window the game's "window" settings ask for, starts the game
     * and runs the event loop. Returns 0 when the loop ends (after
     * signalShutdown; the game's script state is closed by then), or 1 after
     * logging when no window can be made. Closing the window or Game::exit end
     * the process from inside.
     */
    int enterMessagePump();

    /**
     * The folder holding the game's resources: the nearest of start and its
     * parents that has a "res" folder, else start itself; ends with "/".
     */
    static std::string findResourceRoot(const std::string& start);

    // --- Clock ------------------------------------------------------------

    /** Milliseconds of a monotonic clock (or of the clock a test installed); the origin is arbitrary. */
    static double getAbsoluteTime();

    /** Does nothing: the clock is the system's. */
    static void setAbsoluteTime(double time);

    /** Suspends the calling thread for ms milliseconds; nothing for 0 or less. Any thread, no lock. */
    static void sleep(long ms);

    /** Makes sleep call function instead of sleeping; null restores the real sleep. */
    static void setSleepFunctionForTesting(SleepFunction function);

    /** Makes getAbsoluteTime read clock instead of the system clock; null restores the system clock. */
    static void setClockForTesting(ClockFunction clock);

    // --- Surface ----------------------------------------------------------

    /** The drawing surface size in pixels; 1280 by 720 until set. */
    static unsigned int getDisplayWidth();
    static unsigned int getDisplayHeight();

    /** Sets the surface size: the window does it when it opens, headless runs do it themselves. */
    static void setDisplaySize(unsigned int width, unsigned int height);

    static bool isVsync();

    /** Stores the flag and sets the view's swap interval to match; the view's context must be current here. */
    static void setVsync(bool enable);

    /** Presents what was drawn; does nothing while there is no view. For the frame thread, inside a frame. */
    static void swapBuffers();

    static bool isMultiSampling();

    /** Stores the flag only: the pixel format is chosen when the view is made. */
    static void setMultiSampling(bool enabled);

    /** Always true; setting does nothing. */
    static bool isMultiTouch();
    static void setMultiTouch(bool enabled);

    // --- Devices ----------------------------------------------------------

    /** False: desktops have no accelerometer. */
    static bool hasAccelerometer();

    /** Writes 0 to both. */
    static void getAccelerometerValues(float* pitch, float* roll);

    /**
     * Announces the game pads connected or removed since the last call to the
     * gamepad registry; nothing without a platform. The view calls it every
     * frame, before Game::frame, inside the game lock.
     */
    static void detectGamepads();

    /**
     * Hands a physical pad its device's buttons, sticks and triggers (the
     * gamepad update calls it); nothing when the device is gone or there is
     * no platform.
     */
    static void pollGamepadState(Gamepad* gamepad);

    /** Writes 0 to each output that is not null. */
    static void getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY,
                                float* gyroZ);

    static bool hasMouse();

    static bool isMouseCaptured();

    /**
     * Capturing hides the cursor and makes moves report deltas; releasing
     * shows it. Either way the cursor jumps to the window's centre (the
     * screen's origin without a window). Nothing when already so.
     */
    static void setMouseCaptured(bool captured);

    /** True at start. */
    static bool isCursorVisible();

    /** Shows or hides the cursor; nothing when already so. */
    static void setCursorVisible(bool visible);

    /** Does nothing: there is no on-screen keyboard. */
    static void displayKeyboard(bool display);

    /** True only for GESTURE_PINCH. */
    static bool isGestureSupported(Gesture::GestureEvent evt);

    /** Registration keeps the event's value as bits, for any gesture, supported or not. */
    static void registerGesture(Gesture::GestureEvent evt);
    static void unregisterGesture(Gesture::GestureEvent evt);

    /** True when all of evt's bits are registered. */
    static bool isGestureRegistered(Gesture::GestureEvent evt);

    // --- Process ----------------------------------------------------------

    /** Keeps the process arguments for getArguments; main calls it. */
    static void setArguments(int argc, char** argv);

    /** Writes the kept argument count and vector to each output that is not null. */
    static void getArguments(int* argc, char*** argv);

    /** Opens url with the desktop's default application; false for a null or empty url, without a platform, or when opening fails. */
    static bool launchURL(const char* url);

    /** Always true. */
    static bool canExit();

    /** Stops the frame clock and asks the event loop to end, without waiting; any thread. */
    static void signalShutdown();

    /** Runs the game's orderly shutdown. */
    static void shutdownInternal();

    /**
     * Ends the process at once with status; no shutdown runs. The game's
     * script state is closed first (unless a script is running), so what
     * scripts hold is released while the engine can still take it back.
     */
    static void exitProcess(int status);

    /**
     * Makes exitProcess call function instead of ending the process, so a
     * test can see Game::exit without dying; null restores the real exit.
     */
    static void setExitFunctionForTesting(ExitFunction function);

    /**
     * Asks the user for a file (mode 0 opens one, any other value saves),
     * offering files with the extension filterExtensions ("png"; null or ""
     * for any). The dialog starts in initialDirectory: the resource folder
     * when null, the dialog's choice when "", as given when absolute, else
     * inside the resource folder. filterDescription is not shown. Returns
     * the chosen path, or "" when cancelled or when no dialog can be shown.
     */
    static std::string showFileDialog(size_t mode, const char* title, const char* filterDescription,
                                      const char* filterExtensions, const char* initialDirectory);

    // --- Event dispatch ---------------------------------------------------
    //
    // Each input event is offered to the forms first, which may consume it,
    // then to the game's hook, then to the scripts' callbacks. The caller
    // holds the platform's game lock; dispatches may nest.

    /** actuallyMouse skips the forms, which saw the event as a mouse event already. */
    static void touchEventInternal(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex,
                                   bool actuallyMouse);

    static void keyEventInternal(Keyboard::KeyEvent evt, int key);

    /**
     * True when a form or the game consumed the event, or else when a
     * script's callback claimed it; false tells the platform to send the
     * pointer action again as a touch.
     */
    static bool mouseEventInternal(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    static void gestureSwipeEventInternal(int x, int y, int direction);
    static void gesturePinchEventInternal(int x, int y, float scale);
    static void gestureTapEventInternal(int x, int y);

    // Long tap, drag and drop reach the game only: scripts have no callback for them.
    static void gestureLongTapEventInternal(int x, int y, float duration);
    static void gestureDragEventInternal(int x, int y);
    static void gestureDropEventInternal(int x, int y);

    /**
     * A new surface size: the game and the scripts hear it only when it
     * differs from the game's stored size; the forms always do, last.
     */
    static void resizeEventInternal(unsigned int width, unsigned int height);

    static void gamepadEventInternal(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex);

    /** Registers a physical pad; only the game's gamepadEvent hears that it connected. */
    static void gamepadEventConnectedInternal(unsigned int handle, unsigned int buttonCount,
                                              unsigned int joystickCount, unsigned int triggerCount,
                                              unsigned int vendorId, unsigned int productId,
                                              const char* vendorString, const char* productString);

    /** Removes every pad with the handle; nothing when none has it. */
    static void gamepadEventDisconnectedInternal(unsigned int handle);

private:
    Platform(Game* game, platform::Application& application);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Game* _game;
    platform::Application& _application;
    std::unique_ptr<GamepadDevices> _gamepadDevices;
};

/** Formats printf-style and writes the result to standard error; the logger's default output. */
void print(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/** Case-insensitive comparison: negative, 0 when equal, positive. */
int strcmpnocase(const char* a, const char* b);

}

#endif
