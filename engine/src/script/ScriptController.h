#ifndef GAMEPLAY_SCRIPTCONTROLLER_H_
#define GAMEPLAY_SCRIPTCONTROLLER_H_

#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include <cstdarg>
#include <set>
#include <string>
#include <vector>

namespace gameplay
{

/**
 * Runs the game's scripts, calls script functions by name and keeps the
 * script functions registered for the engine's own events.
 *
 * This is the first form of the class, not a mock: the callback lists, the
 * url resolution and the argument handling are real, but there is no script
 * engine yet, so a call reaches no script: it consumes its arguments and
 * gives false. Until the engine is in, a host function can stand in for the
 * script functions (setHostFunction).
 */
class ScriptController
{
public:
    /**
     * Stands in for the global script functions: receives every call with
     * its started argument list, which it must consume according to the
     * signature, and gives the call's result.
     */
    typedef bool (*HostFunction)(const char* function, const char* signature, va_list* list);

    ScriptController();
    ~ScriptController();

    /** Creates the script state; there is none to create yet. */
    void initialize();

    /** Closes the script state and forgets the loaded scripts. */
    void finalize();

    /**
     * Loads and runs a script file once; again only when forced. Without a
     * script engine it only remembers the path.
     */
    void loadScript(const char* path, bool forceReload = false);

    /**
     * Resolves a script url to a function name: "file#name" loads file (not
     * forced) and gives name; any other text is given back whole.
     */
    std::string loadUrl(const char* url);

    /**
     * Appends function to the list of an engine event: "initialize",
     * "update", "render", "finalize", "resizeEvent", "keyEvent", "mouseEvent",
     * "touchEvent", "gestureSwipeEvent", "gesturePinchEvent",
     * "gestureTapEvent" or "gamepadEvent". Any other name logs a warning and
     * registers nothing.
     */
    void registerCallback(const char* callback, const char* function);

    // Each runner calls the functions registered for its event, in
    // registration order, with the event's arguments.
    void runInitializeCallbacks();

    /** The lists are emptied before the calls, so each function runs once. */
    void runFinalizeCallbacks();

    void runUpdateCallbacks(float elapsedTime);
    void runRenderCallbacks(float elapsedTime);
    void resizeEvent(unsigned int width, unsigned int height);
    void keyEvent(Keyboard::KeyEvent evt, int key);
    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Stops at the first function that returns true; returns whether one did. */
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    void gestureSwipeEvent(int x, int y, int direction);
    void gesturePinchEvent(int x, int y, float scale);
    void gestureTapEvent(int x, int y);

    // Scripts have no callbacks for these; they exist so the dispatch is uniform.
    void gestureLongTapEvent(int x, int y, float duration);
    void gestureDragEvent(int x, int y);
    void gestureDropEvent(int x, int y);

    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad);

    /**
     * Calls the global script function with one argument per signature entry,
     * taken in order: "<Class>" an engine object, "[Enum]" an enumeration
     * value, "b" a bool, "c", "h", "i", "l" an integer, "d", "f" a
     * floating-point number, "p" a pointer, "s" a string, "ui" an unsigned
     * integer. A null or empty signature passes nothing.
     */
    void executeFunction(const char* function, const char* signature, ...);

    /**
     * As above with a started argument list, which is consumed: a caller that
     * makes several calls with the same arguments gives each its own copy.
     */
    void executeFunction(const char* function, const char* signature, va_list* list);

    /** As above, giving the function's boolean result (false when it gives nothing true). */
    template <typename T>
    T executeFunction(const char* function, const char* signature, ...);

    template <typename T>
    T executeFunction(const char* function, const char* signature, va_list* list);

    /** Makes every call go to function instead of the script engine; null restores the engine. */
    void setHostFunction(HostFunction function);

private:
    enum CallbackEvent
    {
        INITIALIZE = 0,
        UPDATE,
        RENDER,
        FINALIZE,
        RESIZE_EVENT,
        KEY_EVENT,
        MOUSE_EVENT,
        TOUCH_EVENT,
        GESTURE_SWIPE_EVENT,
        GESTURE_PINCH_EVENT,
        GESTURE_TAP_EVENT,
        GAMEPAD_EVENT,
        CALLBACK_COUNT
    };

    ScriptController(const ScriptController&) = delete;
    ScriptController& operator=(const ScriptController&) = delete;

    void runCallbacks(CallbackEvent event, const char* signature, ...);

    std::vector<std::string> _callbacks[CALLBACK_COUNT];
    std::set<std::string> _loadedScripts;
    HostFunction _hostFunction;
};

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, ...);

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, va_list* list);

}

#endif
