// The window's keyboard, mouse and pinch events turned into engine events: top-left positions,
// held keys as one press, deltas and cursor warping while the mouse is captured.
#include "app/ViewInput.h"

#include "input/KeyTable.h"
#include "app/Platform.h"

#include "Application.h"
#include "Event.h"
#include "Window.h"

namespace gameplay
{

using platform::Event;

ViewInput::ViewInput(platform::Application* application, platform::Window* window)
    : _application(application), _window(window)
{
}

bool ViewInput::handleEvent(const Event& event)
{
    switch (event.type)
    {
    case Event::KEY_DOWN:
        keyDown(event);
        return true;
    case Event::KEY_UP:
        keyUp(event);
        return true;
    case Event::FLAGS_CHANGED:
        flagsChanged(event);
        return true;
    case Event::LEFT_MOUSE_DOWN:
        leftMouseDown(event);
        return true;
    case Event::LEFT_MOUSE_UP:
        leftMouseUp(event);
        return true;
    case Event::LEFT_MOUSE_DRAGGED:
        leftMouseDragged(event);
        return true;
    case Event::RIGHT_MOUSE_DOWN:
        rightMouseDown(event);
        return true;
    case Event::RIGHT_MOUSE_UP:
        rightMouseUp(event);
        return true;
    case Event::RIGHT_MOUSE_DRAGGED:
        rightMouseDragged(event);
        return true;
    case Event::OTHER_MOUSE_DOWN:
        otherMouseDown(event);
        return true;
    case Event::OTHER_MOUSE_UP:
        otherMouseUp(event);
        return true;
    case Event::OTHER_MOUSE_DRAGGED:
        otherMouseDragged(event);
        return true;
    case Event::MOUSE_MOVED:
        mouseMoved(event);
        return true;
    case Event::MOUSE_ENTERED:
        mouseEntered(event);
        return true;
    case Event::MOUSE_EXITED:
        mouseExited(event);
        return true;
    case Event::SCROLL_WHEEL:
        scrollWheel(event);
        return true;
    case Event::MAGNIFY:
        magnify(event);
        return true;
    case Event::NONE:
    case Event::WINDOW_WILL_CLOSE:
    case Event::WINDOW_DID_RESIZE:
        break;
    }
    return false;
}

// --- Keyboard ---------------------------------------------------------------

void ViewInput::keyDown(const Event& event)
{
    // A held key is one press, however long it is held.
    if (event.isRepeat)
        return;
    const int key = KeyTable::translate(event.keyCode, event.modifierFlags);
    _pressedKeys[event.keyCode] = key;
    Platform::keyEventInternal(Keyboard::KEY_PRESS, key);
    if (const int character = KeyTable::character(key))
        Platform::keyEventInternal(Keyboard::KEY_CHAR, character);
}

void ViewInput::keyUp(const Event& event)
{
    // Modifiers may have changed while the key was held (shift let go first);
    // a game keeping a set of held keys needs the release to match the press.
    int key;
    auto pressed = _pressedKeys.find(event.keyCode);
    if (pressed != _pressedKeys.end())
    {
        key = pressed->second;
        _pressedKeys.erase(pressed);
    }
    else
    {
        // Pressed before we had the keyboard: the modifiers now are the best guess.
        key = KeyTable::translate(event.keyCode, event.modifierFlags);
    }
    Platform::keyEventInternal(Keyboard::KEY_RELEASE, key);
}

void ViewInput::flagsChanged(const Event& event)
{
    std::uint32_t flag = 0;
    const Keyboard::Key key = KeyTable::modifierKey(event.keyCode, &flag);
    if (key == Keyboard::KEY_NONE)
        return;
    // Left and right share the flag, so letting go of one side while the other is held reads as a press.
    Platform::keyEventInternal((event.modifierFlags & flag) ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE, key);
}

// --- Mouse ------------------------------------------------------------------

void ViewInput::toView(const Event& event, int* x, int* y) const
{
    const float height = _window ? _window->getFrame().height : 0.0f;
    *x = static_cast<int>(event.locationX);
    *y = static_cast<int>(height - event.locationY);
}

bool ViewInput::captureFilter(const Event& event, int* x, int* y)
{
    if (!_mouseCaptured)
    {
        toView(event, x, y);
        return true;
    }
    if (_ignoreNextMove)
    {
        // The jump to the centre on capture is not the user's motion.
        _ignoreNextMove = false;
        return false;
    }
    *x = static_cast<int>(event.deltaX);
    *y = static_cast<int>(event.deltaY);
    warpToWindowCentre();
    return true;
}

void ViewInput::warpToWindowCentre()
{
    if (!_application || !_window)
        return;
    // The frame and the warp share the screen's top-left-origin space.
    const platform::Frame frame = _window->getFrame();
    _application->warpCursor(frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f);
}

void ViewInput::mouseOrTouch(Mouse::MouseEvent mouseEvent, Touch::TouchEvent touchEvent, int x, int y,
                             int wheelDelta)
{
    if (!Platform::mouseEventInternal(mouseEvent, x, y, wheelDelta))
        Platform::touchEventInternal(touchEvent, x, y, 0, false);
}

void ViewInput::moveTo(int x, int y)
{
    Platform::mouseEventInternal(Mouse::MOUSE_MOVE, x, y, 0);
}

void ViewInput::leftMouseDown(const Event& event)
{
    _leftButtonDown = true;
    int x, y;
    toView(event, &x, &y);
    mouseOrTouch(Mouse::MOUSE_PRESS_LEFT_BUTTON, Touch::TOUCH_PRESS, x, y, 0);
}

void ViewInput::leftMouseUp(const Event& event)
{
    _leftButtonDown = false;
    int x, y;
    toView(event, &x, &y);
    mouseOrTouch(Mouse::MOUSE_RELEASE_LEFT_BUTTON, Touch::TOUCH_RELEASE, x, y, 0);
}

void ViewInput::leftMouseDragged(const Event& event)
{
    // A drag that began outside the window, or left it, is not ours.
    if (!_leftButtonDown)
        return;
    int x, y;
    if (_mouseCaptured)
    {
        if (captureFilter(event, &x, &y))
            moveTo(x, y);
        return;
    }
    toView(event, &x, &y);
    mouseOrTouch(Mouse::MOUSE_MOVE, Touch::TOUCH_MOVE, x, y, 0);
}

void ViewInput::rightMouseDown(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_RIGHT_BUTTON, x, y, 0);
}

void ViewInput::rightMouseUp(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_RIGHT_BUTTON, x, y, 0);
}

void ViewInput::rightMouseDragged(const Event& event)
{
    mouseMoved(event);
}

void ViewInput::otherMouseDown(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_MIDDLE_BUTTON, x, y, 0);
}

void ViewInput::otherMouseUp(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_MIDDLE_BUTTON, x, y, 0);
}

void ViewInput::otherMouseDragged(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    moveTo(x, y);
}

void ViewInput::mouseMoved(const Event& event)
{
    int x, y;
    if (captureFilter(event, &x, &y))
        moveTo(x, y);
}

void ViewInput::mouseEntered(const Event&)
{
}

void ViewInput::mouseExited(const Event&)
{
    _leftButtonDown = false;
}

void ViewInput::scrollWheel(const Event& event)
{
    int x, y;
    toView(event, &x, &y);
    const float steps = event.deltaY * static_cast<float>(Mouse::WHEEL_DELTA_PER_NOTCH);
    Platform::mouseEventInternal(Mouse::MOUSE_WHEEL, x, y, static_cast<int>(steps));
}

// --- Pinch ------------------------------------------------------------------

void ViewInput::magnify(const Event& event)
{
    if (!isGestureRegistered(Gesture::GESTURE_PINCH))
        return;
    // The touch centre is a fraction of the touch surface, y up; map it onto the view, y down, as mouse positions are.
    float width = 0.0f;
    float height = 0.0f;
    if (_window)
    {
        const platform::Frame frame = _window->getFrame();
        width = frame.width;
        height = frame.height;
    }
    const int x = static_cast<int>(event.touchX * width);
    const int y = static_cast<int>((1.0f - event.touchY) * height);
    Platform::gesturePinchEventInternal(x, y, event.magnification);
}

// --- State ------------------------------------------------------------------

void ViewInput::setMouseCaptured(bool captured)
{
    if (captured && !_mouseCaptured)
        _ignoreNextMove = true;
    _mouseCaptured = captured;
}

void ViewInput::registerGesture(Gesture::GestureEvent evt)
{
    _gestureEvents |= static_cast<unsigned int>(evt);
}

void ViewInput::unregisterGesture(Gesture::GestureEvent evt)
{
    _gestureEvents &= ~static_cast<unsigned int>(evt);
}

bool ViewInput::isGestureRegistered(Gesture::GestureEvent evt) const
{
    const unsigned int bits = static_cast<unsigned int>(evt);
    return (_gestureEvents & bits) == bits;
}

}
