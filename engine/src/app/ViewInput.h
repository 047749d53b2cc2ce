#ifndef GAMEPLAY_VIEWINPUT_H_
#define GAMEPLAY_VIEWINPUT_H_

#include "input/Gesture.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include <cstdint>
#include <map>

namespace gameplay
{

namespace platform
{
struct Event;
class Application;
class Window;
}

/**
 * The view's keyboard, mouse and pinch translation: turns the window
 * system's input events into engine events and dispatches them through
 * Platform's *EventInternal functions.
 *
 * The caller holds the game lock around every call (handlers dispatch
 * straight away) and calls from the main thread only. Positions are flipped
 * to a top-left origin with the window's current content height; while the
 * mouse is captured, moves report deltas and warp the cursor back to the
 * window centre.
 *
 *     ViewInput input(&application, window.get());
 *     input.handleEvent(event);   // from the view's EventHandler, under the game lock
 */
class ViewInput
{
public:
    /**
     * Either may be null: without a window positions flip against a height
     * of 0; without either, captured moves do not warp the cursor.
     */
    ViewInput(platform::Application* application, platform::Window* window);

    void setApplication(platform::Application* application) { _application = application; }
    void setWindow(platform::Window* window) { _window = window; }

    /**
     * Sends an input event to its handler below. Returns false, doing
     * nothing, for events that are not keyboard, mouse or pinch input
     * (window close and resize are the view's).
     */
    bool handleEvent(const platform::Event& event);

    // --- Keyboard ---------------------------------------------------------

    /** KEY_PRESS, then KEY_CHAR for keys that type a character; auto-repeats give nothing. */
    void keyDown(const platform::Event& event);

    /** KEY_RELEASE with the key reported when the key went down, whatever the modifiers are now. */
    void keyUp(const platform::Event& event);

    /** KEY_PRESS or KEY_RELEASE of a modifier key, from whether its flag is set after the change. */
    void flagsChanged(const platform::Event& event);

    // --- Mouse ------------------------------------------------------------
    //
    // Left button actions nobody consumes as mouse events are sent again as touches.

    void leftMouseDown(const platform::Event& event);
    void leftMouseUp(const platform::Event& event);
    void leftMouseDragged(const platform::Event& event);
    void rightMouseDown(const platform::Event& event);
    void rightMouseUp(const platform::Event& event);
    void rightMouseDragged(const platform::Event& event);
    /** Every button other than left and right counts as the middle one. */
    void otherMouseDown(const platform::Event& event);
    void otherMouseUp(const platform::Event& event);
    void otherMouseDragged(const platform::Event& event);
    void mouseMoved(const platform::Event& event);
    void mouseEntered(const platform::Event& event);
    /** Forgets that the left button is down, so drags outside the window are not reported. */
    void mouseExited(const platform::Event& event);
    /** MOUSE_WHEEL with Mouse::WHEEL_DELTA_PER_NOTCH (ten) steps per line, truncated toward zero. */
    void scrollWheel(const platform::Event& event);

    // --- Pinch ------------------------------------------------------------

    /** A pinch at the touches' centre in view coordinates; nothing unless GESTURE_PINCH is registered. */
    void magnify(const platform::Event& event);

    // --- State set by the platform services -------------------------------

    /** Capturing (from not captured) also drops the next move, which the warp to the centre would cause. */
    void setMouseCaptured(bool captured);
    bool isMouseCaptured() const { return _mouseCaptured; }

    /** Drops (or stops dropping) the next captured move. */
    void setIgnoreNextMove(bool ignore) { _ignoreNextMove = ignore; }
    bool isIgnoringNextMove() const { return _ignoreNextMove; }

    bool isLeftButtonDown() const { return _leftButtonDown; }

    /**
     * Gestures are kept as a bit set that takes each event's value as its
     * mask, for any gesture, supported or not: GESTURE_LONG_TAP (3) also
     * registers GESTURE_SWIPE (1) and GESTURE_PINCH (2), and GESTURE_TAP (0)
     * always counts as registered. Scripts rely on these answers.
     */
    void registerGesture(Gesture::GestureEvent evt);
    void unregisterGesture(Gesture::GestureEvent evt);
    /** True when all of evt's bits are registered. */
    bool isGestureRegistered(Gesture::GestureEvent evt) const;

private:
    ViewInput(const ViewInput&) = delete;
    ViewInput& operator=(const ViewInput&) = delete;

    // Flips y to a top-left origin and truncates to whole points.
    void toView(const platform::Event& event, int* x, int* y) const;
    // Moves and captured drags: false when the move is dropped; otherwise the position (or the deltas while captured).
    bool captureFilter(const platform::Event& event, int* x, int* y);
    void warpToWindowCentre();
    // Dispatches the mouse event, then the touch event at the same point when nobody consumed the mouse one.
    void mouseOrTouch(Mouse::MouseEvent mouseEvent, Touch::TouchEvent touchEvent, int x, int y, int wheelDelta);
    void moveTo(int x, int y);

    platform::Application* _application;
    platform::Window* _window;
    unsigned int _gestureEvents = 0;
    bool _leftButtonDown = false;
    bool _ignoreNextMove = false;
    bool _mouseCaptured = false;
    // The key each held key code reported at press, so its release reports the same.
    std::map<std::uint16_t, int> _pressedKeys;
};

}

#endif
