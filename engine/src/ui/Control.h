#ifndef GAMEPLAY_CONTROL_H_
#define GAMEPLAY_CONTROL_H_

#include "core/Ref.h"

namespace gameplay
{

/**
 * Base of every element of the user interface.
 *
 * This is the first form of the class, not a mock: it holds the state and
 * the input flags that gamepads and forms read; looks, layout and input
 * handling come with the user interface.
 */
class Control : public Ref
{
public:
    /** Bit values, so a look can be set for several states at once. */
    enum State
    {
        NORMAL = 0x01,
        FOCUS = 0x02,
        ACTIVE = 0x04,
        DISABLED = 0x08,
        HOVER = 0x10
    };

    /** Told what happens to a control; not owned by it. */
    class Listener
    {
    public:
        /** Bit values, combinable in registration masks. */
        enum EventType
        {
            PRESS = 0x01,
            RELEASE = 0x02,
            CLICK = 0x04,
            VALUE_CHANGED = 0x08,
            TEXT_CHANGED = 0x10,
            MIDDLE_CLICK = 0x20,
            RIGHT_CLICK = 0x40,
            FOCUS_GAINED = 0x200,
            FOCUS_LOST = 0x400
        };

        virtual ~Listener() = default;

        virtual void controlEvent(Control* control, EventType evt) = 0;
    };

    State getState() const;

    /** True unless the state is DISABLED. */
    bool isEnabled() const;

    virtual bool isContainer() const;

    /** The type name of the control, as form files name it. */
    virtual const char* getType() const;

    /** Whether input that reaches this control stops here. */
    void setConsumeInputEvents(bool consume);
    bool getConsumeInputEvents() const;

    void setCanFocus(bool canFocus);
    bool canFocus() const;

protected:
    Control();
    virtual ~Control();

    State _state;
    bool _consumeInputEvents;
    bool _canFocus;

private:
    Control(const Control&) = delete;
};

}

#endif
