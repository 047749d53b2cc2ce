#ifndef GAMEPLAY_FORM_H_
#define GAMEPLAY_FORM_H_

#include "ui/Container.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"
#include "math/Matrix.h"

#include <vector>

namespace gameplay
{

class Node;
class SpriteBatch;

/**
 * The top-level container of the user interface: drawn on the screen in
 * window pixels, or on the local plane of the scene node it is attached to.
 *
 * Every initialised form is in a list in registration order. The platform
 * offers each input event to the forms first (the statics below): a pointer
 * event goes to the control under it in the form registered last, keys and
 * gamepad buttons to the focus control and its ancestors; what a form
 * consumes reaches neither the game nor scripts. Ten contact slots (the
 * mouse uses slot 0) remember the control each pointer presses or hovers.
 * A press gives the focus to the control pressed when it takes the focus
 * (a container takes it itself, not for a child), without scrolling it into
 * view; a press on one that does not leaves the focus where it is, and one
 * beside every form clears it.
 *
 * Forms are read from ".form" files:
 *
 *     form hud
 *     {
 *         theme = res/ui/default.theme
 *         style = Form
 *         batchingEnabled = true
 *         size = 100%, 50%
 *         layout = LAYOUT_VERTICAL
 *         button start
 *         {
 *             text = Start
 *         }
 *     }
 *
 * Without "theme" the default theme is used; a "style" the theme does not
 * have gives its empty style. With batching on (anything but "true" turns
 * it off), the sprite batches the controls start are drawn once each at the
 * end of draw, so controls sharing a theme cost one draw call.
 */
class Form : public Container
{
    friend class Container;
    friend class Control;
    friend class Gamepad;

public:
    /**
     * Loads a form from the "form" namespace of a ".form" file (url may
     * select one with file#id). One reference for the caller, or null after
     * a warning when the file does not load or its namespace is not "form".
     */
    static Form* create(const char* url);

    /** A new form with that id (null is ""), the layout of that type and style (the default theme's "Form" when null). */
    static Form* create(const char* id, Theme::Style* style, Layout::Type layoutType = Layout::LAYOUT_ABSOLUTE);

    /** The first registered form whose id equals id exactly; null when none. */
    static Form* getForm(const char* id);

    /**
     * Polls the first physical gamepad for focus moves, then updates every
     * enabled and visible form; called once per frame, with 0 while paused.
     */
    static void updateAll(float elapsedTime);

    /** Offers a touch to the forms; true when one consumed it. */
    static bool dispatchTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Offers a mouse event to the forms (contact slot 0); true when one consumed it. */
    static bool dispatchMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    /**
     * Offers a key to the focus control and its ancestors; TAB moves the
     * focus (back with shift). KEY_ESCAPE is never consumed. True when consumed.
     */
    static bool dispatchKeyEvent(Keyboard::KeyEvent evt, int key);

    /**
     * A or X presses the focus control; letting go of both on the same pad
     * ends that press on the control pressed, wherever the focus went since
     * (CLICK only when it still has the focus). Other events go to the focus
     * control and its ancestors. True when consumed.
     */
    static bool dispatchGamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex);

    /** Every form and everything in it measures and lays out again: sizes may follow the window. */
    static void dispatchResizeEvent(unsigned int width, unsigned int height);

    /**
     * The first physical gamepad moves the focus (d-pad, or the first stick
     * of a pad with two; held, once every 300 ms) and its last stick scrolls
     * the focus control's scrolling container.
     */
    static void pollGamepads();

    /** The control the contact presses or hovers; null when none or the index is above 9. */
    static Control* getActiveControl(unsigned int contactIndex);
    using Container::getActiveControl;

    /** The control with the keyboard and gamepad focus; null when none has it. */
    static Control* getFocusControl();

    /** Takes the focus from whoever has it, with FOCUS_LOST. */
    static void clearFocus();

    /**
     * The node the form is drawn on, not retained; the node's setForm calls
     * it. Refused, with an error, for a node that does not hold the form, and
     * for none while a node holds it.
     */
    void setNode(Node* node);
    Node* getNode() const;

    /**
     * Draws the form on the screen (over a cleared depth buffer) or on its
     * node's plane, one form pixel a local unit, the top edge at local y =
     * height. Returns the batches drawn when batching, else what the
     * container drew; 0 for a hidden or empty form.
     */
    unsigned int draw();
    using Container::draw;

    /** The container's update, then layout passes until one changes no rectangle. */
    void update(float elapsedTime) override;

    bool isBatchingEnabled() const;
    void setBatchingEnabled(bool enabled);

    /**
     * Starts batch with the form's projection unless it is already started;
     * a batching form keeps it to draw at the end of draw. Controls call it
     * before their sprites.
     */
    void startBatch(SpriteBatch* batch);

    /** Draws what batch holds at once, unless the form batches. Controls call it after their sprites. */
    void finishBatch(SpriteBatch* batch);

    const char* getType() const override;

    bool isForm() const override;

protected:
    Form();

    /** Leaves the form list and the input state. */
    ~Form() override;

    /** The container's, then the form joins the list and is laid out. */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    Node* _node;
    // The projection every batch the controls start gets; set by draw.
    Matrix _projection;
    // Batches started during the current draw, in order; not owned.
    std::vector<SpriteBatch*> _batches;
    bool _batched;

private:
    // Layout passes until nothing moves: a pass places each control against its parent's rectangles of the
    // same pass, so a few passes settle any nesting; sizes that follow the content may take one or two more.
    void layOut();

    /**
     * Moves the focus: the old focus control is marked state-dirty and told
     * FOCUS_LOST, then control (if any) is marked state-dirty, becomes its
     * parent's active control, is scrolled into the parent's view when
     * reveal is set, and is told FOCUS_GAINED. The focus is written before
     * each is told, and a move asked for by a reaction replaces this one
     * instead of nesting in it: the focus ends where the last reaction sent
     * it, each control hears FOCUS_GAINED at most once a move, and one told
     * FOCUS_GAINED that does not keep the focus is told FOCUS_LOST. A target
     * the reactions removed, hid, disabled or made unfocusable (itself or a
     * container above it) leaves the focus nowhere.
     */
    static void setFocusControl(Control* control, bool reveal = true);

    // Whether control can hold the focus: it takes the focus, and it and every ancestor are visible and enabled.
    static bool takesFocus(const Control* control);

    /** control, hidden or disabled, leaves the input (see leaveInput); former is its state before. */
    static void controlHiddenOrDisabled(Control* control, State former);

    /** control, taken out of its container (or its container destroyed under it), leaves the input (see leaveInput). */
    static void controlRemoved(Control* control);

    /** Forgets control, which is being destroyed, everywhere in the input state, without an event. */
    static void controlDisposed(Control* control);

    /**
     * control and everything inside it leave the input. Every press inside
     * ends: the contact slots and the pad let go, a pressed control goes back
     * to NORMAL (a disabled one stays DISABLED) and hears RELEASE, never
     * CLICK, and a container dragged or a stick held lets go of its contact;
     * a hovered control goes back to NORMAL. Then a focus inside is dropped
     * with FOCUS_LOST. former is control's own state before it left (a
     * disabled control's state no longer says whether it was pressed).
     */
    static void leaveInput(Control* control, State former);

    /** The pad's select press ends on the control it pressed: RELEASE, then CLICK when asked and that control still has the focus and can take it. */
    static void endPadPress(bool click);

    /** A pad leaving the registry ends the press it began, without CLICK. */
    static void gamepadRemoved(Gamepad* gamepad);

    // Maps a window point into the form of control (through the node's plane for a form on a node).
    static bool screenToForm(Control* control, int* x, int* y);
    bool projectPoint(int x, int y, Vector3* point) const;

    // The control under a point in the topmost form taking it; x and y become that form's.
    static Control* findInputControl(int* x, int* y);
    static Control* findControl(Control* control, int x, int y);

    // Whether a slot other than contactIndex's presses control (it is ACTIVE).
    static bool pressedElsewhere(const Control* control, unsigned int contactIndex);

    // Empties the contact's slot; its control goes back to NORMAL unless another contact presses it.
    static void leaveSlot(unsigned int contactIndex);

    static Control* handlePointerPressRelease(int* x, int* y, bool pressed, unsigned int contactIndex, RefHold& held);
    static Control* handlePointerMove(int* x, int* y, unsigned int contactIndex, bool pressedFirst);
    static bool dispatchPointerEvent(bool mouse, int evt, int x, int y, int param);
    static bool offerPointerEvent(Control* control, bool mouse, int evt, int x, int y, int param);

    // The focus a press on control gives: to control itself when it takes the focus, else none moves; it does
    // not scroll control into view.
    static void pressFocus(Control* control);

    // A focus move's reactions may remove the pad: the poll reads it no more once it has left the registry.
    static bool pollGamepad(Gamepad* gamepad);

    // The container a pad's stick scrolls now, or null; the one it scrolled before, when another, stops.
    static void stickScrolls(Container* scroller);

    // Scrolls control's parent so that control is wholly inside its view.
    static void scrollIntoView(Control* control);
};

}

#endif
