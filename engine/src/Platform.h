#ifndef GAMEPLAY_PLATFORM_H_
#define GAMEPLAY_PLATFORM_H_

#include "Gamepad.h"
#include "Gesture.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "Touch.h"

#include <cstddef>
#include <string>

namespace gameplay
{

/**
 * Services the engine asks of the operating system, and the dispatch of
 * input events to the forms, the game and the scripts.
 *
 * This is the first form of the class: the clock, the surface size and the
 * flags are kept here so the game runs headless; the window, the OpenGL
 * view, the real cursor and input devices come with the platform layer,
 * which will also be the one to set the display size and the arguments.
 */
class Platform
{
public:
    /** A clock in milliseconds; only differences of its values matter. */
    typedef double (*ClockFunction)();

    /** Ends the process with a status. */
    typedef void (*ExitFunction)(int status);

    // --- Clock ------------------------------------------------------------

    /** Milliseconds of a monotonic clock (or of the clock a test installed); the origin is arbitrary. */
    static double getAbsoluteTime();

    /** Does nothing: the clock is the system's. */
    static void setAbsoluteTime(double time);

    /** Makes getAbsoluteTime read clock instead of the system clock; null restores the system clock. */
    static void setClockForTesting(ClockFunction clock);

    // --- Surface ----------------------------------------------------------

    /** The drawing surface size in pixels; 1280 by 720 until set. */
    static unsigned int getDisplayWidth();
    static unsigned int getDisplayHeight();

    /** Sets the surface size: the window does it when it opens, headless runs do it themselves. */
    static void setDisplaySize(unsigned int width, unsigned int height);

    static bool isVsync();

    /** Stores the flag; the view's swap interval follows it once there is a view. */
    static void setVsync(bool enable);

    /** Presents what was drawn; does nothing while there is no view. */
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

    /** Writes 0 to each output that is not null. */
    static void getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY,
                                float* gyroZ);

    static bool hasMouse();

    static bool isMouseCaptured();

    /** Stores the flag; hiding and warping the cursor come with the window. */
    static void setMouseCaptured(bool captured);

    /** True at start. */
    static bool isCursorVisible();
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

    /** Returns false: opening a URL comes with the platform layer. */
    static bool launchURL(const char* url);

    /** Always true. */
    static bool canExit();

    /** Asks the frame clock to stop and the application to end; nothing to stop without a view. */
    static void signalShutdown();

    /** Runs the game's orderly shutdown. */
    static void shutdownInternal();

    /** Ends the process at once with status; no shutdown runs. */
    static void exitProcess(int status);

    /**
     * Makes exitProcess call function instead of ending the process, so a
     * test can see Game::exit without dying; null restores the real exit.
     */
    static void setExitFunctionForTesting(ExitFunction function);

    /**
     * Asks the user for a file (mode 0 opens, any other value saves).
     * Returns the chosen path, or "" when cancelled or when no dialog can be shown.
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
    Platform() = delete;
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
