#ifndef GAMEPLAY_FORM_H_
#define GAMEPLAY_FORM_H_

#include "ui/Container.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

namespace gameplay
{

class SpriteBatch;

/**
 * The top-level container of the user interface, and the statics through
 * which the frame loop and the event dispatch reach every form.
 *
 * This is the first form of the class, not a mock: it hands sprite batches
 * to its controls (each batch drawn as soon as the control finishes it) and
 * keeps the focus control. No form can be loaded yet, so no form exists to
 * consume input: the dispatchers report every event as not consumed and the
 * updates have nothing to do; the game, the platform and the gamepads
 * already call them where they will matter. Contact slots, form files, the
 * form list and batching come with the forms.
 */
class Form : public Container
{
    friend class Container;
    friend class Control;

public:
    /** Loads a form from a ".form" property file; one reference for the caller, or null. */
    static Form* create(const char* url);

    /** Updates every enabled and visible form; called once per frame, with 0 while paused. */
    static void updateAll(float elapsedTime);

    /** Offers a touch to the forms; true when one consumed it. */
    static bool dispatchTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Offers a mouse event to the forms; true when one consumed it. */
    static bool dispatchMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    /** Offers a key to the focused control; KEY_ESCAPE is never consumed. True when consumed. */
    static bool dispatchKeyEvent(Keyboard::KeyEvent evt, int key);

    /** Lets the focused control react to a gamepad; true when consumed. */
    static bool dispatchGamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex);

    /** Marks the layout of every form dirty after the drawing surface changed size. */
    static void dispatchResizeEvent(unsigned int width, unsigned int height);

    /** The control with the keyboard and gamepad focus; null when none has it. */
    static Control* getFocusControl();

    /** Draws the form; returns the number of draw calls made. */
    unsigned int draw();
    using Container::draw;

    /**
     * Starts batch with the viewport's projection (pixels from the top left)
     * unless it is already started. Controls call it before their sprites.
     */
    void startBatch(SpriteBatch* batch);

    /** Draws what batch holds, at once. Controls call it after their sprites. */
    void finishBatch(SpriteBatch* batch);

    const char* getType() const override;

    bool isForm() const override;

protected:
    Form();
    ~Form() override;

private:
    /**
     * Moves the focus: the old focus control is marked state-dirty and
     * told FOCUS_LOST, then control (if any) is marked state-dirty and told
     * FOCUS_GAINED.
     */
    static void setFocusControl(Control* control);

    /** Drops the focus, with FOCUS_LOST, when it is on control or inside it. */
    static void controlHiddenOrDisabled(Control* control);

    /**
     * Forgets control as focus control, without an event, and puts a pressed
     * or hovered control back to NORMAL; for controls that go away or leave
     * their container.
     */
    static void controlDisposed(Control* control);
};

}

#endif
