#ifndef GAMEPLAY_JOYSTICKCONTROL_H_
#define GAMEPLAY_JOYSTICKCONTROL_H_

#include "ui/Control.h"
#include "math/Vector2.h"

namespace gameplay
{

/**
 * An on-screen joystick; a virtual gamepad uses it as one of its sticks.
 *
 * This is the first form of the class, not a mock: it holds the stick slot
 * and the current value; touch tracking and drawing come with the user
 * interface.
 */
class JoystickControl : public Control
{
public:
    /** The gamepad stick slot (0 or 1) this joystick drives. */
    unsigned int getIndex() const;

    /** The current value, each component in -1 .. 1. */
    const Vector2& getValue() const;

    const char* getType() const override;

protected:
    JoystickControl();
    ~JoystickControl() override;

    unsigned int _index;
    Vector2 _value;
};

}

#endif
